#pragma once
// GeneticProgrammingMatches: the genetic-programming work that plays games. The fitness of
// players, evaluators, playout policies, probability vectors and move filters, over the stored
// positions of a position book or in a match against a reference policy; the comparison of two
// filters, the export of the stored positions as SGF files and the mode "learnPatterns". Main
// thread only. The pattern statistics and the fitness of a list of errors are GeneticProgramming's
// (src/knowledge).

#include <string>
#include <vector>

namespace Zelk {

class Database3;
class GoPlayer;
class InterestingMoveFinder;
class InterestingProbas;
class ScoreEvaluator;

class GeneticProgrammingMatches
{
public:
  // ================= Stored positions =================
  // Stores the five settings; positions (may be null) stays the caller's.
  GeneticProgrammingMatches(int randomMode, int nbMoy, int gobanSize, bool useMedian, Database3* positions);
  // Empties keys and fills it with the key of every stored entry (the book's order); per entry,
  // whether black wins it (every move number but 60). positions must not be null.
  std::vector<bool> getResultsOfPositions(std::vector<std::vector<unsigned>>& keys) const;

  int randomMode;       // reference playout policy of the matches
  int nbMoy;            // games per stored position, or per match
  int gobanSize;        // side of the matches' empty board
  Database3* positions; // the stored positions, or null; not owned
  bool useMedian;       // fitness by the median error instead of the root mean square

  // ================= Fitness by games =================
  // Fitness in [0, 1] of a player over the stored positions: nbMoy self-play games from each,
  // each position shown with its error; 0 without stored positions. nbMoy >= 1.
  double evaluate(GoPlayer* player);
  // The same for an evaluator called nbMoy times per position, a value above 7.5 a black win.
  double evaluate(ScoreEvaluator* evaluator);
  // A playout policy's fitness: over the stored positions, or without them its win rate against
  // randomMode over (nbMoy + 1) / 2 games per colour on an empty gobanSize board.
  double evaluateRandomMode(int mode);
  // Installs the probabilities for policy 44987 and scores that policy (left installed).
  double evaluateProbas(InterestingProbas* probas);
  // Installs the filter as the active filter and scores policy 987654321 (left installed: the
  // caller keeps the filter alive while it is).
  double evaluateFinder(InterestingMoveFinder* finder);
  // Win rate of policy 987654321 driven by first against 987654322 driven by second, (nbGames + 1)
  // / 2 games per colour on empty gobanSize boards. Leaves both filters installed.
  double compareFinders(InterestingMoveFinder* first, InterestingMoveFinder* second, int nbGames);
  // Writes each stored position of a 9x9 book file as prefix<i>.sgf, named by its known result.
  // false, with the file in *why when given, at the first record that cannot be written.
  static bool convertPositions(const char* positionsFile, const char* prefix, std::string* why = nullptr);

  // ================= Pattern learning mode =================
  // The mode "learnPatterns". false, with a message, for nbMoy or nbPositions below 1, a learning
  // type without a success rule, or no stored positions in "resPositions".
  static bool learnPatterns(int argc, char** argv);
};

} // namespace Zelk
