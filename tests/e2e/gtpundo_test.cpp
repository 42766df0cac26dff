// The zelk binary's undo over GTP: as many undos as the controller's moves take the board back
// where it was, the passes the engine inserts for a colour that moves twice included; with
// nothing of the controller's left, the undo fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakegnugo.h"
#include "refereedgame.h"
#include "runzelk.h"

// One namespace per file: the files of a folder are compiled together.
namespace gtpundo_test {

namespace {

// A session's expected reply: "= *" stands for any stone the engine chose.
bool replyMatches(const std::string& reply, const std::string& expected)
{
  if (expected != "= *")
    return reply == expected;
  const std::string value = gtpValue(reply);
  return gtpSuccess(reply) && !value.empty() && value != "PASS" && value != "resign";
}

} // namespace

TEST(GtpUndo, TheControllersMovesAreTakenBackWithTheInsertedPasses)
{
  struct Session {
    const char* name;
    std::string input;
    std::vector<std::string> replies;
  };
  const std::vector<Session> sessions = {
      {"two black moves",
       "boardsize 9\nclear_board\nplay b E5\nplay b D4\nundo\nundo\nplay b E5\nquit\n",
       {"= ", "= ", "= ", "= ", "= ", "= ", "= ", "= "}},
      {"white begins",
       "boardsize 9\nclear_board\nplay w E5\nundo\nundo\nplay b E5\nquit\n",
       {"= ", "= ", "= ", "= ", "? cannot undo", "= ", "= "}},
      // Black's genmove after black's move, taken back with the white pass; then ordinary play.
      {"genmove of the colour that just moved",
       "boardsize 9\nclear_board\nplay b E5\ngenmove b\nundo\ngenmove w\nundo\nundo\nundo\nquit\n",
       {"= ", "= ", "= ", "= *", "= ", "= *", "= ", "= ", "? cannot undo", "= "}},
      {"alternate moves",
       "boardsize 9\nclear_board\nplay b E5\nplay w D4\nplay b C3\nundo\nundo\nundo\nundo\nplay w E5\nquit\n",
       {"= ", "= ", "= ", "= ", "= ", "= ", "= ", "= ", "? cannot undo", "= ", "= "}},
  };
  for (const Session& session : sessions) {
    SCOPED_TRACE(session.name);
    const TestDirectory scratch("gtp_undo");
    std::vector<std::string> args = {"--9"};
    for (const std::string& word : fixedSearch(200))
      args.push_back(word);
    const ZelkRun run = runZelk(args, session.input, scratch.path);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> replies = gtpReplies(run.out);
    ASSERT_EQ(replies.size(), session.replies.size()) << run.out;
    for (size_t i = 0; i < replies.size(); i++)
      EXPECT_TRUE(replyMatches(replies[i], session.replies[i]))
          << "reply " << i << ": '" << replies[i] << "', expected '" << session.replies[i] << "'\n"
          << run.out;
  }
}

// GNU Go as the engine's player, resigning every move (a stand-in first on PATH), with game
// records on: a resignation taken back by an undo leaves no record that the game was resigned,
// and one that stands is saved as before.
TEST(GtpUndo, AResignationTakenBackIsNotKeptInTheRecord)
{
  struct Session {
    const char* name;
    std::string input;
    size_t records;      // game records written
    std::string written; // what the record holds of the result and moves
  };
  const std::vector<Session> sessions = {
      {"taken back", "boardsize 9\nclear_board\nplay b E5\ngenmove w\nundo\nplay b D5\nplay w E5\nclear_board\nquit\n",
       0, ""},
      {"kept", "boardsize 9\nclear_board\nplay b E5\ngenmove w\nclear_board\nquit\n", 1, "RE[B+R];B[ee])"},
  };
  for (const Session& session : sessions) {
    SCOPED_TRACE(session.name);
    const TestDirectory scratch("gtp_undo_resign");
    FakeGnugo fake(scratch.path, "resign");
    const ZelkRun run = runZelk({"--mode", "gtp", "--player", "gnugoFast", "--saveMode", "on"}, session.input,
                                scratch.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(occurrencesOf(run.out, "= resign\n"), 1) << run.out;
    const std::vector<std::string> records = filesStartingWith(scratch.path, "GTPGame_");
    ASSERT_EQ(records.size(), session.records);
    if (!records.empty()) {
      const std::string record = readWholeFile(scratch.path + "/" + records[0]);
      EXPECT_NE(record.find(session.written), std::string::npos) << record;
    }
  }
}

} // namespace gtpundo_test
