// The learning player's examples: representations and the ARFF and names/data writers.
#include "otherplayers/learningsimulationplayer_zk.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

// The point at which the board vector of getRepresentation3 in frame symmetry shows location: the
// vector holds at (row, column) the state of completeSymmetry(symmetry, (row, column)).
Location placeInFrame(const Goban& position, int symmetry, Location location)
{
  // Every point is tried, at height x width symmetry calls; a location that no point maps to, such
  // as a pass, comes back unchanged.
  for (int row = 0; row < position.heightOfGoban; row++)
    for (int column = 0; column < position.widthOfGoban; column++) {
      const Location place = position.indexOnArray(row, column);
      if (position.completeSymmetry(symmetry, place) == location)
        return place;
    }
  return location;
}

// Called right after the failed call, whose errno is the cause.
bool cannotWrite(const std::string& name)
{
  // errno is saved before fprintf can change it. Returning false lets callers write ok = call() ||
  // cannotWrite(name).
  const int error = errno;
  std::fprintf(stderr, "zelk: the learning file %s cannot be written (%s)\n", name.c_str(), std::strerror(error));
  return false;
}

} // namespace

LearningSimulationPlayer::LearningSimulationPlayer(int patternSizeIn, int typeOfRepresentationIn)
    : patternSize(patternSizeIn), typeOfRepresentation(typeOfRepresentationIn)
{
}

std::string LearningSimulationPlayer::settingsError(int size, bool arff) const
{
  // An empty string means the settings are usable. On a 9x9 board, representation 2 needs
  // patternSize 9, while representations 0 and 1 need 3 or 5 whatever the size; ARFF output also
  // requires representation 0.
  if (typeOfRepresentation < 0 || typeOfRepresentation > 2)
    return "typeOfRepresentation must be 0, 1 or 2";
  if (typeOfRepresentation < 2 && patternSize != 3 && patternSize != 5)
    return "patternSize must be 3 or 5";
  if (typeOfRepresentation == 2 && patternSize != size)
    return "typeOfRepresentation 2 describes the whole board: patternSize must be the board size " +
           std::to_string(size);
  if (arff && typeOfRepresentation != 0)
    return "an ARFF file describes typeOfRepresentation 0 only";
  return "";
}

std::vector<int> LearningSimulationPlayer::getRepresentation(const Goban& position, const std::vector<int>& allMoves,
                                                             int index) const
{
  const Location move = allMoves[index];
  if (typeOfRepresentation == 0)
    return position.getLocationRepresentation(move, patternSize);
  if (typeOfRepresentation == 1)
    return position.getLocationRepresentation2(move, patternSize);
  // getRepresentation3 chooses the symmetry, which is appended as the last element; saveOneResult
  // pops it before writing.
  int symmetry = 0;
  std::vector<int> board = position.getRepresentation3(symmetry);
  board.push_back(symmetry);
  return board;
}

void LearningSimulationPlayer::writeArffHeader(FILE* file) const
{
  // Attribute counts follow patternSize: a size of 3 gives a0-a7, b0-b7, distance and class, 18
  // attributes in all, and each row that saveOneResult writes must carry that many values.
  const int n = patternSize * patternSize - 1;
  std::fprintf(file, "@RELATION rel\n\n");
  for (int i = 0; i < n; i++)
    std::fprintf(file, "@ATTRIBUTE a%i {0,1,2,3}\n", i);
  for (int i = 0; i < n; i++)
    std::fprintf(file, "@ATTRIBUTE b%i {0,1,2,3}\n", i);
  std::fprintf(file, "@ATTRIBUTE distance {0,1,2,3,4}\n\n@ATTRIBUTE class {0,1}\n\n@data\n");
}

void LearningSimulationPlayer::writeNamesHeader(FILE* file) const
{
  // Representation 2 keeps all patternSize² attributes and the others keep one fewer; patternSize
  // 5 with representation 1 gives 24 a, 24 b, 8 coordinate fields and class.
  const int n = patternSize * patternSize - (typeOfRepresentation == 2 ? 0 : 1);
  for (int i = 0; i < n; i++)
    std::fprintf(file, "a%i,integer,discrete\n", i);
  for (int i = 0; i < n; i++)
    std::fprintf(file, "b%i,integer,continuous\n", i);
  if (typeOfRepresentation == 0)
    std::fprintf(file, "distance,integer,continuous\n");
  if (typeOfRepresentation == 1)
    for (const char* name : {"x", "y", "dxl", "dyl", "dxll", "dyll", "dxlll", "dylll"})
      std::fprintf(file, "%s,integer,continuous\n", name);
  std::fprintf(file, "class,integer,class\n");
}

void LearningSimulationPlayer::saveOneResult(FILE* file, const std::vector<Goban>& allGobans,
                                             const std::vector<int>& allMoves, int index, double value,
                                             bool arff) const
{
  const Goban& position = allGobans[index];
  std::vector<int> values = getRepresentation(position, allMoves, index);
  // The class is the truncated value, so 0.9 is written as 0; representation 2 instead classes the
  // example by where its move lies in the chosen frame.
  int theClass = (int)value;
  if (typeOfRepresentation == 2) {
    const int symmetry = values.back();
    values.pop_back();
    const Location place = placeInFrame(position, symmetry, allMoves[index]);
    // Row plus column times the width: on a 9x9 board, row 2 and column 3 give 2 + 3*9 = 29.
    theClass = position.row(place) + position.column(place) * position.widthOfGoban;
  }
  // Each value is followed by the separator and the class ends the line, so a row reads "0 1 2 1"
  // in ARFF and "0,1,2,1" in the data file.
  const char separator = arff ? ' ' : ',';
  for (int v : values)
    std::fprintf(file, "%i%c", v, separator);
  std::fprintf(file, "%i\n", theClass);
}

LearningSimulationPlayer::ExampleFiles::ExampleFiles(const LearningSimulationPlayer& player,
                                                     const std::string& fileName, bool append, bool arff)
    : player(player), arff(arff)
{
  // An ARFF file holds its own header, so it is the data file itself; the other format writes
  // fileName.data beside a separate fileName.names.
  const std::string dataName = arff ? fileName : fileName + ".data";
  data = std::make_unique<ReplacingFile>(dataName);
  if (!data->good()) {
    ok = cannotWrite(dataName);
    return;
  }
  // Appending copies the existing file's content and writes no header and no names file, so the
  // header already in that content is kept; names stays null and commit skips it.
  if (append) {
    std::string why;
    if (!data->copyFrom(dataName, &why)) {
      std::fprintf(stderr, "zelk: the learning file %s cannot be continued (%s)\n", dataName.c_str(), why.c_str());
      ok = false;
    }
    return;
  }
  if (arff) {
    player.writeArffHeader(data->get());
    return;
  }
  names = std::make_unique<ReplacingFile>(fileName + ".names");
  if (!names->good()) {
    ok = cannotWrite(fileName + ".names");
    return;
  }
  player.writeNamesHeader(names->get());
}

void LearningSimulationPlayer::ExampleFiles::add(const std::vector<Goban>& allGobans,
                                                 const std::vector<int>& allMoves, double value)
{
  if (!ok)
    return;
  // Only indices present in both vectors are written, moves equal to 0 give no example, and every
  // example gets the same class value.
  for (int i = 0; i < (int)allMoves.size() && i < (int)allGobans.size(); i++)
    if (allMoves[i] != 0)
      player.saveOneResult(data->get(), allGobans, allMoves, i, value, arff);
}

bool LearningSimulationPlayer::ExampleFiles::commit()
{
  if (!ok)
    return false;
  // The data first: a names file is never put beside data that could not be written.
  const std::string dataName = data->target();
  // A successful commit short-circuits cannotWrite; a failed one reports errno and leaves ok
  // false.
  ok = data->commit() || cannotWrite(dataName);
  if (names && ok) {
    const std::string namesName = names->target();
    ok = names->commit() || cannotWrite(namesName);
  }
  return ok;
}

long LearningSimulationPlayer::ExampleFiles::dataBytes() const
{
  // The data stream's write position, which is the bytes so far including any content copied when
  // appending; 0 when there is no usable file.
  return data && data->good() ? std::ftell(data->get()) : 0;
}

bool LearningSimulationPlayer::saveAllResults(const char* fileName, const std::vector<Goban>& allGobans,
                                              const std::vector<int>& allMoves, double value, bool append,
                                              bool arff) const
{
  // All examples of one call go through one ExampleFiles; the result is false when opening,
  // continuing or committing a file failed.
  ExampleFiles files(*this, fileName, append, arff);
  files.add(allGobans, allMoves, value);
  return files.commit();
}

} // namespace Zelk
