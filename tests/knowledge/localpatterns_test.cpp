// The corner-pattern store: corners read in their mirrored frames, and its text file, which a cut
// or altered copy never turns into a half-built store.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanlocation_zk.h"
#include "foundations/gotools_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "knowledge/localpatternsdatabase_zk.h"

using namespace Zelk;

namespace {

// A size x size board with the stones listed as "rc" pairs: black stones, then white stones; the
// side to move is toMove.
Goban board(int size, const std::vector<std::pair<int, int>>& black, const std::vector<std::pair<int, int>>& white,
            StoneColor toMove)
{
  Goban goban(size, size);
  GobanLocation::resize(goban);
  for (auto [r, c] : black) {
    goban.playerColor = BLACK;
    EXPECT_TRUE(goban.playMoveOnGoban(goban.indexOnArray(r, c)));
  }
  for (auto [r, c] : white) {
    goban.playerColor = WHITE;
    EXPECT_TRUE(goban.playMoveOnGoban(goban.indexOnArray(r, c)));
  }
  goban.playerColor = toMove;
  return goban;
}

std::vector<std::pair<int, int>> points(const Goban& goban, const std::vector<int>& moves)
{
  std::vector<std::pair<int, int>> result;
  for (int m : moves)
    result.push_back({goban.row(m), goban.column(m)});
  return result;
}

class LocalPatternsTest : public testing::Test
{
protected:
  void SetUp() override
  {
    ThreadsManagement::reset();
    GoTools::srand(33);
    char pattern[] = "/tmp/localpatterns_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory); }
  std::string path(const char* name) const { return directory + "/" + name; }
  std::string directory;
};

using P = std::vector<std::pair<int, int>>;

TEST_F(LocalPatternsTest, ACornerIsRecognisedInEveryMirroredCornerButNotInItsDiagonalReflection)
{
  LocalPatternsDatabase db(19, 7);
  // Black stone at (2,3) of the upper-left corner, white to play at (3,2): taught twice.
  const Goban taught = board(19, {{2, 3}}, {}, WHITE);
  db.addMoveInPosition(taught, taught.indexOnArray(3, 2), 1.0);
  db.addMoveInPosition(taught, taught.indexOnArray(3, 2), 1.0);
  // The middle of a side lies outside every move region; a pass teaches nothing.
  db.addMoveInPosition(taught, taught.indexOnArray(0, 9), 1.0);
  db.addMoveInPosition(taught, PASSMOVE, 1.0);
  EXPECT_EQ(db.nbStoredPatterns(), 1);

  struct Case {
    const char* what;
    P black;
    StoneColor toMove;
    P expected;
  };
  const Case cases[] = {
      {"same corner", {{2, 3}}, WHITE, {{3, 2}}},
      {"upper right", {{2, 15}}, WHITE, {{3, 16}}},
      {"lower left", {{16, 3}}, WHITE, {{15, 2}}},
      {"lower right", {{16, 15}}, WHITE, {{15, 16}}},
      {"diagonal reflection", {{3, 2}}, WHITE, {}},
      {"the other side to move", {{2, 3}}, BLACK, {}},
      {"two corners alike, corner 0 first", {{2, 3}, {16, 15}}, WHITE, {{3, 2}, {15, 16}}},
  };
  for (const Case& c : cases) {
    const Goban goban = board(19, c.black, {}, c.toMove);
    std::vector<double> weights = {7.0};
    const std::vector<int> moves = db.getAllMovesInPosition(goban, weights);
    EXPECT_EQ(points(goban, moves), c.expected) << c.what;
    EXPECT_EQ(weights, std::vector<double>(c.expected.size(), 2.0)) << c.what;
    const Location one = db.getOneRandomMoveInPosition(goban);
    if (c.expected.empty())
      EXPECT_EQ(one, PASSMOVE) << c.what;
    else
      EXPECT_NE(std::find(moves.begin(), moves.end(), one), moves.end()) << c.what;
  }
}

TEST_F(LocalPatternsTest, TheKeySpeaksOfTheSideToMoveAndABoardOfAnotherSizeGetsNothing)
{
  LocalPatternsDatabase db(19, 7);
  // White stone, black to play: the same key as a black stone with white to play.
  const Goban taught = board(19, {}, {{1, 1}}, BLACK);
  db.addMoveInPosition(taught, taught.indexOnArray(2, 2), 0.5);
  const Goban swapped = board(19, {{1, 1}}, {}, WHITE);
  std::vector<double> weights;
  EXPECT_EQ(points(swapped, db.getAllMovesInPosition(swapped, weights)), (P{{2, 2}}));
  EXPECT_EQ(weights, std::vector<double>{0.5});

  const Goban small = board(9, {}, {{1, 1}}, BLACK);
  weights = {1.0};
  EXPECT_TRUE(db.getAllMovesInPosition(small, weights).empty());
  EXPECT_TRUE(weights.empty());
  EXPECT_EQ(db.getOneRandomMoveInPosition(small), PASSMOVE);
  db.addMoveInPosition(small, small.indexOnArray(2, 2), 1.0);
  EXPECT_EQ(db.nbStoredPatterns(), 1);
}

TEST_F(LocalPatternsTest, KeysPackSixteenPointsAWordFromTheCornerPoint)
{
  const Goban goban = board(19, {{0, 0}}, {{0, 1}}, BLACK);
  // Own stone at index 0 (code 1), other at index 1 (code 2 << 2).
  EXPECT_EQ(LocalPatternsDatabase(19, 4).getRepresentation(goban, 0), std::vector<int>{1 | (2 << 2)});
  EXPECT_EQ(LocalPatternsDatabase(19, 5).getRepresentation(goban, 0), (std::vector<int>{1 | (2 << 2), 0}));
  // Corner 1 reads its columns from the right edge: the two stones are far from it.
  EXPECT_EQ(LocalPatternsDatabase(19, 4).getRepresentation(goban, 1), std::vector<int>{0});
  // Corner size 1 has no move region: nothing is learned.
  LocalPatternsDatabase tiny(19, 1);
  tiny.addMoveInPosition(goban, goban.indexOnArray(0, 2), 1.0);
  EXPECT_EQ(tiny.nbStoredPatterns(), 0);
}

// A taught 9x9 store with corner size 4: small enough to alter every number of its file.
LocalPatternsDatabase taughtStore()
{
  LocalPatternsDatabase db(9, 4);
  const Goban a = board(9, {{1, 1}}, {{2, 2}}, BLACK);
  db.addMoveInPosition(a, a.indexOnArray(0, 2), 1.0);
  db.addMoveInPosition(a, a.indexOnArray(2, 1), 0.1);
  db.addMoveInPosition(a, a.indexOnArray(2, 1), 16777216.0);
  const Goban b = board(9, {{7, 7}}, {}, WHITE);
  db.addMoveInPosition(b, b.indexOnArray(6, 6), 3.0);
  return db;
}

// What a store answers on the positions of the test: moves and weights, as text.
std::string answers(const LocalPatternsDatabase& db)
{
  std::ostringstream out;
  const std::vector<Goban> positions = {board(9, {{1, 1}}, {{2, 2}}, BLACK), board(9, {{7, 7}}, {}, WHITE),
                                        board(9, {{1, 7}}, {{2, 6}}, BLACK), board(9, {}, {}, BLACK)};
  for (const Goban& g : positions) {
    std::vector<double> weights;
    for (int m : db.getAllMovesInPosition(g, weights))
      out << m << ' ';
    out << "| ";
    for (double w : weights)
      out << w << ' ';
    out << "\n";
  }
  return out.str();
}

TEST_F(LocalPatternsTest, SavedAndLoadedTheStoreAnswersAsBefore)
{
  const LocalPatternsDatabase db = taughtStore();
  ASSERT_TRUE(db.saveToFile(path("t2").c_str()));
  std::string why = "unchanged";
  std::unique_ptr<LocalPatternsDatabase> loaded(LocalPatternsDatabase::loadFromFile(path("t2").c_str(), &why));
  ASSERT_TRUE(loaded) << why;
  EXPECT_EQ(answers(*loaded), answers(db));
  // Weights come back at float precision: 0.1 + 16777216 rounds to 16777216, a whole 1 stays 1.
  const Goban a = board(9, {{1, 1}}, {{2, 2}}, BLACK);
  std::vector<double> weights;
  loaded->getAllMovesInPosition(a, weights);
  EXPECT_EQ(weights, (std::vector<double>{1.0, double(float(0.1 + 16777216.0))}));

  // An empty store: the last four sections hold their count 0 only.
  ASSERT_TRUE(LocalPatternsDatabase(19, 7).saveToFile(path("empty").c_str()));
  std::ifstream in(path("empty"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "19");
  EXPECT_EQ(lines[1].substr(0, 8), "4 49 22 ");
  EXPECT_EQ(lines[3].substr(0, 4), "441 ");
  for (int i = 5; i < 9; i++)
    EXPECT_EQ(lines[i], "0 ") << i;
  std::unique_ptr<LocalPatternsDatabase> empty(LocalPatternsDatabase::loadFromFile(path("empty").c_str()));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->nbStoredPatterns(), 0);
}

TEST_F(LocalPatternsTest, MissingOrUnwritableFilesAreReportedNotAsserted)
{
  std::string why;
  EXPECT_EQ(LocalPatternsDatabase::loadFromFile(path("missing").c_str(), &why), nullptr);
  EXPECT_NE(why.find("missing"), std::string::npos) << why;
  why.clear();
  EXPECT_FALSE(LocalPatternsDatabase(9, 4).saveToFile(path("no/such/dir").c_str(), &why));
  EXPECT_NE(why.find("no/such/dir"), std::string::npos) << why;
}

// The numbers of a file, each with the number of its line.
std::vector<std::pair<std::string, int>> tokens(const std::string& text)
{
  std::vector<std::pair<std::string, int>> result;
  std::istringstream lines(text);
  int lineNumber = 0;
  for (std::string line; std::getline(lines, line); lineNumber++) {
    std::istringstream in(line);
    for (std::string word; in >> word;)
      result.push_back({word, lineNumber});
  }
  return result;
}

TEST_F(LocalPatternsTest, ACutOrAlteredFileIsRefusedWholeOrGivesASoundStore)
{
  ASSERT_TRUE(taughtStore().saveToFile(path("good").c_str()));
  std::ifstream in(path("good"));
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::vector<std::pair<std::string, int>> words = tokens(buffer.str());
  const std::string altered = path("altered");
  auto load = [&](size_t end, size_t replaced, const char* replacement, std::string& why) {
    {
      std::ofstream out(altered, std::ios::trunc);
      for (size_t j = 0; j < end; j++) {
        out << (j == replaced ? std::string(replacement) : words[j].first) << ' ';
        // Lines as the writer gives them; a cut file ends where it was cut.
        if (j + 1 < end ? words[j + 1].second != words[j].second : end == words.size())
          out << '\n';
      }
    }
    return std::unique_ptr<LocalPatternsDatabase>(LocalPatternsDatabase::loadFromFile(altered.c_str(), &why));
  };
  // The two long tables of the geometry (lines 3 and 4) are tried at their heads only.
  auto tried = [&](size_t i) {
    const int line = words[i].second;
    return (line != 3 && line != 4) || words[i - 1].second != line || words[i - 2].second != line ||
           words[i - 3].second != line;
  };

  // Cut after a number: refused, with a message naming the file and a section.
  for (size_t i = 0; i + 1 < words.size(); i++) {
    if (!tried(i))
      continue;
    std::string why;
    EXPECT_FALSE(load(i + 1, words.size(), "", why)) << "cut after number " << i;
    // The line of the section that stops: the one cut, or the next one when the cut fell at a line end.
    const std::string line = "altered line " + std::to_string(1 + words[i].second) + ": section ";
    const std::string nextLine = "altered line " + std::to_string(2 + words[i].second) + ": section ";
    EXPECT_TRUE(why.find(line) != std::string::npos || why.find(nextLine) != std::string::npos)
        << why;
  }

  // A number replaced: a refusal, or a store whose queries stay sound.
  const char* replacements[] = {"-1", "2", "1000000", "x"};
  int refused = 0, loaded = 0;
  for (size_t i = 0; i < words.size(); i++)
    for (const char* r : replacements) {
      if (!tried(i))
        continue;
      std::string why;
      const auto db = load(words.size(), i, r, why);
      if (!db) {
        refused++;
        EXPECT_FALSE(why.empty());
        continue;
      }
      loaded++;
      answers(*db);
      db->getOneRandomMoveInPosition(board(9, {{1, 1}}, {{2, 2}}, BLACK));
    }
  EXPECT_GT(refused, 0);
  EXPECT_GT(loaded, 0); // a weight changed is still a store
}

TEST_F(LocalPatternsTest, CountsOfKeysAndIndexesMustAgree)
{
  ASSERT_TRUE(taughtStore().saveToFile(path("good").c_str()));
  std::ifstream in(path("good"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  ASSERT_EQ(lines.size(), 9u);
  lines[8] = "1 0 "; // one index for two keys
  std::ofstream out(path("bad"));
  for (const std::string& l : lines)
    out << l << "\n";
  out.close();
  std::string why;
  EXPECT_EQ(LocalPatternsDatabase::loadFromFile(path("bad").c_str(), &why), nullptr);
  EXPECT_NE(why.find("2 keys but 1 indexes"), std::string::npos) << why;
}

TEST_F(LocalPatternsTest, AFileWhoseLastLineLostItsLineEndIsRefusedAtThatLine)
{
  ASSERT_TRUE(taughtStore().saveToFile(path("good").c_str()));
  std::ifstream in(path("good"));
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string whole = buffer.str();
  ASSERT_EQ(whole.substr(whole.size() - 7), "2 1 0 \n"); // two keys, their pattern indexes
  // An index of 11 cut to 1 reads as a sound number: only the missing line end shows the cut.
  const struct {
    const char* name;
    std::string text;
    bool loads;
  } cases[] = {
      {"whole", whole, true},
      {"whole, lines ended by CR LF", whole.substr(0, whole.size() - 1) + "\r\n", true},
      {"the line end of the last line lost", whole.substr(0, whole.size() - 1), false},
      {"cut right after the last number", whole.substr(0, whole.size() - 2), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path("t2"), std::ios::binary) << c.text;
    std::string why;
    std::unique_ptr<LocalPatternsDatabase> db(LocalPatternsDatabase::loadFromFile(path("t2").c_str(), &why));
    EXPECT_EQ(db != nullptr, c.loads) << why;
    if (!c.loads) {
      EXPECT_NE(why.find("t2 line 9: section pattern indexes: cut short by the end of the file"), std::string::npos)
          << why;
    }
  }
}

} // namespace
