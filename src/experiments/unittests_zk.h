// UnitTests: test modes that play random games and check the board's incremental structures
// against the board itself, the playout speed test "speed1", and the step-by-step random games.
// Static operations, run on the main thread by the experiment dispatcher; each owns its boards.
// Options are read from the expanded words; progress and diagnoses go through GoTools::print;
// the watched tests wait for a key (ExperimentModes::waitForKey) where a person would look.
#pragma once

namespace Zelk {

class UnitTests
{
public:
  // ================= Location lists, keys, symmetries =================
  // 100,000 random 9x9 games (policy 9, at most 150 moves or two passes in all) from an empty board;
  // after every move the legal points must be in a candidate list and the free points empty.
  // Traces game 3697 step by step. true.
  static bool testLocationLists();
  // The same from a copy of one 9x9 board on which 60 moves of policy 1 were played. true.
  static bool testLocationLists2();
  // The same from a board rebuilt from that 60-move board's key. true.
  static bool testLocationLists3();
  // 1,000,000 games on empty boards of the current geometry with policy randomMode (default 7);
  // the eye points must be empty and out of the free list. true.
  static bool testLocationLists4(int argc, char** argv);
  // 10,000 games of 150 policy-7 draws; the board rebuilt from the key after every move must
  // equal the game board. true.
  static bool testGobanKey();
  // 1,000 games of 50 policy-1 moves shown with the key words and the board rebuilt from them. true.
  static bool testCfg2();
  // Endless 9x9 games; every move must stay legal on the boards rebuilt from the rotated and
  // mirrored keys (an assertion otherwise). Does not return.
  static bool testRotationsAndSymetries(int argc, char** argv);

  // ================= Zones and bitmaps (need the common-fate graph) =================
  // 100 games on gobanSize boards, each restricted to the zone around its 30th move and played out
  // 2,000 times. true.
  static bool testZone(int argc, char** argv);
  // Up to 200 moves on a gobanSize board, each shown with its zone. true.
  static bool testCfg3(int argc, char** argv);
  // The bitmap statics and operations, then 100,000 games of 80 moves with their zones shown.
  // Needs at least 13 rows. true.
  static bool testBitmap();

  // ================= Pattern lists and ownership =================
  // 10,000 policy-1 games showing the cut and edge move lists whenever they change and are long;
  // a game ends at two passes in a row. true.
  static bool testCut();
  // The ownership map of 10,000 playouts from a 20-move 9x9 position. true.
  static bool testInterest();
  // Fills a hash map with 1,000,000 keys and prints the CPU seconds. true.
  static bool testHashMap();

  // ================= Opening books =================
  // "testOpening": loads the key-and-move file "opening2" into a random player's book. true.
  static bool testOpening();
  // "openingZ": every position of the book file of option name ("openingZ") with its proposed
  // move, one key press each. true.
  static bool testOpeningZ(int argc, char** argv);

  // ================= Cluster =================
  // "testServer": a type-2 master on serverBindAddress (127.0.0.1) and serverPort (2304) polled once
  // a second; after a message, while its pool has room, a job of the empty 9x9 board goes to the
  // worker with the fewest jobs. Never returns; false (message) when refused or the socket cannot
  // be opened.
  static bool testServer(int argc, char** argv);

  // ================= Speed and random games =================
  // "speed", "speed2": 10 times, one random stone on an empty 9x9 board, the board restricted to
  // the zone of the common-fate graph around it and shown, and a search of seconds by a
  // MoveSelector1 tree-search player there (its move unused; it prints its statistics). Needs the
  // graph (cfgMode 1 or 2) and the synchronous scheme. true.
  static bool testSpeed(double seconds);
  // "speed1": nbTotalSimulations playouts of policy randomMode on the current geometry's square
  // board; black's win rate against komi and the games per second. true.
  static bool testSpeed1(int argc, char** argv);
  // "local": 100,000 policy-1 games on 9x9 whose simulation range is the central 5x5 square (C3 to
  // G7), each shown with its location lists and the centre opening score, a key press per game;
  // games per second. true.
  static bool testLocal();
  // 10 games of policy 1 on 9x9 shown move by move, a key press per move. true.
  static bool testRandomGames();
  // nbGames self-play games on 9x9, secondsPerMove each move, komi 7.5: black searches with the
  // weighted-mean back-up (alpha formula 6, UCTSelectorAlpha, UCTUpdatorAlpha), white is the
  // reference set-up with correlated playouts; each saved as "game<i>.sgf", the tally printed.
  // Needs the classic scheme. true.
  static bool testInnerAlpha(double secondsPerMove = 30.0, int nbGames = 10);

  // ================= GNU Go =================
  // "handicap": GNU Go's free handicap placement of 2 to 59 stones on 19x19, each answer echoed;
  // GNU Go quits at the end. false (message) when it does not start.
  static bool testHandicap(int argc, char** argv);
  // "13": nbRuns games on 13x13 of a research tree-search player built anew each game (Black,
  // playout policy 15) against GNU Go, each saved as SGF, the tables in
  // "outputZelkAgainstGnuGo_<p1>_<p2>". Needs scheme 0; false (message) otherwise, or when GNU Go
  // does not start or fails (the tables of the games played are written).
  static bool test13x13AgainstGnugo(int argc, char** argv);
  // "mc": nbRuns games on 9x9 of an MCGoPlayer (Black: an opening player backing up the scores of
  // its morphological evaluator, then a research tree-search player) against GNU Go, each saved as
  // "MCGoPlayer_VS_GNUGO_<i>.sgf", the tables shown after each game and written to
  // "outputZelkAgainstGnuGo_<p1>_<p2>". Needs scheme 0; false (message) otherwise, or when GNU Go
  // does not start or fails (the tables of the games played are written).
  static bool testMCGoPlayerAgainstGnugo(int argc, char** argv);
  // GNU Go plays 80 moves against itself on 9x9, its top moves listed after each. false (message)
  // when it does not start or stops answering.
  static bool testGTPGoPlayer();

  // ================= Pattern stores =================
  // "testLocalDatabase": with option onlyPlay 0 (default 1) first teaches the corner store of "t2"
  // (a new one of corner size 7 when it cannot be read) from 100,000 self-play games of the
  // "gnugoDefault" player, 41 moves at most ("black pass!" at a black pass, "save <g>" and "t2"
  // saved after each); then shows the three games of "t2". false (message) when GNU Go does not
  // start or fails.
  static bool testLocalDatabase(int argc, char** argv);
  // "testSmallDatabase": loads the small pattern file fileName ("gnugo.db") into a store of its
  // own keeping every diagram, prints it, compiles its tree and prints it again. A file that
  // cannot be used is said and leaves the store empty. true.
  static bool testSmallDatabase(int argc, char** argv);
  // "testYADT": the PMML tree fileName ("tree.xml") on the examples of fileName2
  // ("resLearning_5x5.data", comma-separated integers, the class last; blank lines skipped):
  // "data loaded <n>", then over 100 passes the mean absolute class error and the
  // classifications per CPU second. false (message) when either file cannot be used.
  static bool testYaDTTree(int argc, char** argv);
};

} // namespace Zelk
