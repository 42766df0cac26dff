// GTP sessions against an engine in a child process: every line gets exactly one reply, and the
// replies are exact.

#include <gtest/gtest.h>

#include <cstdlib>

#include <dirent.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include "players/gogame_zk.h"
#include "gtpsession.h"
#include "scratchfolder.h"

namespace Zelk {
namespace {

using testing_gtp::EngineOptions;
using testing_gtp::EngineProcess;

struct Exchange {
  std::string command;
  std::string reply; // the whole reply, blank line included
};

void runSession(EngineProcess& engine, const std::vector<Exchange>& session)
{
  for (const Exchange& exchange : session)
    EXPECT_EQ(engine.send(exchange.command), exchange.reply) << "after: " << exchange.command;
}

TEST(GTPSession, ProtocolQueriesAndIds)
{
  testing_gtp::WorkDir dir;
  EngineProcess engine(EngineOptions(), dir);
  runSession(engine, {
                         {"protocol_version", "= 2\n\n"},
                         {"name", "= TestPlayer\n\n"},
                         {"7 protocol_version", "=7 2\n\n"},
                         {"known_command play", "= true\n\n"},
                         {"known_command boardsize", "= true\n\n"},
                         {"known_command show_territory", "= true\n\n"},
                         {"known_command VT-getChildren", "= true\n\n"},
                         {"known_command showTerritory", "= false\n\n"},
                         {"known_command playx", "= false\n\n"},
                         {"12 known_command undo", "=12 true\n\n"},
                         {"VT-getArgumentNames", "= node_name lastMove value nbSimulations RAVE_value RAVE_nb\n\n"},
                         {"8 play b Z1", "?8 illegal move\n\n"},
                         {"9 foo", "?9 unknown command\n\n"},
                         {"playx b D4", "? unknown command\n\n"},
                         {"showboardx", "? unknown command\n\n"},
                         {"modex 1", "? unknown command\n\n"},
                         {"quitx", "? unknown command\n\n"},
                         {"\tprotocol_version\t# trailing comment", "= 2\n\n"},
                     });
  std::string list = engine.send("list_commands");
  EXPECT_EQ(list.substr(0, 30), "= protocol_version\nname\nversio");
  EXPECT_NE(list.find("\nundo\n"), std::string::npos);
  EXPECT_NE(list.find("\nVT-getChildren\n\n"), std::string::npos);
  std::string version = engine.send("version");
  EXPECT_EQ(version.substr(0, 8), "= Zelk, ");
  EXPECT_EQ(version.find('\n'), version.size() - 2); // one line
  EXPECT_EQ(engine.send("5 quit"), "=5 \n\n");
  std::string rest;
  EXPECT_EQ(engine.finish(&rest), 0);
  EXPECT_EQ(rest, "");
}

// showboard answers with the diagram as one multi-line reply (no empty line inside), so the next
// command's reply follows in step.
TEST(GTPSession, ShowboardAnswersWithTheDiagram)
{
  testing_gtp::WorkDir dir;
  EngineProcess engine(EngineOptions(), dir);
  runSession(engine, {{"play b C3", "= \n\n"}, {"play w D4", "= \n\n"}, {"play b E5", "= \n\n"}});
  const std::string board = engine.send("showboard");
  ASSERT_EQ(board.substr(0, 3), "= \n") << board;
  EXPECT_EQ(board.find("\n\n"), board.size() - 2) << board;
  for (const char* row : {" 6   | .  .  .  .  .  .  .  .  . |", " 5   | .  .  .  .  @  .  .  .  . |",
                          " 4   | .  .  .  O  .  .  .  .  . |", " 3   | .  .  @  .  .  .  .  .  . |",
                          " 2   | .  .  .  .  .  .  .  .  . |"})
    EXPECT_NE(board.find(std::string("\n") + row), std::string::npos) << row << "\n" << board;
  EXPECT_NE(board.find("White to play"), std::string::npos) << board;
  EXPECT_EQ(engine.send("name"), "= TestPlayer\n\n");
  // undo still answers with an empty success.
  EXPECT_EQ(engine.send("undo"), "= \n\n");
  EXPECT_NE(engine.send("showboard").find("\n 5   | .  .  .  .  .  .  .  .  . |"), std::string::npos);
}

TEST(GTPSession, WithoutUndoModeUndoIsUnknown)
{
  EngineOptions options;
  options.undoMode = 0;
  testing_gtp::WorkDir dir;
  EngineProcess engine(options, dir);
  runSession(engine, {
                         {"known_command undo", "= false\n\n"},
                         {"undo", "? unknown command\n\n"},
                     });
  EXPECT_EQ(engine.send("list_commands").find("\nundo\n"), std::string::npos);
}

TEST(GTPSession, PlayGenmoveUndoAndColours)
{
  testing_gtp::WorkDir dir;
  EngineProcess engine(EngineOptions(), dir);
  runSession(engine, {
                         {"boardsize 9", "= \n\n"},
                         {"clear_board", "= \n\n"},
                         {"undo", "? cannot undo\n\n"},
                         {"play b D4", "= \n\n"},
                         {"play w D4", "? illegal move\n\n"},  // occupied
                         {"play White e5", "= \n\n"},          // colour and vertex in any case
                         {"play B Z99", "? illegal move\n\n"}, // off the board
                         {"play b I5", "? illegal move\n\n"},  // I is no column
                         {"play b J10", "? illegal move\n\n"},
                         {"play b passed", "? illegal move\n\n"},
                         {"play red E4", "? syntax error\n\n"},
                         {"play b", "? syntax error\n\n"},
                         {"play", "? syntax error\n\n"},
                         {"genmove", "? syntax error\n\n"},
                         {"genmove purple", "? syntax error\n\n"},
                         // White out of turn: black passes first, then white plays.
                         {"genmove w", "= J1\n\n"},
                         {"undo", "= \n\n"},              // white's J1 with the inserted pass
                         {"genmove black", "= J1\n\n"},   // black was to move again
                         {"play w J1", "? illegal move\n\n"},
                         {"play w pass", "= \n\n"},
                         {"play b PASS", "= \n\n"},
                         {"reg_genmove w", "= H1\n\n"},   // asked, not played
                         {"play w H1", "= \n\n"},
                         {"is_atari_saving_move b D4", "? illegal move\n\n"},
                         {"final_status_list seki", "= \n\n"},
                         {"final_status_list", "? syntax error\n\n"},
                         {"final_status_list sideways", "? syntax error\n\n"},
                         {"undo", "= \n\n"},
                         {"undo", "= \n\n"},
                         {"undo", "= \n\n"},
                         {"undo", "= \n\n"},              // black's J1
                         {"undo", "= \n\n"},              // white's E5
                         {"undo", "= \n\n"},              // black's D4
                         {"undo", "? cannot undo\n\n"},
                         {"play b D4", "= \n\n"},
                     });
}

// A colour that moves twice gets the other colour's pass inserted before its move; an undo takes
// back the controller's move with that pass, so that as many undos as moves leave the board as it
// was, and with nothing of the controller's left the undo fails.
TEST(GTPSession, AnUndoTakesBackTheInsertedPassWithTheMove)
{
  const std::string blackToPlay = "Black to play", whiteToPlay = "White to play";
  struct Session {
    const char* name;
    bool resignAlways;
    std::vector<Exchange> exchanges;
    std::string sideToMove; // told by showboard at the end
  };
  const std::vector<Session> sessions = {
      {"two black moves",
       false,
       {{"boardsize 9", "= \n\n"},
        {"clear_board", "= \n\n"},
        {"play b E5", "= \n\n"},
        {"play b D4", "= \n\n"},
        {"undo", "= \n\n"},
        {"undo", "= \n\n"},
        {"play b E5", "= \n\n"}, // the board is empty again
        {"undo", "= \n\n"},
        {"undo", "? cannot undo\n\n"}},
       blackToPlay},
      {"white begins",
       false,
       {{"boardsize 9", "= \n\n"},
        {"clear_board", "= \n\n"},
        {"play w E5", "= \n\n"},
        {"undo", "= \n\n"},
        {"undo", "? cannot undo\n\n"}},
       blackToPlay},
      {"set-up stones of one colour",
       false,
       {{"clear_board", "= \n\n"},
        {"play b C3", "= \n\n"},
        {"play b G7", "= \n\n"},
        {"play b C7", "= \n\n"},
        {"play w E5", "= \n\n"},
        {"undo", "= \n\n"},
        {"play w C7", "? illegal move\n\n"}, // black's set-up is still there
        {"undo", "= \n\n"},
        {"undo", "= \n\n"},
        {"play w G7", "= \n\n"},             // ... less the stones taken back
        {"undo", "= \n\n"},
        {"undo", "= \n\n"},
        {"undo", "? cannot undo\n\n"}},
       blackToPlay},
      {"genmove of the colour that just moved",
       false,
       {{"clear_board", "= \n\n"},
        {"play b E5", "= \n\n"},
        {"genmove b", "= J1\n\n"},
        {"undo", "= \n\n"}}, // J1 and the white pass before it
       whiteToPlay},
      {"genmove of the colour that just moved, resigned",
       true,
       {{"clear_board", "= \n\n"},
        {"play b E5", "= \n\n"},
        {"genmove b", "= resign\n\n"},
        {"undo", "= \n\n"}, // E5, with the white pass that genmove left
        {"undo", "? cannot undo\n\n"}},
       blackToPlay},
      {"alternate moves",
       false,
       {{"clear_board", "= \n\n"},
        {"play b E5", "= \n\n"},
        {"play w D4", "= \n\n"},
        {"play b C3", "= \n\n"},
        {"undo", "= \n\n"},
        {"undo", "= \n\n"},
        {"undo", "= \n\n"},
        {"undo", "? cannot undo\n\n"}},
       blackToPlay},
      {"alternate moves with genmove",
       false,
       {{"clear_board", "= \n\n"},
        {"play b E5", "= \n\n"},
        {"genmove w", "= J1\n\n"},
        {"undo", "= \n\n"},
        {"genmove w", "= J1\n\n"},
        {"play b pass", "= \n\n"},
        {"undo", "= \n\n"},
        {"undo", "= \n\n"},
        {"undo", "= \n\n"},
        {"undo", "? cannot undo\n\n"}},
       blackToPlay},
  };
  for (const Session& session : sessions) {
    SCOPED_TRACE(session.name);
    EngineOptions options;
    options.resignAlways = session.resignAlways;
    testing_gtp::WorkDir dir;
    EngineProcess engine(options, dir);
    runSession(engine, session.exchanges);
    const std::string board = engine.send("showboard");
    EXPECT_NE(board.find(session.sideToMove), std::string::npos) << board;
  }
}

TEST(GTPSession, KoRetake)
{
  testing_gtp::WorkDir dir;
  EngineProcess engine(EngineOptions(), dir);
  // White E5 sits in black's mouth; black F5 takes it and white may not take back at once.
  runSession(engine, {
                         {"clear_board", "= \n\n"},
                         {"play b D5", "= \n\n"},
                         {"play w E5", "= \n\n"},
                         {"play b E6", "= \n\n"},
                         {"play w F6", "= \n\n"},
                         {"play b E4", "= \n\n"},
                         {"play w F4", "= \n\n"},
                         {"play b C9", "= \n\n"},
                         {"play w G5", "= \n\n"},
                         {"play b F5", "= \n\n"},
                         {"play w E5", "? illegal move\n\n"},
                         {"play w A9", "= \n\n"},
                         {"play b A1", "= \n\n"},
                         {"play w E5", "= \n\n"},
                         {"play b F5", "? illegal move\n\n"},
                     });
}

TEST(GTPSession, BoardSizeChangesMidSession)
{
  testing_gtp::WorkDir dir;
  EngineProcess engine(EngineOptions(), dir);
  runSession(engine, {
                         {"play b E5", "= \n\n"},
                         {"boardsize 19", "= \n\n"},
                         {"clear_board", "= \n\n"},
                         {"play b Q16", "= \n\n"},
                         {"play w T19", "= \n\n"},
                         {"play b T20", "? illegal move\n\n"},
                         {"genmove b", "= T1\n\n"},
                         {"undo", "= \n\n"},
                         {"boardsize 13", "= \n\n"},
                         {"undo", "? cannot undo\n\n"},
                         {"play b N13", "= \n\n"},
                         {"play w O13", "? illegal move\n\n"},
                         {"play w N14", "? illegal move\n\n"},
                         {"genmove w", "= N1\n\n"},
                         {"boardsize 25", "? unacceptable size\n\n"},
                         {"boardsize 2", "? unacceptable size\n\n"},
                         {"boardsize -3", "? unacceptable size\n\n"},
                         {"boardsize 9x", "? syntax error\n\n"},
                         {"boardsize", "? syntax error\n\n"},
                         {"play b N13", "? illegal move\n\n"}, // still the 13x13 game
                         {"play b N12", "= \n\n"},
                         {"boardsize 3", "= \n\n"},
                         {"genmove b", "= C1\n\n"},
                         {"boardsize 9", "= \n\n"},
                         {"genmove b", "= J1\n\n"},
                     });
  // Every size the engine can hold works; the vertex of the bottom right point follows the size.
  for (int size = 3; size <= 19; size++) {
    char letter = (char)('A' + size - 1 + (size >= 9 ? 1 : 0));
    runSession(engine, {{"boardsize " + std::to_string(size), "= \n\n"},
                        {"clear_board", "= \n\n"},
                        {"genmove b", std::string("= ") + letter + "1\n\n"}});
  }
}

TEST(GTPSession, TheFirstBoardHasTheConfiguredSize)
{
  EngineOptions options;
  options.boardSize = 13;
  testing_gtp::WorkDir dir;
  EngineProcess engine(options, dir);
  runSession(engine, {{"genmove b", "= N1\n\n"}, {"play w N13", "= \n\n"}});
}

TEST(GTPSession, FixedAndFreeHandicap)
{
  testing_gtp::WorkDir dir;
  EngineProcess engine(EngineOptions(), dir);
  runSession(engine, {
                         {"clear_board", "= \n\n"},
                         {"place_free_handicap 1", "? invalid handicap\n\n"},
                         {"place_free_handicap x", "? invalid handicap\n\n"},
                         {"place_free_handicap", "? syntax error\n\n"},
                         {"place_free_handicap 2", "= C5 G5\n\n"},
                         {"place_free_handicap 2", "? board not empty\n\n"},
                         {"set_free_handicap D4 F4", "? board not empty\n\n"},
                         {"undo", "? cannot undo\n\n"},       // the handicap is the base of the game
                         {"genmove w", "= J1\n\n"},
                         {"undo", "= \n\n"},
                         {"undo", "? cannot undo\n\n"},
                         {"clear_board", "= \n\n"},
                         {"place_free_handicap 25",
                          "= F7 G7 H7 B6 C6 D6 E6 G6 C5 E5 F5 G5 C4 D4 D3 E3 F3 G3 D2 G2\n\n"},
                         {"boardsize 19", "= \n\n"},
                         {"clear_board", "= \n\n"},
                         {"place_free_handicap 4", "= Q16 D4 Q4 D16\n\n"},
                         {"clear_board", "= \n\n"},
                         {"place_free_handicap 011", "= D16 D10 D4 Q16 Q10 Q4 K16 K4 K10\n\n"},
                         {"clear_board", "= \n\n"},
                         {"set_free_handicap D4", "? invalid coordinate\n\n"},
                         {"set_free_handicap D4 D4", "? invalid coordinate\n\n"},
                         {"set_free_handicap D4 Z4", "? invalid coordinate\n\n"},
                         {"set_free_handicap D4 pass", "? invalid coordinate\n\n"},
                         {"set_free_handicap", "? invalid coordinate\n\n"},
                         {"set_free_handicap  D4   Q16 ", "= \n\n"},
                         {"genmove w", "= T1\n\n"},
                         {"boardsize 11", "= \n\n"},
                         {"clear_board", "= \n\n"},
                         {"place_free_handicap 4", "? invalid handicap or handicap not supported in this size\n\n"},
                         {"boardsize 7", "= \n\n"},
                         {"clear_board", "= \n\n"},
                         {"place_free_handicap 0xd", "= C6 D6 E6 C5 E5 B4 D4 B3 C3 D3 E3\n\n"},
                     });
}

TEST(GTPSession, ClockFastEndAndColours)
{
  EngineOptions options;
  options.resignAlways = true; // a searched move resigns, so the reply shows whether a search ran
  options.allGameTimeMinutes = 10;
  testing_gtp::WorkDir dir;
  EngineProcess engine(options, dir);
  EXPECT_EQ(engine.send("genmove b"), "= resign\n\n");
  EXPECT_EQ(engine.send("time_left b 10 0"), "= \n\n");
  std::string fastMove = engine.send("genmove b");
  EXPECT_EQ(fastMove.substr(0, 2), "= ");
  EXPECT_NE(fastMove, "= resign\n\n");
  // A report for the other colour leaves black's clock alone.
  EXPECT_EQ(engine.send("time_left w 300 0"), "= \n\n");
  EXPECT_NE(engine.send("genmove b"), "= resign\n\n");
  EXPECT_EQ(engine.send("time_left B 300 0"), "= \n\n");
  EXPECT_EQ(engine.send("genmove b"), "= resign\n\n");
  // Byo-yomi time with no stones: no time limit, every move searched.
  EXPECT_EQ(engine.send("time_left b 5 0"), "= \n\n");
  EXPECT_EQ(engine.send("time_settings 0 10 0"), "= \n\n");
  EXPECT_EQ(engine.send("genmove b"), "= resign\n\n");
  // The main time counts in seconds: 15 seconds is the fast end.
  EXPECT_EQ(engine.send("time_settings 15 0 0"), "= \n\n");
  EXPECT_NE(engine.send("genmove b"), "= resign\n\n");
  EXPECT_EQ(engine.send("time_settings 600 0 0"), "= \n\n");
  EXPECT_EQ(engine.send("genmove b"), "= resign\n\n");
  runSession(engine, {
                         {"time_settings 10 0", "? syntax error\n\n"},
                         {"time_settings a b c", "? syntax error\n\n"},
                         {"time_left x 10 0", "? syntax error\n\n"},
                         {"time_left b ten 0", "? syntax error\n\n"},
                         {"time_left b", "? syntax error\n\n"},
                     });
}

TEST(GTPSession, EachMoveTakesItsTimeOffTheClock)
{
  // 20 seconds left: the first move is searched; it takes 1.2 wall seconds, so without any report
  // from the controller the second move is made in the fast end.
  EngineOptions options;
  options.resignAlways = true;
  options.allGameTimeMinutes = 1;
  options.timeShift = 40;
  options.thinkingMicroseconds = 1200 * 1000;
  testing_gtp::WorkDir dir;
  EngineProcess engine(options, dir);
  EXPECT_EQ(engine.send("genmove w"), "= resign\n\n");
  EXPECT_NE(engine.send("genmove w"), "= resign\n\n");
  // Black's clock was not touched.
  EXPECT_EQ(engine.send("genmove b"), "= resign\n\n");
}

TEST(GTPSession, PassCheckAfterTheOpponentPasses)
{
  // White owns the whole 5x5 board with a wall on column C; black only passes.
  EngineOptions options;
  options.playsAgainstHuman = 1;
  testing_gtp::WorkDir dir;
  EngineProcess engine(options, dir);
  std::vector<Exchange> session = {{"boardsize 5", "= \n\n"}, {"clear_board", "= \n\n"}};
  for (const char* v : {"C5", "C4", "C3", "C2", "C1"}) {
    session.push_back({"play b pass", "= \n\n"});
    session.push_back({std::string("play w ") + v, "= \n\n"});
  }
  session.push_back({"play b pass", "= \n\n"});
  session.push_back({"kgs-genmove_cleanup w", "= E1\n\n"}); // no pass check
  session.push_back({"undo", "= \n\n"});
  session.push_back({"genmove w", "= PASS\n\n"});
  session.push_back({"undo", "= \n\n"});
  session.push_back({"play w E1", "= \n\n"});
  session.push_back({"genmove b", "= D1\n\n"}); // the last move was no pass: no check
  runSession(engine, session);
}

TEST(GTPSession, APassTheEngineInsertsIsNoPassOfTheOpponent)
{
  const Testing::InScratchFolder scratch("gtp_engine"); // the engine's logs
  // A colour that moves twice makes the engine insert the other colour's pass; the pass check
  // looks only at passes the controller played. The test player answers the last legal point.
  EngineOptions options;
  options.playsAgainstHuman = 1;
  const std::vector<std::pair<std::string, std::vector<Exchange>>> sessions = {
      {"white starts",
       {{"boardsize 9", "= \n\n"}, {"clear_board", "= \n\n"}, {"genmove w", "= J1\n\n"}}},
      {"black moves twice",
       {{"boardsize 9", "= \n\n"}, {"clear_board", "= \n\n"}, {"play b E5", "= \n\n"}, {"genmove b", "= J1\n\n"}}},
      // White's wall on column C of a 5x5 board, set up without a word from black.
      {"a won position set up by one colour",
       {{"boardsize 5", "= \n\n"},
        {"clear_board", "= \n\n"},
        {"play w C5", "= \n\n"},
        {"play w C4", "= \n\n"},
        {"play w C3", "= \n\n"},
        {"play w C2", "= \n\n"},
        {"play w C1", "= \n\n"},
        {"genmove w", "= E1\n\n"},
        // Taken back with the inserted pass, which the next genmove inserts again.
        {"undo", "= \n\n"},
        {"genmove w", "= E1\n\n"},
        {"undo", "= \n\n"},
        // Black's own pass ends the game.
        {"play b pass", "= \n\n"},
        {"genmove w", "= PASS\n\n"}}},
  };
  for (const auto& [name, session] : sessions) {
    SCOPED_TRACE(name);
    testing_gtp::WorkDir dir;
    EngineProcess engine(options, dir);
    runSession(engine, session);
  }
}

TEST(GTPSession, PonderingFollowsTheEnginesOwnSearchedMove)
{
  // The test player's searches take no CPU time, so every pondering chunk is short and pondering
  // rests after it until the next command. The test waits for each chunk it expects through the
  // player's call notices; "name" then reports the count, so no chunk may have run meanwhile.
  EngineOptions options;
  options.thinkOverOtherTime = true;
  options.nameShowsCalls = true;
  options.allGameTimeMinutes = 10;
  testing_gtp::WorkDir dir;
  EngineProcess engine(options, dir);
  EXPECT_EQ(engine.send("name"), "= calls=0\n\n"); // nothing searched yet, nothing pondered
  EXPECT_EQ(engine.send("genmove b"), "= J1\n\n");
  EXPECT_EQ(engine.waitForCalls(2), 2) << "one chunk after the searched move";
  EXPECT_EQ(engine.send("name"), "= calls=2\n\n") << "then pondering rests";
  EXPECT_EQ(engine.waitForCalls(3), 3) << "the command woke it for one more chunk";
  // After the opponent's move nothing is pondered, whatever the command.
  EXPECT_EQ(engine.send("play w A1"), "= \n\n");
  EXPECT_EQ(engine.send("name"), "= calls=3\n\n");
  EXPECT_EQ(engine.send("name"), "= calls=3\n\n");
  EXPECT_EQ(engine.send("genmove b"), "= H1\n\n");
  EXPECT_EQ(engine.waitForCalls(5), 5);
  // With 30 seconds left (not more) pondering stays off.
  EXPECT_EQ(engine.send("time_left b 30 0"), "= \n\n");
  EXPECT_EQ(engine.send("name"), "= calls=5\n\n");
  EXPECT_EQ(engine.send("name"), "= calls=5\n\n");
  EXPECT_EQ(engine.send("quit"), "= \n\n");
  EXPECT_EQ(engine.finish(), 0);
  EXPECT_EQ(engine.waitForCalls(5), 5) << "no chunk after the last search";
}

TEST(GTPSession, OpeningGenerationStoresCollectedMoves)
{
  testing_gtp::WorkDir dir;
  EngineProcess engine(EngineOptions(), dir);
  runSession(engine, {
                         {"mode 1", "= \n\n"},
                         {"genmove b", "= \n\n"}, // nothing generated in modes 1 and 2
                         {"play b pass", "= \n\n"},
                         {"play b C3", "= \n\n"},
                         {"play b D4", "= \n\n"},
                         {"play b Z9", "? illegal move\n\n"},
                         {"play b pass", "= \n\n"},
                         {"mode 0", "= \n\n"},
                         {"play b C3", "= \n\n"}, // the collected moves were not played
                         {"play w pass", "= \n\n"},
                         {"play b pass", "= \n\n"},
                         {"undo", "= \n\n"},
                         {"undo", "= \n\n"},
                         {"undo", "= \n\n"},
                         {"undo", "? cannot undo\n\n"},
                     });
  testing_gtp::useSize(9);
  Database3 book(9, false);
  ASSERT_TRUE(book.loadFromFile(dir + "/openingZ", false));
  Goban empty(9, 9);
  for (const char* v : {"C3", "D4"}) {
    double wins = 0, losses = 0;
    book.getValuesOfMove(empty, GobanLocation::changeToLocation(v), wins, losses);
    EXPECT_EQ(wins, 100) << v;
    EXPECT_EQ(losses, 0) << v;
  }
}

// Lines that must each get exactly one reply (or none, for blank and comment lines) and leave the
// engine working: after each, a numbered protocol_version must be the next reply.
TEST(GTPSession, BadInputIsAnsweredOnceAndSurvived)
{
  testing_gtp::WorkDir dir;
  EngineProcess engine(EngineOptions(), dir);
  const std::string longWord(100 * 1024, 'x');
  struct BadLine {
    std::string bytes;
    std::string reply; // "" when the line gets no reply
  };
  const std::vector<BadLine> table = {
      {"", ""},
      {"   \t  ", ""},
      {"# only a comment", ""},
      {"\r", ""},
      {std::string("\x01\x02\xff\xfe\x80 \x7f", 8), "? unknown command\n\n"},
      {std::string("pl\0ay b D4\r", 11), "= \n\n"}, // control bytes are dropped
      {longWord, "? unknown command\n\n"},
      {"play b " + longWord, "? illegal move\n\n"},
      {"play b D4 " + longWord, "? illegal move\n\n"},
      {"genmove", "? syntax error\n\n"},
      {"komi", "? syntax error\n\n"},
      {"komi seven", "? syntax error\n\n"},
      {"komi nan", "? syntax error\n\n"},
      {"known_command", "? syntax error\n\n"},
      {"time_left", "? syntax error\n\n"},
      {"set_random_mode", "? syntax error\n\n"},
      {"set_random_mode abc", "? syntax error\n\n"},
      {"set_random_mode 987654322",
       "? playout policy not available: only the comparison of two move filters fills its filter\n\n"},
      {"show_sequence", "? syntax error\n\n"},
      {"mode", "? syntax error\n\n"},
      {"set_database_name", "? syntax error\n\n"},
      {"set_database_name ../book", "? invalid database name\n\n"},
      {"set_database_name /tmp/book", "? invalid database name\n\n"},
      {"is_still_eating_move b", "? syntax error\n\n"},
      {"is_still_eating_move x A1", "? syntax error\n\n"},
      {"play Black I5", "? illegal move\n\n"},
      {"play w Z99", "? illegal move\n\n"},
      {"play w A0", "? illegal move\n\n"},
      {"play w A-1", "? illegal move\n\n"},
      {"play w %s%n%s", "? illegal move\n\n"},
      {"%s%n%x", "? unknown command\n\n"},
      {"playx b D4", "? unknown command\n\n"},
      {"play b D4 extra words", "? illegal move\n\n"}, // D4 is taken; the extra words are ignored
      {"123", "?123 unknown command\n\n"},
      {"1234567890123 protocol_version", "? unknown command\n\n"},
      {"VT-getChildren Root", "? \n\n"},
  };
  for (const BadLine& line : table) {
    engine.write(line.bytes + "\n99 protocol_version\n");
    if (!line.reply.empty()) {
      EXPECT_EQ(engine.readReply(), line.reply) << "line: " << line.bytes.substr(0, 40);
    }
    EXPECT_EQ(engine.readReply(), "=99 2\n\n") << "line: " << line.bytes.substr(0, 40);
  }
  // The game is the one that the good lines made: D4 is black's.
  EXPECT_EQ(engine.send("play w D4"), "? illegal move\n\n");
  // End of input without quit: the engine ends cleanly, the last unterminated line answered.
  engine.write("protocol_version");
  std::string rest;
  EXPECT_EQ(engine.finish(&rest), 0);
  EXPECT_EQ(rest, "= 2\n\n");
}

TEST(GTPSession, ResignedGamesAreSavedAsSgf)
{
  EngineOptions options;
  options.recordGames = true;
  options.resignAlways = true;
  testing_gtp::WorkDir dir;
  {
    EngineProcess engine(options, dir);
    runSession(engine, {
                           {"komi 6.5", "= \n\n"},
                           {"clear_board", "= \n\n"},
                           {"play b E5", "= \n\n"},
                           {"play w pass", "= \n\n"},
                           {"play b C3", "= \n\n"},
                           {"genmove w", "= resign\n\n"},
                           {"clear_board", "= \n\n"}, // saves the finished game
                           {"play b E5", "= \n\n"},
                           {"clear_board", "= \n\n"}, // a game the engine did not resign is dropped
                           {"play b D4", "= \n\n"},
                           {"genmove w", "= resign\n\n"},
                           {"quit", "= \n\n"},         // the engine saves the last game as it ends
                       });
    EXPECT_EQ(engine.finish(), 0);
  }
  std::vector<std::string> records;
  DIR* directory = opendir(dir.path.c_str());
  ASSERT_NE(directory, nullptr);
  while (struct dirent* entry = readdir(directory)) {
    std::string name = entry->d_name;
    if (name.rfind("GTPGame_", 0) == 0)
      records.push_back(name);
  }
  closedir(directory);
  // Both games are kept even when they end within the same second.
  ASSERT_EQ(records.size(), 2u);
  std::sort(records.begin(), records.end());
  testing_gtp::useSize(9);
  std::vector<GoGame*> games;
  for (const std::string& name : records)
    games.push_back(new GoGame((dir + "/" + name).c_str()));
  if (games[0]->size() != 3)
    std::swap(games[0], games[1]);
  GoGame& first = *games[0];
  ASSERT_TRUE(first.isValid());
  ASSERT_EQ(first.size(), 3);
  EXPECT_EQ(first.move(0), GobanLocation::changeToLocation("E5"));
  EXPECT_EQ(first.move(1), PASSMOVE);
  EXPECT_EQ(first.move(2), GobanLocation::changeToLocation("C3"));
  EXPECT_DOUBLE_EQ(first.getKomi(), 6.5);
  EXPECT_EQ(first.resultText(), "B+R");
  ASSERT_EQ(games[1]->size(), 1);
  EXPECT_EQ(games[1]->move(0), GobanLocation::changeToLocation("D4"));
  for (GoGame* game : games)
    delete game;
  EXPECT_EQ(records[0].substr(0, 8), "GTPGame_");
  EXPECT_EQ(records[0].size(), std::string("GTPGame_Mon_Dec__7_09:05:03_2026_.sgf").size());
}

TEST(GTPSession, AGameWithoutClearBoardIsSavedUnderADate)
{
  EngineOptions options;
  options.recordGames = true;
  options.resignAlways = true;
  testing_gtp::WorkDir dir;
  {
    EngineProcess engine(options, dir);
    runSession(engine, {
                           {"play b E5", "= \n\n"},
                           {"genmove w", "= resign\n\n"},
                           {"quit", "= \n\n"},
                       });
    EXPECT_EQ(engine.finish(), 0);
  }
  std::vector<std::string> records;
  DIR* directory = opendir(dir.path.c_str());
  ASSERT_NE(directory, nullptr);
  while (struct dirent* entry = readdir(directory)) {
    std::string name = entry->d_name;
    if (name.rfind("GTPGame_", 0) == 0)
      records.push_back(name);
  }
  closedir(directory);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].size(), std::string("GTPGame_Mon_Dec__7_09:05:03_2026_.sgf").size()) << records[0];
}

} // namespace
} // namespace Zelk
