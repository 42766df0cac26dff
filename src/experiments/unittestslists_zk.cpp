// Board unit tests of the location lists, the position key and the key's symmetries.
#include "experiments/unittests_zk.h"

#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanlocation_zk.h"
#include "experiments/experimentmode_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

using ExperimentModes::waitForKey;

// Prints the board, its location lists, its not-useless moves and then the offending point, so
// each failure shows the whole state of the lists.
void showDiagnosis(const Goban& goban, Location point)
{
  goban.textModeShowGoban();
  goban.showLocationLists();
  goban.showNotUselessMoves();
  goban.textModeShowPosition(point);
}

// The two checks after a move: every legal point in one of the six candidate lists, every free
// point empty. namesList: the collision diagnosis also names the list holding the point.
void checkLocationLists(const Goban& goban, const char* collision, bool namesList)
{
  // showListsContaining with false works here as a silent membership test; a legal point found in
  // no list prints the collision text and the diagnosis, and with namesList a second call with
  // true prints the lists.
  for (Location point : goban.getLegalMoves()) {
    if (goban.showListsContaining(point, false))
      continue;
    GoTools::print("%s", collision);
    showDiagnosis(goban, point);
    if (namesList)
      goban.showListsContaining(point, true);
    waitForKey();
  }
  // The second rule: every point kept in the free list must be EMPTY on the board; a point in any
  // other state prints the error and waits.
  for (Location point : goban.getFreeLocations()) {
    if (goban.getStateAt(point) == EMPTY)
      continue;
    GoTools::print("freeLocation error!");
    goban.textModeShowPosition(point);
    GoTools::print("\n");
    showDiagnosis(goban, point);
    waitForKey();
  }
}

// The settings that set the first lists test apart from the two later ones.
struct ListsRun
{
  const char* collision; // the collision message
  bool namesList;        // the collision diagnosis names the list holding the point
  bool everyGame;        // progress before every game (and again at multiples of 1000)
  int tracedGame;        // game shown step by step, -1 none
};

// 100,000 games from copies of start: policy-9 draws until two passes in all or 150 moves.
void runLocationLists(const Goban& start, const ListsRun& run)
{
  // With everyGame set, game 0 and every multiple of 1000 print their number twice, because both
  // prints fire.
  for (int game = 0; game < 100000; game++) {
    if (run.everyGame)
      GoTools::print("%d\n", game);
    if (game % 1000 == 0)
      GoTools::print("%d\n", game);
    // Only the game whose index equals tracedGame is shown step by step; -1 matches no index, so
    // no game is traced.
    const bool traced = game == run.tracedGame;
    // Each game plays on a copy, so start is never changed and every game begins from the same
    // position.
    Goban goban(start);
    int passes = 0;
    // passes is never reset, so it counts passes in all, not in a row: two scattered passes end
    // the game as well.
    for (int moves = 0; passes < 2 && moves < 150; moves++) {
      if (traced) {
        GoTools::print("-------------------------------------\nbefore randomOutOneMove\n");
        goban.showLocationLists();
      }
      // The draw and the play are separate calls, so a traced game can show the lists between
      // choosing the move and playing it.
      const Location move = goban.randomOutOneMove(9);
      if (traced) {
        GoTools::print("move to play:");
        goban.textModeShowPosition(move);
        GoTools::print("\n");
        goban.showLocationLists();
      }
      goban.playMoveOnGoban(move);
      if (move == PASSMOVE)
        passes++;
      if (traced) {
        goban.textModeShowGoban(move);
        goban.showLocationLists();
        waitForKey();
      }
      // The lists are checked after every move, passes included.
      checkLocationLists(goban, run.collision, run.namesList);
    }
  }
}

// One 9x9 board on which 60 moves of policy 1 were played.
Goban sixtyMoveBoard()
{
  // Plays 60 calls of policy 1 whatever they return, passes included, so the board can hold fewer
  // than 60 stones.
  Goban goban(9, 9);
  for (int i = 0; i < 60; i++)
    goban.playOneRandomMove(1, thresholdSelfAtari);
  return goban;
}

} // namespace

bool UnitTests::testLocationLists()
{
  ExperimentModes::useBoardSize(9);
  // First run: starts from the empty board, prints every game number and traces game 3697.
  runLocationLists(Goban(9, 9), {"location lits collision!\n", false, true, 3697});
  return true;
}

bool UnitTests::testLocationLists2()
{
  ExperimentModes::useBoardSize(9);
  // Same checks, but every game starts from one played position instead of the empty board.
  runLocationLists(sixtyMoveBoard(), {"location lists collision!\n", true, false, -1});
  return true;
}

bool UnitTests::testLocationLists3()
{
  ExperimentModes::useBoardSize(9);
  const Goban played = sixtyMoveBoard();
  // Starts from a board rebuilt from the key of the played position, so the lists under test are
  // the ones the key constructor builds rather than the ones kept up during play.
  runLocationLists(Goban(played.getGobanKey()), {"location lists collision!\n", true, false, -1});
  return true;
}

bool UnitTests::testLocationLists4(int argc, char** argv)
{
  int randomMode = 7;
  GoExperiments::findIntOption(argc, argv, "randomMode", randomMode);
  // The board is square, with the side taken from GobanLocation::height.
  const int size = GobanLocation::height;
  ExperimentModes::useBoardSize(size);
  for (int game = 0; game < 1000000; game++) {
    Goban goban(size, size);
    for (int passes = 0; passes < 2;) {
      const Location move = goban.playOneRandomMove(randomMode, thresholdSelfAtari);
      // Here passes counts passes in a row: any other move resets it to 0, so only two consecutive
      // passes end a game.
      passes = move == PASSMOVE ? passes + 1 : 0;
      const LocationList& eyes = goban.gobanLists.eyeLocation;
      // Every point in the eye list must be empty and absent from the free list; an eye that is
      // still free or that holds a stone prints the error.
      for (int i = 0; i < eyes.size(); i++) {
        const Location eye = eyes[i];
        if (!goban.gobanLists.freeLocation.contains(eye) && goban.getStateAt(eye) == EMPTY)
          continue;
        GoTools::print("eye location list error!\n");
        goban.textModeShowGoban(move);
        goban.showLocationLists();
        waitForKey();
      }
    }
    if (game % 5000 == 0)
      GoTools::print("%d\n", game);
  }
  return true;
}

bool UnitTests::testGobanKey()
{
  const int size = GobanLocation::height;
  ExperimentModes::useBoardSize(size);
  for (int game = 0; game < 10000; game++) {
    Goban goban(size, size);
    for (int draw = 0; draw < 150; draw++) {
      const Location move = goban.randomOutOneMove(7);
      // A drawn pass is not played: the draw is repeated on the same board and still counts toward
      // the 150 draws.
      if (move == PASSMOVE)
        continue;
      goban.playMoveOnGoban(move);
      // After each played move the key must rebuild an equal board; a failed compare pauses for a
      // key.
      const Goban rebuilt(goban.getGobanKey());
      if (!rebuilt.compare(goban))
        waitForKey();
    }
    if (game % 1000 == 0)
      GoTools::print("%d\n", game);
  }
  return true;
}

bool UnitTests::testCfg2()
{
  ExperimentModes::useBoardSize(9);
  for (int game = 0; game < 1000; game++) {
    Goban goban(9, 9);
    goban.textModeShowGoban();
    // Each of the 50 moves is shown with its key's size and first two words, then the board
    // rebuilt from that key, with a pause after every move.
    for (int number = 0; number < 50; number++) {
      GoTools::print("%d\n", number);
      const Location move = goban.randomOutOneMove(1);
      goban.textModeShowPosition(move);
      GoTools::print("\n");
      goban.playMoveOnGoban(move);
      goban.textModeShowGoban(move);
      const std::vector<std::uint32_t>& key = goban.getGobanKey();
      GoTools::print(" %d %d %d\n", int(key.size()), int(key[0]), int(key[1]));
      const Goban rebuilt(key);
      GoTools::print("Copied by gobanKey:\n");
      rebuilt.textModeShowGoban();
      waitForKey();
    }
  }
  return true;
}

bool UnitTests::testRotationsAndSymetries(int, char**)
{
  ExperimentModes::useBoardSize(9);
  // The loop has no exit condition; the test runs until it is stopped.
  for (int tested = 1;; tested++) {
    if (tested % 1000 == 0)
      GoTools::print("tested % i\n", tested);
    Goban goban(9, 9);
    for (int played = 0; played < 80; played++) {
      const Location move = goban.randomOutOneMove(1);
      if (move == PASSMOVE)
        break;
      // turned starts as a copy of the position before the move, and the move must be legal on it.
      Goban turned(goban);
      ZK_ASSERT_MSG(turned.isLegal(move), "goban.isLegal(currentMoveTmp)");
      Location image = move;
      // Each pass rotates the location once and rebuilds the board from the rotated key of the
      // previous one, so the image and the board turn together a quarter at a time.
      for (int quarter = 0; quarter < 4; quarter++) {
        image = turned.rotateLocation(image);
        turned = Goban(turned.getRotatedGobanKey());
        if (!turned.isLegal(image)) {
          goban.textModeShowGoban();
          goban.textModeShowPosition(move);
          turned.textModeShowGoban();
          turned.textModeShowPosition(image);
          ZK_ASSERT(0);
        }
        // At each quarter turn the rotated board is also mirrored, so eight boards in all must
        // accept the matching image of the move.
        const Goban mirrored(turned.getMirroredGobanKey());
        const Location mirror = mirrored.mirrorLocation(image);
        if (!mirrored.isLegal(mirror)) {
          goban.textModeShowGoban();
          goban.textModeShowPosition(move);
          mirrored.textModeShowGoban();
          mirrored.textModeShowPosition(mirror);
          ZK_ASSERT(0);
        }
      }
      // The move is played only after all its images are checked, so the next round tests a new
      // move on the grown position.
      goban.playMoveOnGoban(move);
    }
  }
}

} // namespace Zelk
