// The book-making modes through the zelk binary: genOpen's searched position lists, genOpen2's
// book grown from the search tree, and a GTP engine answering the empty board from such a book.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runzelk.h"

namespace {

std::vector<std::string> experiment(const std::vector<std::string>& words)
{
  std::vector<std::string> args = {"--mode", "test", "--9"};
  args.insert(args.end(), words.begin(), words.end());
  return args;
}

std::vector<std::string> lines(const std::string& text)
{
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    result.push_back(line);
  return result;
}

// The last two words (wins and losses) of every record of a book file.
std::vector<std::string> bookCounts(const std::string& text)
{
  std::vector<std::string> result;
  const std::vector<std::string> all = lines(text);
  for (size_t i = 1; i < all.size(); i++) {
    std::istringstream words(all[i]);
    std::vector<std::string> w;
    for (std::string x; words >> x;)
      w.push_back(x);
    if (w.size() >= 2)
      result.push_back(w[w.size() - 2] + "/" + w.back());
  }
  return result;
}

// A GTP engine on the book answers the empty board from it.
void expectBookMove(const std::string& directory, const std::string& book)
{
  const ZelkRun run = runZelk({"--9", "--databaseName", book, "--minimumDatabaseUse", "10", "--nbTotalSimulations",
                               "100", "--mode", "gtp"},
                              "genmove b\nquit\n", directory, 120);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE((run.out + run.err).find("openingMove played"), std::string::npos) << run.err;
}

} // namespace

TEST(OpeningModes, GenOpenSearchesEveryListAndStoresTheMoveForTheSideToMove)
{
  const TestDirectory scratch("genopen");
  {
    std::ofstream in(scratch.path + "/inputOpening");
    in << "9 D4 ## C3 D4 @@\n";
  }
  const ZelkRun run = runZelk(experiment({"--test", "genOpen", "--nbTotalSimulations", "200"}), "", scratch.path, 120);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> output = lines(readWholeFile(scratch.path + "/outputOpening"));
  EXPECT_EQ(output.size(), 2u);
  std::vector<std::string> counts = bookCounts(readWholeFile(scratch.path + "/openingY"));
  std::sort(counts.begin(), counts.end());
  EXPECT_EQ(counts, (std::vector<std::string>{"0.000000/100.000000", "100.000000/0.000000"}));
}

TEST(OpeningModes, GenOpenDropsAListWithJunkAndEndsTheLastListAtTheEndOfInput)
{
  const TestDirectory scratch("genopen_junk");
  {
    std::ofstream in(scratch.path + "/lists");
    in << "9 D4 Z99 E5 ## C3\n";
  }
  const ZelkRun run = runZelk(experiment({"--test", "genOpen", "--inputName", "lists", "--nbTotalSimulations", "100"}),
                              "", scratch.path, 120);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("'Z99' is no legal move here"), std::string::npos) << run.out;
  EXPECT_EQ(lines(readWholeFile(scratch.path + "/outputOpening")).size(), 1u);

  const ZelkRun missing = runZelk(experiment({"--test", "genOpen", "--inputName", "absent"}), "", scratch.path, 60);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("open absent failed"), std::string::npos) << missing.out;
}

TEST(OpeningModes, GenOpen2WritesABookAfterEveryEpochThatTheEngineLoadsAndPlays)
{
  const TestDirectory scratch("genopen2");
  const ZelkRun run = runZelk(experiment({"--test", "genOpen2", "--firstMoveFixed", "0", "--timeEpoc", "2",
                                          "--minimumSave", "50"}),
                              "", scratch.path, 300, StopWhen{"save completed", 2});
  EXPECT_EQ(run.status, -1) << "the mode runs until stopped: " << run.err;
  const std::string book = readWholeFile(scratch.path + "/opening");
  ASSERT_EQ(book.substr(0, 2), "9\n") << book;
  EXPECT_FALSE(bookCounts(book).empty());
  expectBookMove(scratch.path, "opening");
}
