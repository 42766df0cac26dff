// The GTP engine in process: line cleaning, vertices, colours, the clock's budget, the handicap
// tables, and the state a few commands leave behind.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gtpsession.h"
#include "scratchfolder.h"
#include "foundations/gotools_zk.h"
#include "players/gogame_zk.h"
#include "players/playersettings_zk.h"

namespace Zelk {
namespace {

using testing_gtp::TestPlayer;
using testing_gtp::useSize;

using testing_gtp::runLines;

TEST(GTPEngine, CommandLinesAreCleaned)
{
  struct Case {
    std::string line;
    bool hasCommand;
    int id;
    std::vector<std::string> words;
  };
  const std::vector<Case> cases = {
      {"play b D4", true, -1, {"play", "b", "D4"}},
      {"  play\tb \t D4  ", true, -1, {"play", "b", "D4"}},
      {"12 genmove w", true, 12, {"genmove", "w"}},
      {"0 name", true, 0, {"name"}},
      {"name # a comment # more", true, -1, {"name"}},
      {"# only a comment", false, -1, {}},
      {"", false, -1, {}},
      {"\t \r", false, -1, {}},
      {std::string("na\x01me\x7f\r", 7), true, -1, {"name"}},
      {"7", true, 7, {}},
      {"1234567890 name", true, -1, {"1234567890", "name"}},
      {"12a name", true, -1, {"12a", "name"}},
      {"-3 name", true, -1, {"-3", "name"}},
  };
  for (const Case& c : cases) {
    GTPCommand command;
    EXPECT_EQ(GTPEngine::parseCommandLine(c.line, command), c.hasCommand) << c.line;
    EXPECT_EQ(command.id, c.id) << c.line;
    EXPECT_EQ(command.words, c.words) << c.line;
  }
}

TEST(GTPEngine, VerticesBothWays)
{
  const Testing::InScratchFolder scratch("gtp_engine"); // the engine's logs
  useSize(9);
  TestPlayer player(false);
  GTPEngine engine(&player, 0, 1, 14, 0, 7.5, -100000, 0);
  struct Case {
    const char* text;
    Location location;
  };
  const std::vector<Case> cases = {
      {"pass", 0}, {"PASS", 0}, {"Pass", 0}, {"pAsS", 0}, {"passed", -1}, {"pas", -1},
      {"A1", 100}, {"a1", 100}, {"J9", 20}, {"j9", 20}, {"H5", 63}, {"E5", 60},
      {"I5", -1},  {"i5", -1},  {"K1", -1}, {"A10", -1}, {"A0", -1}, {"1A", -1},
      {"", -1},    {"A", -1},   {"A01", 100}, {"A1x", -1}, {"Z99", -1}, {"é5", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine.stringToLocation(c.text), c.location) << c.text;
  EXPECT_EQ(engine.locationToString(0), "PASS");
  EXPECT_EQ(engine.locationToString(20), "J9");
  EXPECT_EQ(engine.locationToString(100), "A1");
  EXPECT_EQ(engine.locationToString(63), "H5");
  for (Location l : {12, 20, 56, 60, 100, 108})
    EXPECT_EQ(engine.stringToLocation(engine.locationToString(l)), l);
}

TEST(GTPEngine, ColourWords)
{
  const std::vector<std::pair<std::string, StoneColor>> cases = {
      {"b", BLACK},   {"B", BLACK},   {"black", BLACK}, {"Black", BLACK}, {"BLACK", BLACK},
      {"w", WHITE},   {"W", WHITE},   {"white", WHITE}, {"White", WHITE}, {"bl", EMPTY},
      {"blue", EMPTY}, {"", EMPTY},   {"whites", EMPTY}, {"x", EMPTY},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GTPEngine::parseColor(c.first), c.second) << c.first;
}

TEST(GTPEngine, BudgetOfAMove)
{
  const Testing::InScratchFolder scratch("gtp_engine"); // the engine's logs
  useSize(9);
  TestPlayer player(false);
  struct Case {
    int minutes;
    double shift;
    int expectedTimeLeft;
    double budget;
  };
  // With the time factor 1, time per move 20 and divider 14.
  const std::vector<Case> cases = {
      {0, 1, -1, 20.0},           {1, 20, 40, 40.0 / 14}, {1, 19, 41, 21.0 / 14},
      {5, 0, 300, 20.0},          {17, 20, 1000, 20.0},   {0, 0, 0, 0.0},
      {1, 50.9, 10, 10.0 / 14},
  };
  for (const Case& c : cases) {
    GTPEngine engine(&player, 0, 1.0, 14.0, c.shift, 7.5, -100000, 0);
    engine.setTimeSettings(20, 0, 0, 0);
    engine.setAllGameTime(c.minutes);
    EXPECT_EQ(engine.getTimeLeft(), c.expectedTimeLeft);
    EXPECT_NEAR(engine.timeForMove(engine.getGoban(), 20), c.budget, 1e-9) << c.expectedTimeLeft;
  }
  // The beginning-of-game schedule: move 10 of 20 lies half way from 40 to 20.
  GTPEngine engine(&player, 0, 1.0, 14.0, 20, 7.5, -100000, 0);
  engine.setTimeSettings(20, 1, 40, 20);
  engine.setAllGameTime(17);
  std::vector<std::string> moves;
  const char* vertices[] = {"A1", "A3", "A5", "A7", "A9", "C1", "C3", "C5", "C7", "C9"};
  for (const char* v : vertices)
    moves.push_back(std::string("play ") + (moves.size() % 2 ? "w " : "b ") + v);
  EXPECT_NEAR(engine.timeForMove(engine.getGoban(), 20), 40, 1e-9);
  runLines(engine, moves);
  EXPECT_NEAR(engine.timeForMove(engine.getGoban(), 20), 30, 1e-9);
  // A large multiplier counts only with enough free points.
  GTPEngine threaded(&player, 0, 8.0, 14.0, 0, 7.5, -100000, 0);
  threaded.setAllGameTime(-1);
  int saved = PlayerSettings::securityThreads;
  PlayerSettings::securityThreads = 82;
  EXPECT_NEAR(threaded.timeForMove(threaded.getGoban(), 20), 20, 1e-9);
  PlayerSettings::securityThreads = 81;
  EXPECT_NEAR(threaded.timeForMove(threaded.getGoban(), 20), 160, 1e-9);
  PlayerSettings::securityThreads = saved;
}

TEST(GTPEngine, WallShareOfAMoveUnderTheControllersClock)
{
  const Testing::InScratchFolder scratch("gtp_engine"); // the engine's logs
  // Eight threads: the CPU budget is eight times the share, the wall time of a move only the share.
  useSize(9);
  TestPlayer player(false);
  const int saved = PlayerSettings::securityThreads;
  PlayerSettings::securityThreads = 81;
  struct Case {
    std::vector<std::string> clock;
    double cpu;  // timeForMove
    double wall; // wallShareOfMove; -1 without the controller's clock
  };
  const std::vector<Case> cases = {
      {{}, 160, -1}, // the game time of the command line counts no wall deadline
      {{"time_settings 0 0 0"}, 160, -1},
      {{"time_settings 0 5 1"}, 36, 4.5},
      {{"time_settings 300 0 0"}, 160, 20},
      {{"time_settings 30 0 0"}, 8 * 30.0 / 14, 30.0 / 14},
      {{"time_left b 5 1"}, 36, 4.5},
      {{"time_settings 0 5 1", "time_settings 0 0 0"}, 160, -1},
  };
  for (const Case& c : cases) {
    GTPEngine engine(&player, 0, 8.0, 14.0, 0, 7.5, -100000, 0);
    engine.setTimeSettings(20, 0, 0, 0);
    engine.setAllGameTime(2000);
    runLines(engine, c.clock);
    const std::string name = c.clock.empty() ? "no report" : c.clock.back();
    EXPECT_NEAR(engine.timeForMove(engine.getGoban(), 20), c.cpu, 1e-9) << name;
    EXPECT_NEAR(engine.wallShareOfMove(engine.getGoban(), 20), c.wall, 1e-9) << name;
  }
  PlayerSettings::securityThreads = saved;
}

TEST(GTPEngine, TheSlowestStopOfTheSessionIsKeptBackFromLaterSearches)
{
  // A search stops that long before the end of its share; a fast stop later does not undo a slow
  // one, and the search keeps at least half its share.
  const Testing::InScratchFolder scratch("gtp_engine"); // the engine's logs
  TestPlayer player(false);
  GTPEngine engine(&player, 0, 1.0, 14.0, 0, 7.5, -100000, 0);
  EXPECT_NEAR(engine.stopReserve(4.5), GTPEngine::minimumReserve, 1e-9);
  engine.recordStopTail(0.8);
  EXPECT_NEAR(engine.stopReserve(4.5), 1.0, 1e-9);
  engine.recordStopTail(0.05);
  EXPECT_NEAR(engine.stopReserve(4.5), 1.0, 1e-9);
  EXPECT_NEAR(engine.stopReserve(1.2), 0.6, 1e-9);
  EXPECT_NEAR(engine.stopReserve(0.1), 0.05, 1e-9);
}

TEST(GTPEngine, ClockReportsAndSettings)
{
  const Testing::InScratchFolder scratch("gtp_engine"); // the engine's logs
  useSize(9);
  TestPlayer player(false);
  GTPEngine engine(&player, 0, 1.0, 14.0, 2.9, 7.5, -100000, 0);
  engine.setAllGameTime(5);
  EXPECT_EQ(engine.getTimeLeft(), 298);
  runLines(engine, {"time_settings 600 0 0"});
  EXPECT_EQ(engine.getTimeLeft(), 598);
  runLines(engine, {"time_left b 35 0"});
  EXPECT_EQ(engine.getTimeLeft(), 33);
  runLines(engine, {"time_settings 0 30 0"});
  EXPECT_EQ(engine.getTimeLeft(), -1);
  runLines(engine, {"time_settings 1 0 0"});
  EXPECT_EQ(engine.getTimeLeft(), 0);
}

TEST(GTPEngine, HandicapTables)
{
  const Testing::InScratchFolder scratch("gtp_engine"); // the engine's logs
  struct Case {
    int size;
    int stones;
    std::vector<std::string> vertices;
  };
  const std::vector<Case> cases = {
      {9, 2, {"C5", "G5"}},
      {9, 1, {}},
      {9, 0, {}},
      {9, -5, {}},
      {19, 4, {"Q16", "D4", "Q4", "D16"}},
      {19, 9, {"D16", "D10", "D4", "Q16", "Q10", "Q4", "K16", "K4", "K10"}},
      {7, 13, {"C6", "D6", "E6", "C5", "E5", "B4", "D4", "B3", "C3", "D3", "E3"}},
      {11, 4, {}},
      {0, 4, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GTPEngine::fixedHandicapStones(c.size, c.stones), c.vertices) << c.size << " " << c.stones;
  // Every entry is placeable: distinct vertices of the board, beyond the table the last entry.
  for (int size : {7, 9, 13, 19}) {
    useSize(size);
    TestPlayer player(false);
    GTPEngine engine(&player, 0, 1, 14, 0, 7.5, -100000, 0);
    int entries = 0;
    for (int n = 2; n < 100; n++) {
      std::vector<std::string> vertices = GTPEngine::fixedHandicapStones(size, n);
      if (vertices != GTPEngine::fixedHandicapStones(size, n + 1))
        entries++;
      ASSERT_FALSE(vertices.empty());
      EXPECT_LE((int)vertices.size(), n);
      Goban board(size, size);
      for (const std::string& v : vertices) {
        Location l = engine.stringToLocation(v);
        ASSERT_GT(l, 0) << size << " " << v;
        ASSERT_TRUE(board.getStateAt(l) == EMPTY && board.isLegal(l)) << size << " " << v;
        board.playMoveOnGoban(l);
        board.playMoveOnGoban(PASSMOVE);
      }
    }
    const int expectedEntries = size == 7 ? 14 : size == 9 ? 18 : size == 13 ? 49 : 57;
    EXPECT_EQ(entries, expectedEntries) << size; // entries that differ from the next one
  }
}

TEST(GTPEngine, HandicapKomiDoesNotPileUp)
{
  const Testing::InScratchFolder scratch("gtp_engine"); // the engine's logs
  useSize(9);
  TestPlayer player(false);
  GTPEngine engine(&player, 0, 1, 14, 0, 7.5, -100000, 0);
  runLines(engine, {"komi 0.5", "clear_board", "place_free_handicap 3"});
  EXPECT_DOUBLE_EQ(engine.getKomi(), 3.5);
  runLines(engine, {"clear_board", "place_free_handicap 4"});
  EXPECT_DOUBLE_EQ(engine.getKomi(), 4.5);
  runLines(engine, {"clear_board"});
  EXPECT_DOUBLE_EQ(engine.getKomi(), 0.5);
  runLines(engine, {"set_free_handicap A1 B2"});
  EXPECT_DOUBLE_EQ(engine.getKomi(), 2.5);
  EXPECT_DOUBLE_EQ(PlayerSettings::resignThreshold, 0.999);
  EXPECT_EQ(engine.getHistory().size(), 1u);
  EXPECT_FALSE(engine.getGoban().isBlacksTurn());
  runLines(engine, {"komi 6.5"});
  EXPECT_DOUBLE_EQ(engine.getKomi(), 8.5);
  runLines(engine, {"clear_board"});
  EXPECT_DOUBLE_EQ(engine.getKomi(), 6.5);
  EXPECT_DOUBLE_EQ(PlayerSettings::resignThreshold, 0.99);
  GTPEngine forgetful(&player, 0, 1, 14, 0, 7.5, 0.5, 0);
  runLines(forgetful, {"komi 6.5"});
  EXPECT_DOUBLE_EQ(forgetful.getKomi(), 0.5);
}

TEST(GTPEngine, FailingCommandsLeaveThePositionAlone)
{
  const Testing::InScratchFolder scratch("gtp_engine"); // the engine's logs
  useSize(9);
  TestPlayer player(false);
  GTPEngine engine(&player, 0, 1, 14, 0, 7.5, -100000, 0);
  runLines(engine, {"play b E5"});
  const std::vector<unsigned> before = engine.getGoban().getGobanKey();
  std::string out = runLines(engine, {"play b E5", "play b Z9", "play pink D4", "play w E5", "boardsize 30",
                                      "is_atari_saving_move b D4", "reg_genmove b", "set_free_handicap A1 A2",
                                      "place_free_handicap 2"});
  EXPECT_EQ(out.substr(0, 32), "? illegal move\n\n? illegal move\n\n");
  EXPECT_EQ(engine.getGoban().getGobanKey(), before);
  EXPECT_EQ(engine.getHistory().size(), 2u);
  EXPECT_FALSE(engine.getGoban().isBlacksTurn());
}

// The record and the player's history hold the passes the engine inserts while the game goes
// on; an undo takes out of them what it takes back from the board.
TEST(GTPEngine, UndoKeepsTheRecordAndThePlayersHistoryInStep)
{
  const Testing::InScratchFolder scratch("gtp_engine"); // the engine's logs
  useSize(9);
  TestPlayer player(false);
  GTPEngine engine(&player, 0, 1, 14, 0, 7.5, -100000, 0);
  engine.setRecordGames(true);
  auto at = [&](const char* vertex) { return engine.stringToLocation(vertex); };
  auto recordMoves = [&] {
    std::vector<Location> moves;
    for (int i = 0; i < engine.getGameRecord()->size(); i++)
      moves.push_back(engine.getGameRecord()->move(i));
    return moves;
  };
  auto expectPosition = [&](const std::vector<Location>& moves, const std::string& when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(recordMoves(), moves);
    std::vector<Location> lastMoves = {PASSMOVE};
    lastMoves.insert(lastMoves.end(), moves.begin(), moves.end());
    EXPECT_EQ(player.lastMoves, lastMoves);
    ASSERT_EQ(engine.getHistory().size(), moves.size() + 1);
    Goban replayed(9, 9);
    for (Location move : moves)
      replayed.playMoveOnGoban(move);
    EXPECT_EQ(engine.getGoban().getGobanKey(), replayed.getGobanKey());
    EXPECT_EQ(engine.getGoban().isBlacksTurn(), replayed.isBlacksTurn());
    EXPECT_EQ(engine.getHistory().back().getGobanKey(), replayed.getGobanKey());
    // Every position the game has been through since the empty board is one the player's
    // repetition test knows, those whose stones a taken-back position shared included.
    for (size_t i = 1; i < engine.getHistory().size(); i++)
      EXPECT_TRUE(player.isInHistory(engine.getHistory()[i])) << "position " << i;
  };

  runLines(engine, {"clear_board", "play b E5", "play b D4"});
  expectPosition({at("E5"), PASSMOVE, at("D4")}, "two black moves");
  const Goban withD4 = engine.getGoban();
  ASSERT_TRUE(player.isInHistory(withD4));
  EXPECT_EQ(runLines(engine, {"undo"}), "= \n\n");
  expectPosition({at("E5")}, "the first undo");
  EXPECT_FALSE(player.isInHistory(withD4));

  runLines(engine, {"play w C3", "genmove w"}); // genmove inserts black's pass
  expectPosition({at("E5"), at("C3"), PASSMOVE, at("J1")}, "white's genmove after white's move");
  EXPECT_EQ(runLines(engine, {"undo"}), "= \n\n");
  expectPosition({at("E5"), at("C3")}, "undo of the genmove");
  EXPECT_EQ(runLines(engine, {"undo", "undo", "undo"}), "= \n\n= \n\n? cannot undo\n\n");
  expectPosition({}, "undone to the empty board");

  // Passes on copies only: the game stays as it was.
  runLines(engine, {"play w E5", "reg_genmove w", "is_atari_saving_move w D4"});
  expectPosition({PASSMOVE, at("E5")}, "white's move and the queries");
  EXPECT_EQ(runLines(engine, {"undo", "undo"}), "= \n\n? cannot undo\n\n");
  expectPosition({}, "white's move undone");
}

// An undo that takes back the position in which the engine resigned takes the resignation back:
// the record no longer says the game was won by resignation, and a game that goes on without
// one is not kept at the next clear_board.
TEST(GTPEngine, AnUndoTakesBackTheResignationMadeInThePositionsItTakesBack)
{
  struct Case {
    const char* name;
    std::vector<std::string> lines; // "R" before a genmove: the player resigns at it
    StoneColor resigned;            // the record's resignation afterwards
  };
  const std::vector<Case> cases = {
      {"the genmove after the controller's move", {"play b E5", "R genmove w", "undo"}, EMPTY},
      {"and play goes on", {"play b E5", "R genmove w", "undo", "play b D5", "play w E5"}, EMPTY},
      {"a genmove out of turn, with its inserted pass", {"play b E5", "R genmove b", "undo"}, EMPTY},
      // The neighbours: a resignation in a position the undo keeps stays.
      {"without an undo", {"play b E5", "R genmove w"}, WHITE},
      {"a move played after the resignation taken back", {"play b E5", "R genmove w", "play w D5", "undo"}, WHITE},
      {"the earlier of two resignations stays",
       {"play b E5", "R genmove w", "play w D5", "R genmove b", "undo"},
       WHITE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Testing::InScratchFolder scratch("gtp_engine_resign");
    useSize(9);
    TestPlayer player(false);
    GTPEngine engine(&player, 0, 1, 14, 0, 7.5, -100000, 0);
    engine.setRecordGames(true);
    runLines(engine, {"clear_board"});
    for (const std::string& line : c.lines) {
      player.resignAlways = line.rfind("R ", 0) == 0;
      const std::string reply = runLines(engine, {player.resignAlways ? line.substr(2) : line});
      EXPECT_EQ(reply, player.resignAlways ? "= resign\n\n" : "= \n\n") << line;
    }
    EXPECT_EQ(engine.getGameRecord()->getResignedColor(), c.resigned);
    // The game is kept at the next clear_board only when it still holds a resignation.
    player.resignAlways = false;
    runLines(engine, {"clear_board"});
    size_t records = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
      records += entry.path().filename().string().rfind("GTPGame_", 0) == 0;
    EXPECT_EQ(records, c.resigned == EMPTY ? 0u : 1u);
  }
}

} // namespace
} // namespace Zelk

namespace Zelk {
namespace {

// What a command line printed on standard error (its diagnostics), with its reply.
std::string diagnosticsOf(GTPEngine& engine, const std::string& line, std::string& reply)
{
  const bool saved = dontDisplay;
  dontDisplay = false;
  std::string printed = testing_gtp::captureDescriptor(2, [&] { reply = runLines(engine, {line}); });
  dontDisplay = saved;
  return printed;
}

TEST(GTPEngine, TerritoriesNeedTheCommonFateGraph)
{
  const Testing::InScratchFolder scratch("gtp_engine"); // the engine's logs
  // Black walls off columns A and B, white column E on a 5x5 board.
  const std::vector<std::string> walls = {"play b C1", "play w D1", "play b C2", "play w D2", "play b C3",
                                          "play w D3", "play b C4", "play w D4", "play b C5", "play w D5"};
  const int savedMode = cfgMode;
  for (int mode : {0, 2}) {
    cfgMode = mode;
    useSize(5);
    TestPlayer player(false);
    GTPEngine engine(&player, 0, 1, 14, 0, 7.5, -100000, 0);
    runLines(engine, walls);
    std::string reply;
    const std::string printed = diagnosticsOf(engine, "show_territory", reply);
    EXPECT_EQ(reply, "= \n\n") << mode;
    if (mode == 0) {
      EXPECT_EQ(printed, "");
    } else {
      EXPECT_NE(printed.find("BLACK, size 10 :"), std::string::npos) << printed;
      EXPECT_NE(printed.find("WHITE, size 5 :"), std::string::npos) << printed;
    }
  }
  cfgMode = savedMode;
}

// The board a genmove shows comes after its reply: the controller's clock does not wait for it.
// Standard output and standard error go to one file here, so the file holds them in the order
// they were written.
TEST(GTPEngine, AGenmovesBoardComesAfterItsReply)
{
  const Testing::InScratchFolder scratch("gtp_engine"); // the engine's logs
  useSize(9);
  TestPlayer player(false);
  GTPEngine engine(&player, 0, 1, 14, 0, 7.5, -100000, 0);
  const bool saved = dontDisplay;
  dontDisplay = false;
  std::fflush(stdout);
  std::fflush(stderr);
  std::FILE* both = std::tmpfile();
  ASSERT_NE(both, nullptr);
  const int savedOut = dup(1), savedErr = dup(2);
  dup2(fileno(both), 1);
  dup2(fileno(both), 2);
  engine.executeLine("genmove b");
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(savedOut, 1);
  dup2(savedErr, 2);
  close(savedOut);
  close(savedErr);
  dontDisplay = saved;
  std::string text;
  std::rewind(both);
  for (int c; (c = std::fgetc(both)) != EOF;)
    text += (char)c;
  std::fclose(both);

  const size_t reply = text.find("= J1\n\n");
  const size_t board = text.find("A  B  C  D  E  F  G  H  J");
  ASSERT_NE(reply, std::string::npos) << text;
  ASSERT_NE(board, std::string::npos) << text;
  EXPECT_LT(reply, board) << text;
}

TEST(GTPEngine, OtherPlayersHaveNoEvaluationNorTree)
{
  const Testing::InScratchFolder scratch("gtp_engine"); // the engine's logs
  useSize(9);
  TestPlayer player(false);
  GTPEngine engine(&player, 0, 1, 14, 0, 7.5, -100000, 0);
  runLines(engine, {"play b E5", "genmove w"});
  std::string reply;
  EXPECT_EQ(diagnosticsOf(engine, "show_evaluation", reply), "evaluation for black: 0/0\n");
  EXPECT_EQ(reply, "= \n\n");
  EXPECT_EQ(runLines(engine, {"VT-getChildren", "VT-getChildren Root", "3 VT-getChildren Root_E5"}),
            "? \n\n? \n\n?3 \n\n");
}

} // namespace
} // namespace Zelk
