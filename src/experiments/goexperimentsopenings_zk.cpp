// The opening-book maintenance modes of GoExperiments: merging and rotating books, the book of
// searched position lists, the book grown from the tree-search player's tree, and the book viewers.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/experimentplayers_zk.h"
#include "experiments/goexperiments_zk.h"
#include "experiments/unittests_zk.h"
#include "foundations/fileaccess_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "otherplayers/goplayerfactory_zk.h"
#include "otherplayers/randomgoplayer_zk.h"
#include "players/openingdatabase_zk.h"
#include "players/openingdatabaserecords_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"

namespace Zelk {

namespace {

// One position list of genOpen: the moves up to "##" or "@@" played on board. False when the list
// holds a word that is no vertex or an illegal move (the rest of the list is read and dropped).
// last becomes true at "@@" or the end of the input.
bool readPositionList(std::istream& input, Goban& board, bool& last)
{
  bool valid = true;
  std::string word;
  last = true;
  while (input >> word) {
    if (word == "@@")
      return valid;
    if (word == "##") {
      last = false;
      return valid;
    }
    if (!valid)
      continue;
    const Location move = GobanLocation::changeToLocation(word.c_str());
    if (move == GobanLocation::INVALID_LOCATION || !board.isLegal(move)) {
      GoTools::print("Warning genOpen: '%s' is no legal move here, list dropped\n", word.c_str());
      valid = false;
      continue;
    }
    board.playMoveOnGoban(move);
  }
  return valid;
}

} // namespace

Goban GoExperiments::rotatedGoban(const Goban& goban) { return Goban(goban.getRotatedGobanKey()); }

bool GoExperiments::mergeDatabases(int argc, char** argv)
{
  const char* const mode = "mergeDatabases";
  std::string prefix = "openingValues_";
  int discardNonBeginningGobans = 0, eraseAllFiles = 0, useOldFormat = 0, gobanSize = 9;
  findStringOption(argc, argv, "fileNamePrefix", prefix);
  findIntOption(argc, argv, "discardNonBeginningGobans", discardNonBeginningGobans);
  findIntOption(argc, argv, "eraseAllFiles", eraseAllFiles);
  findIntOption(argc, argv, "useOldFormat", useOldFormat);
  findIntOption(argc, argv, "gobanSize", gobanSize);
  if (!ExperimentModes::useBoardSizeOption(mode, gobanSize, 1))
    return false;

  Database3 book(gobanSize, useOldFormat != 0);
  std::vector<std::string> names;
  for (int i = 1; i <= 49; i++)
    names.push_back(prefix + std::to_string(i));
  names.push_back(prefix + "merged");
  // Every book the run writes is locked for it: the merged one, and with eraseAllFiles each
  // numbered one that it replaces.
  std::vector<std::unique_ptr<FileLock>> locks;
  for (size_t i = 0; i < names.size(); i++)
    if (i + 1 == names.size() || (eraseAllFiles != 0 && GoTools::fileExists(names[i]))) {
      locks.push_back(ExperimentModes::lockForRun(mode, "book", names[i]));
      if (!locks.back())
        return false;
    }
  // Every book is read whole before anything is written: a merge of half a book would replace
  // the whole one.
  for (const std::string& name : names) {
    OpeningFileReport report;
    if (GoTools::fileExists(name) && !book.addFromFile(name, discardNonBeginningGobans != 0, false, &report))
      return ExperimentModes::refuse(mode, report.describe(name) + "; nothing written");
  }
  const std::string merged = prefix + "merged";
  if (book.nbGobans == 0) {
    book.saveToFile(merged.c_str(), true); // says that there is nothing to write
    return true;
  }
  if (!book.saveToFile(merged.c_str(), true))
    return ExperimentModes::refuse(mode, "cannot write " + merged);
  if (eraseAllFiles != 0)
    for (int i = 0; i < 49; i++)
      if (GoTools::fileExists(names[i]) && !book.saveToFile(names[i].c_str(), true))
        return ExperimentModes::refuse(mode, "cannot write " + names[i]);
  return true;
}

bool GoExperiments::rotateDatabase(int argc, char** argv)
{
  const char* const mode = "rotateDatabase";
  std::string fileName = "opening3";
  findStringOption(argc, argv, "fileName", fileName);
  GobanKeyTable input, output;
  OpeningFileReport report;
  if (GoTools::fileExists(fileName) && !GoPlayer::reloadOpeningDatabase(fileName, input, &report))
    return ExperimentModes::refuse(mode, report.describe(fileName) + "; nothing written");
  int collisions = 0, total = 0, size = 9;
  for (const auto& [key, move] : input) {
    Goban turned(key);
    size = turned.widthOfGoban;
    output.emplace(turned.getGobanKey(), move);
    Location m = move;
    for (int turn = 1; turn < 4; turn++) {
      m = turned.rotateLocation(m);
      turned = rotatedGoban(turned);
      if (!output.emplace(turned.getGobanKey(), m).second)
        collisions++;
    }
    total += 4;
  }
  const std::string outputName = fileName + ".rot";
  ReplacingFile file(outputName);
  bool written = file.good() && OpeningDatabaseRecords::writeSizeLine(file.get(), size);
  for (const auto& [key, move] : output)
    written = written && OpeningDatabaseRecords::writeKeyAndMove(file.get(), key, move);
  if (!file.commit(written))
    return ExperimentModes::refuse(mode, "cannot write " + outputName + " (" + std::strerror(errno) + ")");
  GoTools::print("rotation collisions: %i/%i\n", collisions, total);
  return true;
}

bool GoExperiments::genOpen(int argc, char** argv)
{
  std::string inputName = "inputOpening";
  int gobanSize = 9;
  findStringOption(argc, argv, "inputName", inputName);
  findIntOption(argc, argv, "gobanSize", gobanSize);
  std::string text, problem;
  if (!FileAccess::readWhole(inputName, text, &problem)) {
    GoTools::print("open %s failed\n", inputName.c_str());
    return ExperimentModes::refuse("genOpen", inputName + ": " + problem);
  }
  std::istringstream input(text);
  std::string first;
  bool sizeFromFile = false;
  if (input >> first) {
    try {
      size_t used = 0;
      const int size = std::stoi(first, &used);
      sizeFromFile = used == first.size();
      if (sizeFromFile)
        gobanSize = size;
      else
        input.seekg(0);
    } catch (const std::exception&) {
      input.seekg(0);
    }
  }
  input.clear();
  if (gobanSize < 1 && !sizeFromFile)
    return ExperimentModes::refuse("genOpen", "option gobanSize: must be from 1 to 19");
  if (gobanSize < 1) {
    const auto sizeLine = 1 + std::count(text.begin(), text.begin() + text.find(first), '\n');
    return ExperimentModes::refuse("genOpen", inputName + " line " + std::to_string(sizeLine) + ": board size " +
                                                  std::to_string(gobanSize) + " is below 1");
  }
  if (gobanSize > 19)
    return ExperimentModes::refuse("genOpen", "the board size of " + inputName + " is above 19");
  // Nothing after the size: no list to search (the empty board is the list "@@").
  const std::streampos listsStart = input.tellg();
  if (std::string word; !(input >> word))
    return ExperimentModes::refuse("genOpen", inputName + ": holds no position list");
  input.clear();
  input.seekg(listsStart);
  ExperimentModes::useBoardSize(gobanSize);

  // The run replaces the book openingY: it holds the book's lock from the start.
  const std::unique_ptr<FileLock> lock = ExperimentModes::lockForRun("genOpen", "book", "openingY");
  if (!lock)
    return false;
  Database3 book(gobanSize, false);
  std::unique_ptr<InnerMCGoPlayer> player = ExperimentPlayers::buildSearchPlayer("genOpen", argc, argv);
  if (!player)
    return false;
  std::vector<std::pair<std::vector<unsigned>, Location>> proposed;
  for (bool last = false; !last;) {
    Goban board(gobanSize, gobanSize);
    if (!readPositionList(input, board, last))
      continue;
    GoTools::print("Demanded Goban:");
    board.textModeShowGoban();
    player->showTreeSize();
    player->clearTree();
    player->showTreeSize();
    const Location move = player->generateOneMove(board, 10000000.0);
    player->showTreeStatistics(board, -1, 3);
    GoTools::print("Proposed move:");
    board.textModeShowPosition(move);
    GoTools::print("\n");
    proposed.emplace_back(board.getGobanKey(), move);
    const bool blackToMove = board.isBlacksTurn();
    book.addValues(board, move, blackToMove ? 100 : 0, blackToMove ? 0 : 100, false, true);
  }
  ReplacingFile output("outputOpening");
  bool written = output.good();
  for (const auto& [key, move] : proposed)
    written = written && OpeningDatabaseRecords::writeKeyAndMove(output.get(), key, move);
  if (!output.commit(written))
    return ExperimentModes::refuse("genOpen", std::string("outputOpening cannot be written (") + std::strerror(errno) + ")");
  if (book.nbGobans > 0 && !book.saveToFile("openingY", true))
    return ExperimentModes::refuse("genOpen", std::string("openingY cannot be written (") + std::strerror(errno) + ")");
  return true;
}

namespace {

// Why player answers the empty board without searching it, naming the option; "" when it searches.
// The checks follow the order of InnerMCGoPlayer::generateOneMove.
std::string unsearchedEmptyBoard(InnerMCGoPlayer& player, const Goban& empty)
{
  Location move = PASSMOVE;
  if (player.chooseOpeningMove(empty, move, nullptr))
    return "option useOpeningDatabase: the opening book answers the empty board";
  if (player.firstMove(SearchSettings::firstMoveFixed, empty, move)) {
    if (empty.heightOfGoban == 13 || empty.heightOfGoban == 19)
      return "option gobanSize: the first move of a 13x13 or 19x19 board is fixed";
    return "option firstMoveFixed " + std::to_string(SearchSettings::firstMoveFixed) +
           ": the first move is fixed";
  }
  if (SearchSettings::nbMovesRandomAtOpening > 0)
    return "option nbMovesRandomAtOpening " + std::to_string(SearchSettings::nbMovesRandomAtOpening) +
           ": the first move is random";
  return "";
}

} // namespace

bool GoExperiments::genOpen2(int argc, char** argv)
{
  const char* mode = "genOpen2";
  std::string name = "opening";
  int gobanSize = 9, minimumSave = 1000, timeEpoc = 5;
  findStringOption(argc, argv, "name", name);
  findIntOption(argc, argv, "gobanSize", gobanSize);
  findIntOption(argc, argv, "minimumSave", minimumSave);
  findIntOption(argc, argv, "timeEpoc", timeEpoc);
  if (timeEpoc < 1)
    return ExperimentModes::refuse(mode, "option timeEpoc: must be at least 1 (seconds of search an epoch)");
  if (!ExperimentModes::useBoardSizeOption(mode, gobanSize, 1))
    return false;
  // Each epoch replaces the book: the run holds its lock.
  const std::unique_ptr<FileLock> lock = ExperimentModes::lockForRun(mode, "book", name);
  if (!lock)
    return false;
  Database3 book(gobanSize, false);
  std::unique_ptr<InnerMCGoPlayer> player = ExperimentPlayers::buildSearchPlayer(mode, argc, argv);
  if (!player)
    return false;
  player->setKomi(7.5);
  // An epoch whose answer comes without a search would add nothing, over and over.
  if (const std::string why = unsearchedEmptyBoard(*player, Goban(gobanSize, gobanSize)); !why.empty())
    return ExperimentModes::refuse(mode, why + ", so the empty board would never be searched");
  // Each epoch writes the tree of this run as the whole book; what the file held is not read.
  if (GoTools::fileExists(name))
    std::fprintf(stderr, "genOpen2: %s exists and is replaced by this run's book at every epoch (it is not read); "
                         "copy it first to keep it\n", name.c_str());
  for (;;) {
    book.clear();
    Goban board(gobanSize, gobanSize);
    player->showTreeSize();
    player->generateOneMove(board, timeEpoc);
    // A search leaves the root with simulations, whatever the tree limits cut before it.
    if (int simulations = 0; player->getValueOfPosition(board, simulations), simulations == 0)
      return ExperimentModes::refuse(mode, "the player answered the empty board without searching it");
    GoTools::print("save to database\n");
    player->getTree().addToOpeningDatabase(&book, minimumSave);
    // An empty book is not written (saveToFile says so) and the file keeps the last one.
    if (!book.saveToFile(name.c_str(), true) && book.nbGobans > 0)
      return ExperimentModes::refuse(mode, "the book " + name + " cannot be written (" + std::strerror(errno) + ")");
    GoTools::print("save completed\n");
  }
}

bool UnitTests::testOpening()
{
  RandomGoPlayer player(1, 7.5);
  player.loadOpeningDatabase("opening2");
  return true;
}

bool UnitTests::testOpeningZ(int argc, char** argv)
{
  std::string name = "openingZ";
  GoExperiments::findStringOption(argc, argv, "name", name);
  ExperimentModes::useBoardSize(9);
  Database3 book(9, false);
  book.loadFromFile(name, false);
  book.showInteractively();
  return true;
}

} // namespace Zelk
