// The learning player's examples: representations and the ARFF and names/data writers.
#include "otherplayers/learningsimulationplayer_zk.h"

#include <cstdio>
#include <memory>

#include "board/goban_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

ScopedFile openFile(const std::string& name, const char* mode) { return ScopedFile(std::fopen(name.c_str(), mode)); }

// The point at which the board vector of getRepresentation3 in frame symmetry shows location: the
// vector holds at (row, column) the state of completeSymmetry(symmetry, (row, column)).
Location placeInFrame(const Goban& position, int symmetry, Location location)
{
  for (int row = 0; row < position.heightOfGoban; row++)
    for (int column = 0; column < position.widthOfGoban; column++) {
      const Location place = position.indexOnArray(row, column);
      if (position.completeSymmetry(symmetry, place) == location)
        return place;
    }
  return location;
}

bool cannotWrite(const std::string& name)
{
  std::fprintf(stderr, "zelk: the learning file %s cannot be written\n", name.c_str());
  return false;
}

} // namespace

LearningSimulationPlayer::LearningSimulationPlayer(int patternSizeIn, int typeOfRepresentationIn)
    : patternSize(patternSizeIn), typeOfRepresentation(typeOfRepresentationIn)
{
}

std::string LearningSimulationPlayer::settingsError(int size, bool arff) const
{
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
  int symmetry = 0;
  std::vector<int> board = position.getRepresentation3(symmetry);
  board.push_back(symmetry);
  return board;
}

void LearningSimulationPlayer::writeArffHeader(FILE* file) const
{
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
  std::fprintf(file, "class,integer,class");
}

void LearningSimulationPlayer::saveOneResult(FILE* file, const std::vector<Goban>& allGobans,
                                             const std::vector<int>& allMoves, int index, double value,
                                             bool arff) const
{
  const Goban& position = allGobans[index];
  std::vector<int> values = getRepresentation(position, allMoves, index);
  int theClass = (int)value;
  if (typeOfRepresentation == 2) {
    const int symmetry = values.back();
    values.pop_back();
    const Location place = placeInFrame(position, symmetry, allMoves[index]);
    theClass = position.row(place) + position.column(place) * position.widthOfGoban;
  }
  const char separator = arff ? ' ' : ',';
  for (int v : values)
    std::fprintf(file, "%i%c", v, separator);
  std::fprintf(file, "%i\n", theClass);
}

bool LearningSimulationPlayer::saveAllResults(const char* fileName, const std::vector<Goban>& allGobans,
                                              const std::vector<int>& allMoves, double value, bool append,
                                              bool arff) const
{
  const std::string dataName = arff ? std::string(fileName) : std::string(fileName) + ".data";
  if (!append) {
    const std::string headerName = arff ? dataName : std::string(fileName) + ".names";
    ScopedFile header = openFile(headerName, "w");
    if (!header)
      return cannotWrite(headerName);
    if (arff)
      writeArffHeader(header.get());
    else
      writeNamesHeader(header.get());
    if (std::fclose(header.release()) != 0)
      return cannotWrite(headerName);
    if (!arff && !openFile(dataName, "w"))
      return cannotWrite(dataName);
  }
  ScopedFile data = openFile(dataName, "a");
  if (!data)
    return cannotWrite(dataName);
  for (int i = 0; i < (int)allMoves.size() && i < (int)allGobans.size(); i++)
    if (allMoves[i] != 0)
      saveOneResult(data.get(), allGobans, allMoves, i, value, arff);
  if (std::fclose(data.release()) != 0)
    return cannotWrite(dataName);
  return true;
}

} // namespace Zelk
