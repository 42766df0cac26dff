// Small pattern store: the CPU time of compiling its tree, and classifications per second of the
// tree against trying the patterns one by one, on every empty point of random 19x19 positions.
// The pattern file is written first: random 3x3 diagrams around the move point (cells of
// ".XOxo|?", the move point in the centre), which keeps the tree within the 8 neighbours.
// Usage: bench/smallpatterns_bench [diagrams, default 1000] [seconds per measure, default 2]
//        [pattern file to write, default smallpatterns_bench.db]

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanlocation_zk.h"
#include "foundations/cputimer_zk.h"
#include "knowledge/smallpatternsdatabase_zk.h"
#include "knowledge/spdecisiontree_zk.h"

using namespace Zelk;

namespace {

void writePatternFile(const std::string& path, int diagrams, std::mt19937& random)
{
  const char cells[] = ".XOxo|??";
  std::ofstream out(path);
  for (int d = 0; d < diagrams; d++) {
    out << "Pattern p" << d << "\n\n";
    for (int r = 0; r < 3; r++) {
      for (int c = 0; c < 3; c++)
        out << (r == 1 && c == 1 ? '*' : cells[random() % 8]);
      out << "\n";
    }
    out << "\n";
  }
}

// Random 19x19 positions of about `stones` stones, half with each side to move.
std::vector<Goban> positions(int count, int stones, std::mt19937& random)
{
  std::vector<Goban> result;
  for (int p = 0; p < count; p++) {
    Goban goban(19, 19);
    for (int s = 0; s < stones; s++) {
      goban.playerColor = random() % 2 ? BLACK : WHITE;
      const Location l = goban.indexOnArray(random() % 19, random() % 19);
      if (goban.isLegal(l))
        goban.playMoveOnGoban(l);
    }
    goban.playerColor = p % 2 ? BLACK : WHITE;
    result.push_back(goban);
  }
  return result;
}

// Classifies every empty point of every position, again and again for `seconds` of CPU time;
// classifications per second, and the points accepted in one round in accepted.
double measure(const SmallPatternsDatabase& db, const std::vector<Goban>& boards, double seconds, long& accepted)
{
  long done = 0;
  CPUTimer timer;
  do {
    accepted = 0;
    for (const Goban& g : boards)
      for (int r = 0; r < 19; r++)
        for (int c = 0; c < 19; c++) {
          const Location l = g.indexOnArray(r, c);
          if (g.gobanState[l] != EMPTY)
            continue;
          accepted += db.classify(g, l);
          done++;
        }
  } while (timer.getTime() < seconds);
  return done / timer.getTime();
}

} // namespace

int main(int argc, char** argv)
{
  const int diagrams = argc > 1 ? std::atoi(argv[1]) : 1000;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 2.0;
  const std::string path = argc > 3 ? argv[3] : "smallpatterns_bench.db";
  std::mt19937 random(2024);
  Goban reference(19, 19);
  GobanLocation::resize(reference);
  writePatternFile(path, diagrams, random);

  SmallPatternsDatabase db;
  std::string why;
  if (!db.loadFromFile(path.c_str(), 0, &why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  const std::vector<Goban> boards = positions(40, 150, random);
  long acceptedByPatterns = 0, acceptedByTree = 0;
  const double byPatterns = measure(db, boards, seconds, acceptedByPatterns);
  CPUTimer compile;
  db.buildTreeFromPatterns();
  const double compileSeconds = compile.getTime();
  const double byTree = measure(db, boards, seconds, acceptedByTree);
  std::printf("%d diagrams (%zu orientations): compile %.3f s CPU, %ld tree nodes\n", diagrams, db.patterns.size(),
              compileSeconds, db.tree->root->nodeCount());
  std::printf("pattern by pattern: %.0f classifications/s; tree: %.0f classifications/s (x%.1f)\n", byPatterns,
              byTree, byTree / byPatterns);
  std::printf("accepted points per round: %ld by the patterns, %ld by the tree\n", acceptedByPatterns,
              acceptedByTree);
  return acceptedByPatterns == acceptedByTree ? 0 : 2;
}
