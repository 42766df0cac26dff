// The game record: its SGF text, reading it back, and the moves that rebuild a position.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "players/gogame_zk.h"
#include "gtpsession.h"

namespace Zelk {
namespace {

using testing_gtp::useSize;
using testing_gtp::readFile;

// Turns a vertex such as "E5" into a Location; each test sets the board size with useSize before
// it converts any vertex.
Location at(const char* vertex) { return GobanLocation::changeToLocation(vertex); }

// Writes the text to a new file and returns its path, so a record can be read back through the
// file constructor.
std::string writeFile(const std::string& text)
{
  // Static, so the folder outlives every record written during the run; the counter gives each
  // record its own name, so no file is overwritten.
  static testing_gtp::WorkDir dir;
  static int count = 0;
  std::string path = dir + "/record" + std::to_string(count++) + ".sgf";
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before the path is returned.
  std::ofstream(path) << text;
  return path;
}

TEST(GoGame, WritesSgf)
{
  useSize(9);
  GoGame empty(9);
  // A game with no komi set writes KM[0], and an empty name gives GN[].
  EXPECT_EQ(empty.toSGF(""), "(;FF[4]GM[1]SZ[9]KM[0]GN[])\n");

  GoGame game(9);
  game.setKomi(7.5);
  game.addMove(at("E5"));
  game.addMove(PASSMOVE);
  game.addMove(at("D6"));
  // In the name, "]" and "\" are escaped with a backslash. Points count from the top left: E5 on
  // 9x9 is column e and row 9-5+1=5, so "ee"; D6 is "dd". A pass is written as W[].
  EXPECT_EQ(game.toSGF("a]b\\c"), "(;FF[4]GM[1]SZ[9]KM[7.5]GN[a\\]b\\\\c];B[ee];W[];B[dd])\n");
  // The colour given to setResigned is the loser: white resigning gives "B+R".
  game.setResigned(WHITE);
  EXPECT_EQ(game.resultText(), "B+R");
  game.setResigned(BLACK);
  EXPECT_EQ(game.resultText(), "W+R");
  // The resignation is cleared with EMPTY so that the score decides the text; a negative score is
  // a win for white.
  game.setResigned(EMPTY);
  game.setResult(-3.5);
  EXPECT_EQ(game.resultText(), "W+3.5");
  game.setResult(0);
  EXPECT_EQ(game.resultText(), "0");

  GoGame handicap(9);
  handicap.setKomi(0.5);
  handicap.setHandicap({at("C5"), at("G5")});
  handicap.addMove(at("E5"));
  handicap.setResigned(BLACK);
  // Handicap stones go into HA and AB, with C5 as "ce" and G5 as "ge". White makes the first move,
  // and RE appears once a result is set.
  EXPECT_EQ(handicap.toSGF(""), "(;FF[4]GM[1]SZ[9]KM[0.5]HA[2]AB[ce][ge]GN[]RE[W+R];W[ee])\n");
}

TEST(GoGame, RoundTripKeepsMovesKomiAndResult)
{
  useSize(9);
  GoGame game(9);
  game.setKomi(6.5);
  for (const char* v : {"E5", "pass", "D6", "C3", "pass", "J9"})
    game.addMove(std::string(v) == "pass" ? PASSMOVE : at(v));
  game.setResigned(BLACK);
  testing_gtp::WorkDir dir;
  // saveSGF adds the ".sgf" suffix itself, so the record is read back from "game.sgf".
  ASSERT_TRUE(game.saveSGF(dir + "/game", "test"));
  GoGame read((dir + "/game.sgf").c_str());
  ASSERT_TRUE(read.isValid());
  EXPECT_EQ(read.getBoardSize(), 9);
  ASSERT_EQ(read.size(), game.size());
  for (int i = 0; i < game.size(); i++)
    EXPECT_EQ(read.move(i), game.move(i)) << i;
  EXPECT_DOUBLE_EQ(read.getKomi(), 6.5);
  EXPECT_EQ(read.resultText(), "W+R");
  // Written again under the same name, the read game matches the saved file byte for byte.
  EXPECT_EQ(read.toSGF("test"), readFile(dir + "/game.sgf"));

  GoGame scored(9);
  scored.addMove(at("A1"));
  scored.setResult(12.5);
  GoGame scoredRead(writeFile(scored.toSGF("")).c_str());
  // A positive score reads back as a win for black.
  EXPECT_EQ(scoredRead.resultText(), "B+12.5");
  // A record without RE has no known result and an empty result text.
  GoGame unknown(writeFile("(;SZ[9];B[aa])").c_str());
  EXPECT_EQ(unknown.resultText(), "");
  EXPECT_FALSE(unknown.isResultKnown());

  useSize(9);
  GoGame handicap(9);
  handicap.setHandicap({at("C5"), at("G5")});
  handicap.addMove(at("E5"));
  handicap.addMove(at("D4"));
  GoGame handicapRead(writeFile(handicap.toSGF("")).c_str());
  EXPECT_EQ(handicapRead.getHandicap(), handicap.getHandicap());
  ASSERT_EQ(handicapRead.size(), 2);
  // After handicap stones white moves first, so move 0 is white's E5 and black's D4 follows; white
  // is to play at the end.
  EXPECT_EQ(handicapRead.colorOfMove(0), WHITE);
  Goban end = handicapRead.gobanAtMove(2);
  EXPECT_EQ(end.getStateAt(at("C5")), BLACK);
  EXPECT_EQ(end.getStateAt(at("E5")), WHITE);
  EXPECT_EQ(end.getStateAt(at("D4")), BLACK);
  EXPECT_FALSE(end.isBlacksTurn());
}

TEST(GoGame, ReadsSizesAndOddProperties)
{
  struct Case {
    std::string text;
    bool valid;
    int size;
    std::vector<const char*> moves; // on the read size; "" is a pass
  };
  // Each case gives the text, whether it is valid, the size read, and the moves kept. A missing SZ
  // means 19, and "tt" or an off-board point becomes a pass. An unknown property is skipped, and
  // an unescaped "]" in a comment makes the record invalid. Only the main line is read. A move out
  // of turn gets a pass, while an illegal move or a junk point ends the moves.
  const std::vector<Case> cases = {
      {"(;FF[4]SZ[13];B[aa];W[mm])", true, 13, {"A13", "N1"}},
      {"(;SZ[7];B[dd])", true, 7, {"D4"}},
      {"(;GM[1];B[aa])", true, 19, {"A19"}},
      {"(;SZ[19];B[pd];W[tt];B[dp])", true, 19, {"Q16", "", "D4"}},
      {"(;SZ[9];BR[3d]B[ee];W[])", true, 9, {"E5", ""}},
      {"(;SZ[9]C[a comment with ] inside?];B[ee])", false, 19, {}},
      {"(;SZ[9]C[escaped \\] bracket];B[ee])", true, 9, {"E5"}},
      {"(;SZ[9];B[ee](;W[dd])(;W[ff]))", true, 9, {"E5", "D6"}},
      {"(;SZ[9];B[ee];B[dd])", true, 9, {"E5", "", "D6"}},  // a move out of turn gets a pass
      {"(;SZ[9];B[ee];W[ee];B[dd])", true, 9, {"E5"}},       // stops at the illegal move
      {"(;SZ[9];B[zz])", true, 9, {""}},                    // off the board: a pass
      {"(;SZ[9];B[e5])", true, 9, {}},                      // junk point: the record stops
      {"(;SZ[25];B[aa])", false, 19, {}},
      {"(;SZ[1];B[aa])", false, 19, {}},
      {"(;SZ[nine];B[aa])", false, 19, {}},
      {"no game here", false, 19, {}},
      {"(;SZ[9];B[ee", true, 9, {}},
      {"", false, 19, {}},
  };
  for (const Case& c : cases) {
    // An invalid record keeps size 19, so the size is reset before each case.
    useSize(19);
    GoGame game(writeFile(c.text).c_str());
    EXPECT_EQ(game.isValid(), c.valid) << c.text;
    EXPECT_EQ(game.getBoardSize(), c.size) << c.text;
    ASSERT_EQ(game.size(), (int)c.moves.size()) << c.text;
    for (int i = 0; i < game.size(); i++) {
      // An empty vertex in a case stands for a pass.
      Location expected = std::string(c.moves[i]).empty() ? PASSMOVE : at(c.moves[i]);
      EXPECT_EQ(game.move(i), expected) << c.text << " move " << i;
    }
  }
  useSize(9);
  // A file that cannot be opened gives an invalid game with no moves.
  GoGame missing("/nonexistent/zelk/record.sgf");
  EXPECT_FALSE(missing.isValid());
  EXPECT_EQ(missing.size(), 0);
}

// A record is whole only when its text is: a cut or junk keeps the moves before it and says where.
TEST(GoGame, SaysWhereARecordIsCutShort)
{
  struct Case {
    std::string text;
    int moves;       // kept
    const char* why; // whyNotWhole(), "" for a whole record
  };
  // A ")" inside a property value does not end the game, and a later game of a collection is
  // ignored even when it is cut. Each reason names the line of the fault and keeps the moves
  // before it; a fault before the first move says the text is no game record.
  const std::vector<Case> cases = {
      {"(;SZ[9];B[ee];W[dd])", 2, ""},
      {"(;SZ[9];B[ee](;W[dd])(;W[ff]))\n", 2, ""},
      {"(;SZ[9];B[ee];W[dd])\n(;SZ[9];B[c", 2, ""}, // a later game of a collection is not read
      {"(;SZ[9]C[a ) in a comment];B[ee])", 1, ""},
      {"(;SZ[9];B[ee];W[dd];B[f", 2, "line 1: cut short inside a node"},
      {"(;SZ[9];B[ee];W[dd]", 2, "line 1: cut short before the game's closing parenthesis"},
      {"(;SZ[9];B[ee]\n(;W[dd])(;W[f", 2, "line 2: cut short before the game's closing parenthesis"},
      {"(;SZ[9];B[ee];W[dd]%)", 1, "line 1: unexpected character '%'"},
      {"(;SZ[9]\nC[cut", 0, "is not a game record (line 2: cut short inside a node)"},
      {"(", 0, "is not a game record (line 1: cut short before the root node)"},
      {"(;SZ[9];B[ee]\n;W[ee];B[dd])", 1, "line 2: stops at an illegal move W[ee]"},
      {"(;SZ[9];B[ee];W[e5])", 1, "line 1: stops at a move with a bad point W[e5]"},
      {"(;SZ[9];B[aa]\n;AW[ab][ba];W[cc])", 1, "line 2: stops at a set-up that leaves stones without a liberty"},
      {"(;SZ[9];B[aa];AW[zz:a5])", 1, "line 1: stops at a set-up point that is no point of the board"},
  };
  for (const Case& c : cases) {
    useSize(9);
    std::string why = "unset";
    // The second argument receives the same reason that whyNotWhole reports later, and is set even
    // for a whole record.
    GoGame game(writeFile(c.text).c_str(), why);
    EXPECT_EQ(why, c.why) << c.text;
    EXPECT_EQ(game.whyNotWhole(), c.why) << c.text;
    EXPECT_EQ(game.isWhole(), std::string(c.why).empty()) << c.text;
    EXPECT_EQ(game.size(), c.moves) << c.text;
  }
  std::string why;
  GoGame missing("/nonexistent/zelk/record.sgf", why);
  // A file that cannot be opened gives this reason.
  EXPECT_EQ(why, "cannot be opened");
  EXPECT_FALSE(missing.isWhole());
}

// Records as other programs and older servers write them: set-up, variations, odd properties.
TEST(GoGame, ReadsRealWorldRecords)
{
  struct Case {
    const char* what;
    std::string text;
    int size;
    std::vector<const char*> black, white; // set-up stones
    StoneColor first;                      // colour of the first move
    std::vector<const char*> moves;        // "" is a pass
  };
  // Compressed lists expand to rectangles: "aa:bb" gives A9, B9, A8 and B8, and "gg:gh" gives G3
  // and G2. HA without AB places the standard points. The first mover comes from PL, from a move
  // in the root, or from the handicap.
  const std::vector<Case> cases = {
      {"main line through variations", "(;SZ[9];B[ee](;W[dd];B[cc](;W[gg])(;W[hh]))(;W[ff]))", 9, {}, {},
       BLACK, {"E5", "D6", "C7", "G3"}},
      {"unknown, long-named and FF[3] properties", "(;FF[3]GaMe[1]SiZe[9]APPLICATION[x:1]MULTIGOGM[1]\n"
       "AddBlack[cc]\n;Black[ee]Comment[hi];W[dd]TimeLeft[3][4]LB[dd:A][ee:B];B[ff])", 9, {"C7"}, {}, BLACK,
       {"E5", "D6", "F4"}},
      {"HA with AB", "(;GM[1]SZ[19]HA[2]AB[pd][dp];W[pp];B[dd])", 19, {"Q16", "D4"}, {}, WHITE, {"Q4", "D16"}},
      {"HA without AB: the standard points", "(;SZ[19]HA[2];W[pp])", 19, {"D4", "Q16"}, {}, WHITE, {"Q4"}},
      {"AW and AB with a compressed list", "(;SZ[9]AB[aa:bb]AW[ee][gg:gh];B[cc])", 9,
       {"A9", "B9", "A8", "B8"}, {"E5", "G3", "G2"}, BLACK, {"C7"}},
      {"PL decides who starts", "(;SZ[9]AB[cc]PL[B];B[dd])", 9, {"C7"}, {}, BLACK, {"D6"}},
      {"moves in the root node", "(;SZ[9]B[ee];W[dd])", 9, {}, {}, BLACK, {"E5", "D6"}},
      {"W in the root starts with white", "(;SZ[9]W[ee];B[dd])", 9, {}, {}, WHITE, {"E5", "D6"}},
      {"passes as tt and []", "(;SZ[19];B[pd];W[tt];B[];W[dd])", 19, {}, {}, BLACK, {"Q16", "", "", "D16"}},
      {"the first game of a collection", "(;SZ[9];B[ee];W[dd])\n(;SZ[13];B[aa])", 9, {}, {}, BLACK, {"E5", "D6"}},
      {"a 13x13 record", "(;SZ[13];B[jd];W[dj])", 13, {}, {}, BLACK, {"K10", "D4"}},
  };
  for (const Case& c : cases) {
    useSize(19);
    GoGame game(writeFile(c.text).c_str());
    ASSERT_TRUE(game.isValid()) << c.what;
    ASSERT_EQ(game.getBoardSize(), c.size) << c.what;
    std::vector<Location> black, white;
    for (const char* v : c.black)
      black.push_back(at(v));
    for (const char* v : c.white)
      white.push_back(at(v));
    // getHandicap returns the black set-up stones and getWhiteSetup the white ones, in the order
    // the record gives them.
    EXPECT_EQ(game.getHandicap(), black) << c.what;
    EXPECT_EQ(game.getWhiteSetup(), white) << c.what;
    EXPECT_EQ(game.colorOfMove(0), c.first) << c.what;
    ASSERT_EQ(game.size(), (int)c.moves.size()) << c.what;
    for (int i = 0; i < game.size(); i++) {
      Location expected = std::string(c.moves[i]).empty() ? PASSMOVE : at(c.moves[i]);
      EXPECT_EQ(game.move(i), expected) << c.what << " move " << i;
    }
    // The set-up position: its stones, no last move, the first mover to play.
    Goban start = game.gobanAtMove(0);
    for (Location stone : black)
      EXPECT_EQ(start.getStateAt(stone), BLACK) << c.what;
    for (Location stone : white)
      EXPECT_EQ(start.getStateAt(stone), WHITE) << c.what;
    EXPECT_EQ(start.lastPlayedMove, 0) << c.what;
    EXPECT_EQ(start.isBlacksTurn(), c.first == BLACK) << c.what;
  }

  // Set-up that is junk or cannot stand on the board.
  for (const char* text : {"(;SZ[9]AB[ee:zz];B[aa])", "(;SZ[9]AB[e5];B[aa])", "(;SZ[9]AB[ab][ba]AW[aa];B[cc])"}) {
    useSize(19);
    GoGame game(writeFile(text).c_str());
    // In the third text, black stones on "ab" and "ba" leave white's "aa" without a liberty. Such
    // a set-up makes the record invalid, and no moves are kept.
    EXPECT_FALSE(game.isValid()) << text;
    EXPECT_EQ(game.size(), 0) << text;
  }

  // A record written with white set-up stones reads back the same.
  useSize(9);
  GoGame setup(writeFile("(;SZ[9]AB[cc]AW[gg];W[ee])").c_str());
  // The white set-up is written out and read back; white still moves first because the record's
  // first move is white's.
  GoGame again(writeFile(setup.toSGF("")).c_str());
  EXPECT_EQ(again.getHandicap(), setup.getHandicap());
  EXPECT_EQ(again.getWhiteSetup(), setup.getWhiteSetup());
  EXPECT_EQ(again.colorOfMove(0), WHITE);
}

TEST(GoGame, MovesThatRebuildAPosition)
{
  useSize(9);
  Goban position(9, 9);
  for (const char* v : {"C3", "E5", "D4"})
    position.playMoveOnGoban(at(v));
  // The game is built from a position: the three stones C3 (black), E5 (white) and D4 (black)
  // become moves, with two passes before each later stone. This places E5 at move 3 for white and
  // D4 at move 6 for black.
  GoGame game(position);
  std::vector<Location> expected = {at("C3"), PASSMOVE, PASSMOVE, at("E5"), PASSMOVE, PASSMOVE, at("D4")};
  ASSERT_EQ(game.size(), (int)expected.size());
  for (int i = 0; i < game.size(); i++)
    EXPECT_EQ(game.move(i), expected[i]) << i;
  Goban rebuilt = game.gobanAtMove(game.size());
  // The key without ko compares only the stones, so the rebuilt board must hold the same stones as
  // the original.
  EXPECT_EQ(rebuilt.getGobanKeyWithoutKo(), position.getGobanKeyWithoutKo());
  EXPECT_EQ(rebuilt.isBlacksTurn(), position.isBlacksTurn());
  EXPECT_EQ(rebuilt.lastPlayedMove, at("D4"));

  testing_gtp::WorkDir dir;
  // A position saved by Goban::saveSGF reads back as the same moves and stones.
  ASSERT_TRUE(position.saveSGF(dir + "/position", "p"));
  GoGame read((dir + "/position.sgf").c_str());
  ASSERT_EQ(read.size(), game.size());
  EXPECT_EQ(read.gobanAtMove(read.size()).getGobanKeyWithoutKo(), position.getGobanKeyWithoutKo());
}

TEST(GoGame, ReplayStopsAtTheEnd)
{
  useSize(9);
  GoGame game(9);
  game.addMove(at("E5"));
  game.addMove(at("D4"));
  // Each nextGoban call steps the replay one move further; the third call is past the last move
  // and returns the final position.
  EXPECT_EQ(game.nextGoban().getStateAt(at("E5")), BLACK);
  EXPECT_EQ(game.nextGoban().getStateAt(at("D4")), WHITE);
  Goban end = game.nextGoban();
  EXPECT_TRUE(end.isBlacksTurn());
  // gobanAtMove(1) holds only the first move, so D4 is still empty there.
  EXPECT_EQ(game.gobanAtMove(1).getStateAt(at("D4")), EMPTY);
  game.removeLastMove();
  game.removeLastMove();
  // The third removal finds no move left, and the size stays at 0.
  game.removeLastMove();
  EXPECT_EQ(game.size(), 0);
}

// AE clears points of the root's set-up; a set-up node after the root changes the board where it
// stands (here: G3 made black and E5 emptied after two moves, so that white may play E5 again).
TEST(GoGame, SetUpNodesAreAppliedWhereTheyStand)
{
  useSize(9);
  // AE[cc] clears C7 from the root's set-up, so only D6 counts as handicap.
  const std::string text = "(;SZ[9]AB[cc][dd]AE[cc];B[ee];W[ff];AB[gg]AE[ee];W[ee])";
  std::string why = "unset";
  GoGame game(writeFile(text).c_str(), why);
  EXPECT_EQ(why, "");
  EXPECT_EQ(game.getHandicap(), std::vector<Location>{at("D6")});
  // After white's F4 the set-up node is applied; white's E5 then comes on black's turn, so a pass
  // is inserted first.
  const std::vector<Location> moves = {at("E5"), at("F4"), PASSMOVE, at("E5")}; // a pass for the turn
  ASSERT_EQ(game.size(), (int)moves.size());
  for (int i = 0; i < game.size(); i++)
    EXPECT_EQ(game.move(i), moves[i]) << i;
  const auto expectEnd = [](const Goban& end) {
    EXPECT_EQ(end.getStateAt(at("C7")), EMPTY);
    EXPECT_EQ(end.getStateAt(at("D6")), BLACK);
    EXPECT_EQ(end.getStateAt(at("G3")), BLACK);
    EXPECT_EQ(end.getStateAt(at("F4")), WHITE);
    EXPECT_EQ(end.getStateAt(at("E5")), WHITE);
  };
  expectEnd(game.gobanAtMove(4));
  // Move 2 is before the set-up node, so G3 is still empty there.
  EXPECT_EQ(game.gobanAtMove(2).getStateAt(at("G3")), EMPTY) << "not before its place";

  // Written and read back, the record keeps its set-up node.
  GoGame again(writeFile(game.toSGF("")).c_str(), why);
  EXPECT_EQ(why, "");
  ASSERT_EQ(again.size(), (int)moves.size());
  expectEnd(again.gobanAtMove(4));
}

} // namespace
} // namespace Zelk
