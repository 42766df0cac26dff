// The other player kinds through the zelk binary: GNU Go behind the GTP front end and as the
// tree-search player's late-game helper, a misbehaving child engine (a fake "gnugo" first on
// PATH), every light kind through play, genmove, undo and boardsize, and the start-up refusals.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fakegnugo.h"
#include "gtpprocess.h"
#include "refereedgame.h"
#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace otherplayers_test {

namespace {

// The project's scripts put /usr/games (GNU Go) on PATH; a plain ctest run may not.
void gamesOnPath()
{
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  if (path.find("/usr/games") == std::string::npos)
    setenv("PATH", (path + ":/usr/games").c_str(), 1);
}

std::vector<std::string> gnugoReferee() { return gnugoCommand(0); }

std::vector<std::string> zelk(std::vector<std::string> words)
{
  words.insert(words.begin(), ZELK_BINARY);
  return words;
}

// Child processes of pid with their command lines (words joined by blanks).
std::vector<std::pair<int, std::string>> childrenOf(int pid)
{
  std::vector<std::pair<int, std::string>> children;
  DIR* proc = opendir("/proc");
  if (!proc)
    return children;
  while (dirent* entry = readdir(proc)) {
    const int child = std::atoi(entry->d_name);
    if (child <= 0)
      continue;
    const std::string stat = readWholeFile("/proc/" + std::to_string(child) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
      continue;
    int parent = 0;
    char state = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2 || parent != pid)
      continue;
    std::string command = readWholeFile("/proc/" + std::to_string(child) + "/cmdline");
    for (char& c : command)
      if (c == '\0')
        c = ' ';
    while (!command.empty() && command.back() == ' ')
      command.pop_back();
    children.emplace_back(child, command);
  }
  closedir(proc);
  return children;
}

bool processExists(int pid) { return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH); }

std::string upper(std::string text)
{
  for (char& c : text)
    c = char(toupper(c));
  return text;
}

} // namespace

TEST(OtherPlayers, TreeSearchAgainstGnuGoBehindTheFrontEnd)
{
  gamesOnPath();
  const TestDirectory scratch("vs_gnugo_kind");
  const std::string& dir = scratch.path;
  std::vector<std::string> searching = {"--9"};
  for (const std::string& word : fixedSearch(3000))
    searching.push_back(word);
  GtpProcess searcher(zelk(searching), dir + "/searcher.err", dir);
  // The kind's GNU Go plays with a fixed seed, so the game is the same on every run.
  const SeededGnugo seeded(dir);
  GtpProcess gnugoKind(zelk({"--9", "--player", "gnugoFast"}), dir + "/gnugo_kind.err", dir);
  GtpProcess referee(gnugoReferee());
  ASSERT_TRUE(searcher.started() && gnugoKind.started() && referee.started());

  const GameRecord game = playRefereedGame(searcher, gnugoKind, referee, 9, 7.5, 300);
  EXPECT_EQ(game.illegal, "");
  EXPECT_EQ(game.failure, "");
  EXPECT_TRUE(game.passesInARow == 2 || !game.winnerByResign.empty());

  const auto children = childrenOf(gnugoKind.processId());
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(seeded.arguments(), std::vector<std::string>{"--mode gtp --quiet --chinese-rules"});
  EXPECT_EQ(children[0].second, "/usr/games/gnugo --mode gtp --quiet --chinese-rules --seed 1");
  EXPECT_TRUE(gtpSuccess(gnugoKind.send("quit")));
  EXPECT_EQ(gnugoKind.finish(), 0);
  EXPECT_FALSE(processExists(children[0].first));
  EXPECT_EQ(searcher.finish(), 0);
}

// The simplified tree-search kinds (their fixed MoveSelector1 triple searches in scheme 0, the
// default without a preset word) each play a whole 9x9 game against GNU Go, every move refereed.
TEST(OtherPlayers, SimplifiedTreeSearchKindsPlayRefereedGames)
{
  gamesOnPath();
  const TestDirectory scratch("simplified_kinds");
  const std::string& dir = scratch.path;
  const std::vector<std::vector<std::string>> kinds = {
      {"InnerMCGoPlayer2", "--p1", "0.5"},
      {"InnerMCGoPlayer3", "--randPatternSize", "1"},
      {"InnerMCGoPlayer4", "--noiseLevel", "0.1"},
  };
  for (const std::vector<std::string>& kind : kinds) {
    std::vector<std::string> words = {"--mode", "gtp"};
    for (const std::string& word : fixedSearch(300))
      words.push_back(word);
    words.push_back("--player");
    words.insert(words.end(), kind.begin(), kind.end());
    GtpProcess engine(zelk(words), dir + "/" + kind[0] + ".err", dir);
    GtpProcess opponent(gnugoCommand(1));
    GtpProcess referee(gnugoReferee());
    ASSERT_TRUE(engine.started() && opponent.started() && referee.started()) << kind[0];
    const GameRecord game = playRefereedGame(engine, opponent, referee, 9, 7.5, 300, 60);
    EXPECT_EQ(game.illegal, "") << kind[0];
    EXPECT_EQ(game.failure, "") << kind[0];
    EXPECT_TRUE(game.passesInARow == 2 || !game.winnerByResign.empty()) << kind[0] << ": " << game.moves.size();
    EXPECT_TRUE(gtpSuccess(engine.send("quit"))) << kind[0];
    EXPECT_EQ(engine.finish(), 0) << kind[0];
  }
}

namespace {

struct FaultCase
{
  const char* mode;   // FAKE_GNUGO_MODE
  bool childFails;    // the child is stopped (else it only answers no move)
  const char* cause;  // on standard error
};

const FaultCase faultCases[] = {
    {"die:6", true, "closed its output"},       {"offboard", false, "Z99"},
    {"refuse", false, "? x"},                     {"longline", true, "longer than"},
    {"noblank", true, "without its closing empty line"}, {"silent", true, "no answer in time"},
};

// One GTP session; every reply comes, each genmove is legal for the referee (or, from a failed
// child behind the front end, refused); returns the replies to genmove.
std::vector<std::string> session(GtpProcess& engine, GtpProcess& referee)
{
  std::vector<std::string> moves;
  for (const char* setUp : {"boardsize 9", "clear_board", "komi 7.5"}) {
    EXPECT_TRUE(gtpSuccess(engine.send(setUp, 30))) << setUp;
    EXPECT_TRUE(gtpSuccess(referee.send(setUp)));
  }
  std::vector<std::string> taken;
  for (int turn = 0; turn < 3; turn++) {
    const std::string reply = engine.send("genmove b", 30);
    EXPECT_FALSE(reply.empty()) << "no reply in time";
    moves.push_back(reply);
    if (gtpSuccess(reply)) {
      const std::string move = upper(gtpValue(reply));
      taken.push_back(move);
      EXPECT_TRUE(gtpSuccess(referee.send("play b " + move))) << move;
    } else {
      EXPECT_TRUE(gtpSuccess(referee.send("play b pass")));
      EXPECT_TRUE(gtpSuccess(engine.send("play b pass", 30)));
    }
    // White's answer: the first free point of a few, far from the captures of a short game.
    std::string opponent;
    for (const char* point : {"C3", "D4", "F3", "G7", "C7", "G3"})
      if (opponent.empty() && std::find(taken.begin(), taken.end(), point) == taken.end())
        opponent = point;
    taken.push_back(opponent);
    EXPECT_TRUE(gtpSuccess(engine.send("play w " + opponent, 30))) << opponent;
    EXPECT_TRUE(gtpSuccess(referee.send("play w " + opponent)));
  }
  EXPECT_TRUE(gtpSuccess(engine.send("quit", 30)));
  return moves;
}

} // namespace

TEST(OtherPlayers, AMisbehavingChildEngineNeverHangsOrCrashesTheEngine)
{
  gamesOnPath();
  GtpProcess referee(gnugoReferee());
  ASSERT_TRUE(referee.started());
  int index = 0;
  for (const FaultCase& c : faultCases) {
    for (const bool treeSearch : {false, true}) {
      const TestDirectory scratch("fake_" + std::to_string(index++));
      const std::string& dir = scratch.path;
      FakeGnugo fake(dir, c.mode);
      const std::vector<std::string> words =
          treeSearch ? zelk({"--9", "--nbThreads", "1", "--nbTotalSimulations", "1000", "--srandByTime", "off",
                             "--movesEndWithGnugo", "2", "--childEngineTimeout", "2"})
                     : zelk({"--mode", "gtp", "--player", "gnugoFast", "--childEngineTimeout", "2"});
      const std::string name = std::string(c.mode) + (treeSearch ? " under the tree search" : " as the player");
      {
        GtpProcess engine(words, dir + "/zelk.err", dir);
        ASSERT_TRUE(engine.started());
        const std::vector<std::string> moves = session(engine, referee);
        EXPECT_EQ(engine.finish(), 0) << name;
        if (treeSearch || !c.childFails) {
          for (const std::string& reply : moves)
            EXPECT_TRUE(gtpSuccess(reply)) << name << ": " << reply;
        } else {
          EXPECT_EQ(moves.back(), "? child engine failed") << name;
        }
      }
      const std::string err = readWholeFile(dir + "/zelk.err");
      EXPECT_NE(err.find(c.cause), std::string::npos) << name;
      if (c.childFails) {
        EXPECT_NE(err.find("child engine gnugo failed"), std::string::npos) << name;
      }
      EXPECT_TRUE(fake.livingProcesses().empty()) << name;
    }
  }
}

TEST(OtherPlayers, EveryLightKindPlaysLegalMovesThroughGtp)
{
  gamesOnPath();
  const TestDirectory scratch("kinds");
  const std::string& dir = scratch.path;
  const std::vector<std::vector<std::string>> kinds = {
      {"--player", "RandomGoPlayer"},
      {"--player", "RandomGoPlayerNear"},
      {"--player", "RLGoPlayer"},
      {"--player", "gnugoDefaultJap"},
      {"--player", "ZelkGTP", "ZelkGTPSplit", "--9", "--nbThreads@1", "--nbTotalSimulations@1000", "--srandByTime@off"},
      {"--player", "MinimaxPlayerRandom", "--time", "0.05"},
      {"--player", "MinimaxPlayerNearRandom", "--time", "0.05", "--patternSize", "3"},
      {"--player", "InnerMCGoPlayer2", "--nbTotalSimulations", "200"},
      {"--player", "InnerMCGoPlayer3", "--nbTotalSimulations", "200"},
      {"--player", "InnerMCGoPlayer4", "--nbTotalSimulations", "1000"},
  };
  for (const std::vector<std::string>& kind : kinds) {
    std::vector<std::string> words = {"--mode", "gtp"};
    words.insert(words.end(), kind.begin(), kind.end());
    GtpProcess engine(zelk(words), dir + "/" + kind[1] + ".err", dir);
    GtpProcess referee(gnugoReferee());
    ASSERT_TRUE(engine.started() && referee.started());
    // Both sides get the same commands; each engine move must be legal for the referee.
    auto both = [&](const std::string& command) {
      EXPECT_TRUE(gtpSuccess(engine.send(command, 60))) << kind[1] << ": " << command;
      EXPECT_TRUE(gtpSuccess(referee.send(command))) << command;
    };
    std::string move;
    auto engineMove = [&](const char* colour) {
      const std::string reply = engine.send(std::string("genmove ") + colour, 60);
      ASSERT_TRUE(gtpSuccess(reply)) << kind[1] << ": " << reply;
      move = upper(gtpValue(reply));
      EXPECT_TRUE(gtpSuccess(referee.send(std::string("play ") + colour + " " + move))) << kind[1] << ": " << move;
    };
    both("boardsize 9");
    both("clear_board");
    both("play b E5");
    engineMove("w");
    both(move == "C3" ? "play b D4" : "play b C3");
    engineMove("w");
    both("undo");
    engineMove("w");
    both("boardsize 13");
    both("clear_board");
    engineMove("b");
    both(move == "C3" ? "play w D4" : "play w C3");
    engineMove("b");
    EXPECT_TRUE(gtpSuccess(engine.send("quit", 30)));
    EXPECT_EQ(engine.finish(), 0) << kind[1];
  }
}

// A minimax search deeper than its clock allows answers when the move's time runs out, with the
// move of the deepest ply it completed (it once searched every ply to the end: minutes a move).
TEST(OtherPlayers, DeepMinimaxSearchesAnswerWithinTheirClock)
{
  gamesOnPath();
  const TestDirectory scratch("minimax_clock");
  for (const auto& [kind, depth] : {std::pair<std::string, std::string>{"MinimaxPlayerNearRandom", "4"},
                                    std::pair<std::string, std::string>{"MinimaxPlayerRandom", "3"}}) {
    const std::string errFile = scratch.path + "/" + kind + ".err";
    GtpProcess engine(zelk({"--mode", "gtp", "--player", kind, "--depth", depth, "--time", "1"}), errFile,
                      scratch.path);
    GtpProcess referee(gnugoReferee());
    ASSERT_TRUE(engine.started() && referee.started());
    for (const char* command : {"boardsize 9", "clear_board"}) {
      EXPECT_TRUE(gtpSuccess(engine.send(command))) << command;
      EXPECT_TRUE(gtpSuccess(referee.send(command))) << command;
    }
    for (const char* colour : {"b", "w"}) {
      // A bound far above the clock: the fault was no answer for minutes.
      const std::string reply = engine.send(std::string("genmove ") + colour, 60);
      ASSERT_TRUE(gtpSuccess(reply)) << kind << ": '" << reply << "'";
      const std::string move = upper(gtpValue(reply));
      EXPECT_NE(move, "PASS") << kind;
      EXPECT_TRUE(gtpSuccess(referee.send(std::string("play ") + colour + " " + move))) << kind << ": " << move;
    }
    EXPECT_TRUE(gtpSuccess(engine.send("quit", 30)));
    EXPECT_EQ(engine.finish(), 0) << kind;
    // The clock, not the depth, ended the searches: it cut a pass or left no time for the deeper ones.
    const std::string err = readWholeFile(errFile);
    EXPECT_TRUE(err.find("MinimaxPlayer: the 1.00 s of the search ran out in the") != std::string::npos ||
                err.find("plies cannot give each evaluation") != std::string::npos)
        << kind;
  }
}

// Black to play in a capturing race: J8 takes white's eight stones; any other move lets white
// take black's row 9 with J9.
//     A B C D E F G H J
//   9 X X X X X X X X .
//   8 O O O O O O O O .
//   7 X X X X X X X X .
// A search deeper than its time once valued its leaves with one game each and played the first
// candidate in board order, J9, which fills black's last liberty: the worst move on the board.
// Now it plays what games choose (J8 on a quiet machine; fewer games on a busy one can miss it).
TEST(OtherPlayers, DeepMinimaxSearchesUnderAShortClockPlayWhatTheirGamesChoose)
{
  const TestDirectory scratch("minimax_race");
  for (const std::string kind : {"MinimaxPlayerRandom", "MinimaxPlayerNearRandom"}) {
    GtpProcess engine(zelk({"--mode", "gtp", "--player", kind, "--depth", "3", "--time", "1"}), "/dev/null",
                      scratch.path);
    ASSERT_TRUE(engine.started());
    std::vector<std::string> commands = {"boardsize 9", "clear_board", "komi 7.5"};
    const char* moves[] = {"A7", "A8", "B7", "B8", "C7", "C8", "D7", "D8", "E7", "E8", "F7", "F8", "G7", "G8", "H7",
                           "H8", "A9", "pass", "B9", "pass", "C9", "pass", "D9", "pass", "E9", "pass", "F9", "pass",
                           "G9", "pass", "H9", "pass"};
    for (int i = 0; i < 32; i++)
      commands.push_back(std::string("play ") + (i % 2 == 0 ? "b " : "w ") + moves[i]);
    for (const std::string& command : commands)
      ASSERT_TRUE(gtpSuccess(engine.send(command))) << command;
    const std::string reply = engine.send("genmove b", 60);
    ASSERT_TRUE(gtpSuccess(reply)) << kind << ": '" << reply << "'";
    EXPECT_NE(upper(gtpValue(reply)), "J9") << kind;
    EXPECT_NE(upper(gtpValue(reply)), "PASS") << kind;
    EXPECT_TRUE(gtpSuccess(engine.send("quit", 30)));
    EXPECT_EQ(engine.finish(), 0) << kind;
  }
}

// The GNU Go kind under the controller's clock: its share counts from reading genmove. Here GNU
// Go's candidate list alone outlasts the 1.8 s share: no referee game begins after it (a share
// counted from the list's end began them, and they ran to their end: minutes, as each of their
// moves takes 0.3 s and they do not end on their own), and GNU Go's first candidate answers, with
// one line that says so.
TEST(OtherPlayers, AGnugoMinimaxWhoseCandidatesComeAfterItsShareBeginsNoGameAndPlaysGnuGosFirst)
{
  const TestDirectory scratch("minimax_gnugo_clock");
  FakeGnugo fake(scratch.path, "slow");
  setenv("FAKE_GNUGO_MOVE", "E5", 1); // legal once: a policy move replaces it, the game goes on
  setenv("FAKE_GNUGO_TOP", "D4 10.5 C3 9.25 F6 8", 1);
  setenv("FAKE_GNUGO_TOP_DELAY", "2.5", 1);
  const std::string errFile = scratch.path + "/engine.err";
  GtpProcess engine(zelk({"--mode", "gtp", "--player", "MinimaxPlayerGnugo", "--depth", "1"}), errFile, scratch.path);
  ASSERT_TRUE(engine.started());
  for (const char* command : {"boardsize 9", "clear_board", "time_settings 0 2 1", "time_left b 2 1"})
    ASSERT_TRUE(gtpSuccess(engine.send(command, 60))) << command;
  const size_t sent = fake.commands().size();
  const std::string reply = engine.send("genmove b", 60);
  EXPECT_EQ(upper(gtpValue(reply)), "D4") << "'" << reply << "'";
  int gameMoves = 0;
  const std::vector<std::string> all = fake.commands();
  for (size_t i = sent; i < all.size(); i++)
    gameMoves += all[i].rfind("genmove", 0) == 0;
  EXPECT_EQ(gameMoves, 0);
  EXPECT_TRUE(gtpSuccess(engine.send("quit", 30)));
  EXPECT_EQ(engine.finish(), 0);
  // One line says why: the share was spent before the search began.
  const std::string err = readWholeFile(errFile);
  EXPECT_EQ(occurrencesOf(err, "MinimaxPlayer: "), 1) << err.substr(0, 2000);
  const size_t why = err.find("MinimaxPlayer: no candidate has a value (the time ran out ");
  ASSERT_NE(why, std::string::npos) << err.substr(0, 2000);
  EXPECT_NE(err.find(" s before the search began); playing GNU Go's first candidate D4\n", why), std::string::npos)
      << err.substr(why, 200);
}

// The GNU Go kind under the controller's clock ("time_settings 0 2 1"): a game move or score that
// GNU Go has not answered by the search's deadline is given up, and the player answers in its
// share; GNU Go is not taken for failed, and the late answer is dropped before GNU Go is asked
// again. Here the referee's GNU Go answers a plain genmove after 30 s (the mirror's candidates come
// at once), so every game is still waiting for its first move at the deadline: the first candidate
// answers, with the reason that the time ran out. With one candidate and games of 0.3 s a move,
// none of which can end in the share, the reason is the same.
TEST(OtherPlayers, AGnugoMinimaxGivesUpTheGameRequestInFlightAtItsDeadline)
{
  struct Case
  {
    const char* depth;
    const char* top;            // GNU Go's candidates
    const char* genmoveDelay;   // seconds of a plain genmove, or null
    const char* moveDelay;      // seconds of every move request (slow mode), or null
    std::vector<const char*> answers; // of black's two moves
  };
  const Case cases[] = {
      {"1", "D4 10.5 C3 9.25 F6 8", "30", nullptr, {"D4", "C3"}},
      {"3", "D4 10.5 C3 9.25 F6 8", "30", nullptr, {"D4", "C3"}},
      {"1", "D4 10.5", nullptr, "0.3", {"D4"}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    const TestDirectory scratch("minimax_gnugo_inflight_" + std::to_string(index++));
    FakeGnugo fake(scratch.path, c.moveDelay ? "slow" : "normal");
    setenv("FAKE_GNUGO_TOP", c.top, 1);
    setenv("FAKE_GNUGO_MOVE", "E5", 1);
    if (c.genmoveDelay)
      setenv("FAKE_GNUGO_GENMOVE_DELAY", c.genmoveDelay, 1);
    if (c.moveDelay)
      setenv("FAKE_GNUGO_DELAY", c.moveDelay, 1);
    const std::string errFile = scratch.path + "/engine.err";
    GtpProcess engine(zelk({"--mode", "gtp", "--player", "MinimaxPlayerGnugo", "--depth", c.depth}), errFile,
                      scratch.path);
    ASSERT_TRUE(engine.started());
    for (const char* command : {"boardsize 9", "clear_board", "time_settings 0 2 1"})
      ASSERT_TRUE(gtpSuccess(engine.send(command, 60))) << command;
    for (size_t move = 0; move < c.answers.size(); move++) {
      if (move > 0) {
        ASSERT_TRUE(gtpSuccess(engine.send("play w E5", 60)));
      }
      ASSERT_TRUE(gtpSuccess(engine.send("time_left b 2 1", 60)));
      // Far less than GNU Go's 30 s: waiting for its answer shows as no reply.
      const std::string reply = engine.send("genmove b", 20);
      EXPECT_EQ(upper(gtpValue(reply)), c.answers[move]) << "'" << reply << "'";
    }
    EXPECT_TRUE(gtpSuccess(engine.send("quit", 30)));
    EXPECT_EQ(engine.finish(), 0);
    // Games were begun: their requests were in flight at the deadline.
    int gameMoves = 0;
    for (const std::string& command : fake.commands())
      gameMoves += command.rfind("genmove", 0) == 0;
    EXPECT_GT(gameMoves, 0);
    const std::string err = readWholeFile(errFile);
    EXPECT_EQ(occurrencesOf(err, "no candidate has a value (the time ran out before a game that values them ended)"),
              (int)c.answers.size())
        << err.substr(0, 2000);
    EXPECT_EQ(err.find("failed"), std::string::npos) << err.substr(0, 2000);
  }
}

TEST(OtherPlayers, TheChildsPresetWordsAreNotThePartnersOwn)
{
  gamesOnPath();
  const TestDirectory scratch("split_preset");
  const std::string& dir = scratch.path;
  GtpProcess engine(zelk({"--9", "--player", "ZelkGTP", "ZelkGTPSplit", "--19", "--nbThreads@1", "--time@0.1"}),
                    dir + "/zelk.err", dir);
  ASSERT_TRUE(engine.started());
  // The parent plays on its 9x9 board, whatever the child's own preset.
  const std::string move = upper(gtpValue(engine.send("genmove b", 60)));
  ASSERT_GE(move.size(), 2u);
  EXPECT_LE(move[0], 'J') << move;
  EXPECT_LE(std::atoi(move.c_str() + 1), 9) << move;
  EXPECT_TRUE(gtpSuccess(engine.send("quit", 30)));
  EXPECT_EQ(engine.finish(), 0);
}

TEST(OtherPlayers, StartupRefusals)
{
  const TestDirectory scratch("kind_refusals");
  const std::string& dir = scratch.path;
  struct Case
  {
    std::vector<std::string> args;
    const char* text; // in the message
  };
  const Case cases[] = {
      {{"--9", "--player", "MinimaxPlayerRandom", "--depth", "0"}, "depth"},
      {{"--9", "--player", "InnerMCGoPlayer2"}, "useNewTrainOneGame"},
      {{"--9", "--player", "Zone"}, "cfgMode 2"},
      {{"--9", "--player", "Zone", "--cfgMode", "2", "--chooseZoneMode", "2"}, "chooseZoneMode"},
      {{"--9", "--player", "Zone", "--cfgMode", "2", "--zoneMCMode", "0"}, "zoneMCMode"},
      {{"--9", "--player", "RandomGoPlayerNear", "--patternSize", "4"}, "patternSize"},
      {{"--9", "--childEngineTimeout", "0"}, "childEngineTimeout"},
  };
  for (const Case& c : cases) {
    const ZelkRun run = runZelk(c.args, "quit\n", dir, 30);
    EXPECT_EQ(run.status, 1) << c.text;
    EXPECT_NE(run.err.find(c.text), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << c.text;
  }
  // GNU Go missing from PATH: the GTP set-up's own player cannot start, which it says in one line.
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", dir.c_str(), 1);
  for (const char* kind : {"gnugoDefault", "gnugoFast", "MinimaxPlayerGnugo"}) {
    const ZelkRun run = runZelk({"--mode", "gtp", "--player", kind}, "genmove b\nquit\n", dir, 30);
    EXPECT_EQ(run.status, 1) << kind;
    EXPECT_EQ(run.err.rfind(std::string("zelk: option player: ") + kind + ": child engine failed", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("PATH"), std::string::npos) << run.err;
    EXPECT_EQ(linesOf(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.out, "") << kind;
  }
  setenv("PATH", savedPath.c_str(), 1);
}

TEST(OtherPlayers, ZonePlayerPlaysAWholeGameAgainstGnuGoAndTheBoardStaysShown)
{
  gamesOnPath();
  const TestDirectory scratch("zone_vs_gnugo");
  const std::string& dir = scratch.path;
  std::vector<std::string> words = {"--mode", "gtp", "--player", "Zone", "--cfgMode", "2"};
  for (const std::string& word : fixedSearch(300))
    words.push_back(word);
  GtpProcess zone(zelk(words), dir + "/zone.err", dir);
  GtpProcess gnugo(gnugoCommand(0));
  GtpProcess referee(gnugoReferee());
  ASSERT_TRUE(zone.started() && gnugo.started() && referee.started());

  const GameRecord game = playRefereedGame(zone, gnugo, referee, 9, 6.5, 300);
  EXPECT_EQ(game.illegal, "");
  EXPECT_EQ(game.failure, "");
  EXPECT_TRUE(game.passesInARow == 2 || !game.winnerByResign.empty());
  EXPECT_TRUE(gtpSuccess(zone.send("quit", 30)));
  EXPECT_EQ(zone.finish(), 0);

  // The front end shows the board after each of the zone player's moves: its searches do not
  // leave the display silenced.
  const std::string err = readWholeFile(dir + "/zone.err");
  size_t boards = 0;
  for (size_t at = err.find("\n 1   |"); at != std::string::npos; at = err.find("\n 1   |", at + 1))
    boards++;
  const size_t zoneMoves = (game.moves.size() + 1) / 2;
  EXPECT_GE(boards, zoneMoves) << err.substr(err.size() > 3000 ? err.size() - 3000 : 0);
}

} // namespace otherplayers_test
