// The optimisation modes: "gpOptimization" evolves term filters, "probasOptimization" six move
// probabilities, by successive halving of a population scored by GeneticProgrammingMatches;
// "compareRandomModes" matches two playout policies; "rlTest" scores a policy and the
// reinforcement-learning evaluator over the stored positions. Main thread only.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/geneticprogrammingmatches_zk.h"
#include "experiments/goexperiments_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "knowledge/geneticprogramming_zk.h"
#include "playout/interestingmovefinder_zk.h"
#include "knowledge/interestingmovefindern_dnf_zk.h"
#include "knowledge/interestingmovefinderrandom_zk.h"
#include "knowledge/interestingprobas_zk.h"
#include "otherplayers/mcscoreevaluator_zk.h"
#include "otherplayers/randomgoplayer_zk.h"
#include "players/openingdatabase_zk.h"
#include "players/rlscoreevaluator_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk::GoExperiments {

namespace {

// The settings the two evolution modes share.
struct EvolutionSettings
{
  int randomMode = 44;     // reference policy of every evaluation
  int randomMode2 = 44;    // policy evaluated once for comparison
  int nbMoyHuman = 100;    // games per evaluation in a generation's first stage
  int popSize = 100;       // individuals
  int nbGenerations = 100;
  int gobanSize = 9;       // board of the evaluation games
  bool useMedian = false;  // positions scored by the median error
  // When set, evaluations use the stored 9x9 positions and the board size in use becomes 9, though
  // the matches are still given gobanSize.
  bool usePositions = false;
  double p = 0.5;          // probability of the random reference filter
};

// Puts the active filter back when the mode ends, before the filters it evaluated are destroyed.
struct ActiveFilterRestorer
{
  // Taken when the restorer is built, so runEvolution builds it before the first evaluation.
  InterestingMoveFinder* saved = activeInterestingMoveFinder;
  ~ActiveFilterRestorer() { activeInterestingMoveFinder = saved; }
};

// The individuals of gpOptimization: random term filters of nbTerms terms of termSizes literals.
struct FilterKind
{
  // rankGeneration and evolve use a Kind only through Individual, create, fitness, mutate and the
  // three printers; create returns a new object that the caller then owns.
  typedef InterestingMoveFinderN_DNF Individual;
  int termSizes, nbTerms, nbFeatures, nbValues;

  Individual* create() const
  {
    auto* filter = new Individual;
    filter->randomInitialisation(termSizes, nbTerms, nbFeatures, nbValues);
    return filter;
  }
  // Higher is better: rankGeneration drops the lowest values and evolve keeps the largest as the
  // best.
  static double fitness(GeneticProgrammingMatches& judge, Individual* filter) { return judge.evaluateFinder(filter); }
  static void mutate(Individual& filter) { filter.mutate(0.0); }
  void printGeneration(double best, double current, int generation) const
  {
    GoTools::print("best value is %g (current best in pop %f), with %i termSizes on %i terms (gen %i)\n", best,
                   current, termSizes, nbTerms, generation);
  }
  static void printIndividual(Individual& filter)
  {
    filter.print();
    filter.printDetails();
  }
  static void printBest(Individual& filter) { filter.print(); }
};

// The individuals of probasOptimization: six probabilities for playout policy 44987.
struct ProbasKind
{
  typedef InterestingProbas Individual;

  Individual* create() const
  {
    // Only the size is set here; the six values are whatever a new InterestingProbas holds.
    auto* probas = new Individual;
    probas->resize(6);
    return probas;
  }
  static double fitness(GeneticProgrammingMatches& judge, Individual* probas) { return judge.evaluateProbas(probas); }
  static void mutate(Individual& probas) { probas.mutate(); }
  void printGeneration(double best, double current, int generation) const
  {
    GoTools::print("best value is %g (current best in pop %f), (gen %i)\n", best, current, generation);
  }
  static void printIndividual(Individual& probas) { probas.print(); }
  static void printBest(Individual& probas) { probas.print(); }
};

// One generation ranked by successive halving: the weakest half of each stage drops out, the
// survivors play twice the games; ranking and values ascending, the best last.
template <class Kind>
void rankGeneration(const std::vector<std::unique_ptr<typename Kind::Individual>>& population,
                    const EvolutionSettings& s, Database3* positions,
                    std::vector<typename Kind::Individual*>& ranked, std::vector<double>& rankedValues)
{
  // Example with popSize 100 and nbMoyHuman 100: stages of 100, 50, 25, 13, 7 and 4 individuals
  // play 100, 200, 400, 800, 1600 and 3200 games. Of these, 50, 25, 12, 6, 3 and 2 drop out, and
  // the last 2 survivors are appended, 100 in all. A population of 1 to 3 is ranked after a single
  // stage.
  typedef typename Kind::Individual Individual;
  std::vector<Individual*> competing;
  for (const auto& individual : population)
    competing.push_back(individual.get());
  std::vector<double> previous(competing.size(), 0.0);
  for (int games = s.nbMoyHuman, stage = 0;; games *= 2, stage++) {
    // A new judge each stage, so the game count doubles from stage to stage.
    GeneticProgrammingMatches judge(s.randomMode, games, s.gobanSize, s.useMedian, positions);
    const int popSizeTmp = (int)competing.size();
    ZK_ASSERT(popSizeTmp==(int)competing.size());
    std::vector<Individual*> sorted;
    std::vector<double> sortedValues;
    for (int k = 0; k < popSizeTmp; k++) {
      // From stage 1 on, the value is two thirds of this stage's score plus one third of the
      // earlier value: an earlier 0.6 and a score of 0.9 give (0.9 + 0.3) * 2/3 = 0.8. In stage 0
      // previous is 0, so the value is the plain score.
      double value = Kind::fitness(judge, competing[k]) + 0.5 * previous[k];
      if (stage >= 1)
        value *= 2.0 / 3.0;
      // Insertion keeps sortedValues ascending; lower_bound places a new value before equal ones,
      // so among ties the one scored first ranks higher.
      const int at = int(std::lower_bound(sortedValues.begin(), sortedValues.end(), value) - sortedValues.begin());
      sorted.insert(sorted.begin() + at, competing[k]);
      sortedValues.insert(sortedValues.begin() + at, value);
    }
    // Odd sizes keep the larger half: 25 individuals drop 12 and keep 13.
    const int out = popSizeTmp / 2;
    // Values are ascending within each stage's block only; a block from a later stage follows the
    // earlier ones whatever its values.
    ranked.insert(ranked.end(), sorted.begin(), sorted.begin() + out);
    rankedValues.insert(rankedValues.end(), sortedValues.begin(), sortedValues.begin() + out);
    competing.assign(sorted.begin() + out, sorted.end());
    previous.assign(sortedValues.begin() + out, sortedValues.end());
    // Stops once fewer than 4 remain; a stage of 4 still runs and leaves 2.
    if (competing.size() < 4)
      break;
  }
  // The survivors come last with their blended values, so ranked.back() is the top of the final
  // stage.
  ranked.insert(ranked.end(), competing.begin(), competing.end());
  rankedValues.insert(rankedValues.end(), previous.begin(), previous.end());
}

template <class Kind>
void evolve(const Kind& kind, const EvolutionSettings& s, Database3* positions)
{
  typedef typename Kind::Individual Individual;
  std::vector<std::unique_ptr<Individual>> population;
  for (int i = 0; i < s.popSize; i++)
    population.emplace_back(kind.create());
  // A copy, so the best outlives the replacement of its generation; bestValue starts at 0, so best
  // stays null until some value exceeds 0, and in that case printBest is skipped.
  std::unique_ptr<Individual> best;
  double bestValue = 0.0;
  InterestingMoveFinder* const previousFilter = activeInterestingMoveFinder;
  for (int generation = 0; generation < s.nbGenerations; generation++) {
    std::vector<Individual*> ranked;
    std::vector<double> rankedValues;
    rankGeneration<Kind>(population, s, positions, ranked, rankedValues);
    if (rankedValues.back() > bestValue) {
      best = std::make_unique<Individual>(*ranked.back());
      bestValue = rankedValues.back();
    }
    kind.printGeneration(bestValue, rankedValues.back(), generation);
    Kind::printIndividual(*ranked.back());
    // rankGeneration puts every individual in ranked exactly once.
    ZK_ASSERT(population.size()==ranked.size());

    std::vector<std::unique_ptr<Individual>> next(s.popSize);
    // Each of the best popSize/10 fills five slots, one unchanged copy and four mutated ones. With
    // popSize 100 the top 10 fill slots 0 to 49 and fresh individuals fill the other 50; below 10
    // nobody is kept.
    for (int a = 0; a < s.popSize / 10; a++)
      for (int c = 0; c < 5; c++) {
        next[5 * a + c] = std::make_unique<Individual>(*ranked[ranked.size() - 1 - a]);
        if (c > 0)
          Kind::mutate(*next[5 * a + c]);
      }
    for (auto& slot : next)
      if (!slot)
        slot.reset(kind.create());
    // The old generation goes; none of it may stay installed.
    activeInterestingMoveFinder = previousFilter;
    // The old population goes out with next at the end of this pass; the pointers in ranked are
    // not used after it.
    population.swap(next);
  }
  if (best)
    Kind::printBest(*best);
}

// The stored positions of a book file, or null after a message naming the mode and the file when
// the file is missing or holds no position.
std::unique_ptr<Database3> storedPositions(const char* word, const std::string& fileName)
{
  // Stored positions are read as 9x9 boards; the entries are fetched only to detect an empty book.
  auto book = std::make_unique<Database3>(9, false);
  if (!ExperimentModes::loadStoredPositions(word, fileName, *book))
    return nullptr;
  std::vector<Database3::Key> keys;
  std::vector<Location> numbers;
  book->getAllEntries(keys, numbers);
  if (keys.empty()) {
    ExperimentModes::refuse(word, "the positions file \"" + fileName + "\" holds no position");
    return nullptr;
  }
  return book;
}

// The settings of an evolution mode; false after a message for a value below its bound.
bool readEvolutionSettings(const char* word, int argc, char** argv, EvolutionSettings& s)
{
  // Only nbMoyHuman and popSize are bounded; an nbGenerations of 0 or less runs no generation and
  // prints no best.
  s.randomMode = intOption(argc, argv, "randomMode", 44);
  s.randomMode2 = intOption(argc, argv, "randomMode2", 44);
  s.nbMoyHuman = intOption(argc, argv, "nbMoyHuman", 100);
  s.popSize = intOption(argc, argv, "popSize", 100);
  s.nbGenerations = intOption(argc, argv, "nbGenerations", 100);
  if (s.nbMoyHuman < 1)
    return ExperimentModes::refuse(word, "nbMoyHuman must be at least 1");
  if (s.popSize < 1)
    return ExperimentModes::refuse(word, "popSize must be at least 1");
  return true;
}

// The common start of the evolution modes: positions, the comparison policy and the three
// reference filters, then the evolution itself.
template <class Kind>
bool runEvolution(const char* word, const Kind& kind, const EvolutionSettings& s, const std::string& positionsFile)
{
  // Stored positions are 9x9 boards; the matches without them play on gobanSize.
  ExperimentModes::useBoardSize(s.usePositions ? 9 : s.gobanSize);
  // Owned here and handed to the judge and to evolve as a raw pointer; it is declared before both
  // and so outlives them.
  std::unique_ptr<Database3> positions;
  if (s.usePositions && !(positions = storedPositions(word, positionsFile)))
    return false;
  InterestingMoveFinderRandom finderRandom(s.p);
  InterestingMoveFinderAlways finderAlways;
  InterestingMoveFinderNever finderNever;
  const ActiveFilterRestorer restorer;
  // This judge serves only the reference scores printed before the evolution; each stage of
  // rankGeneration builds its own.
  GeneticProgrammingMatches judge(s.randomMode, s.nbMoyHuman, s.gobanSize, s.useMedian, positions.get());
  const double comparison = judge.evaluateRandomMode(s.randomMode2);
  GoTools::print("%i: %g\n", s.randomMode2, comparison);
  const double random = judge.evaluateFinder(&finderRandom);
  const double always = judge.evaluateFinder(&finderAlways);
  const double never = judge.evaluateFinder(&finderNever);
  // The game count is printed rounded down to even: an nbMoyHuman of 101 shows 100.
  GoTools::print("finderRandom %g, finderAlways %g, finderNever %g, randomMode %i %g, over %i runs against %i\n",
                 random, always, never, s.randomMode2, comparison, s.nbMoyHuman / 2 * 2, s.randomMode);
  evolve(kind, s, positions.get());
  return true;
}

} // namespace

bool gpOptimization(int argc, char** argv)
{
  const char* word = "gpOptimization";
  GoTools::srandByTime();
  EvolutionSettings s;
  if (!readEvolutionSettings(word, argc, argv, s))
    return false;
  FilterKind kind;
  kind.nbTerms = intOption(argc, argv, "nbTerms", 3);
  kind.termSizes = intOption(argc, argv, "termSizes", 3);
  kind.nbFeatures = PlayoutSettings::use25BlocksForGP != 0 ? 24 : 8;
  kind.nbValues = PlayoutSettings::useLibertiesForGP ? 8 : 4;
  if (kind.nbTerms < 1)
    return ExperimentModes::refuse(word, "nbTerms must be at least 1");
  if (kind.termSizes < 1)
    return ExperimentModes::refuse(word, "termSizes must be at least 1");
  // The Beagle path returns before gobanSize, useMedian, fileName, usePositions and p are read;
  // nbTerms and termSizes are checked but not passed to it.
  if (intOption(argc, argv, "withBeagle", 0) != 0) {
    GeneticProgramming::optimizeWithBeagle(argc, argv, s.randomMode, s.popSize);
    return true;
  }
  s.gobanSize = intOption(argc, argv, "gobanSize", 9);
  s.useMedian = intOption(argc, argv, "useMedian", 0) != 0;
  std::string fileName = "resPositions";
  findStringOption(argc, argv, "fileName", fileName);
  s.usePositions = intOption(argc, argv, "usePositions", 0) != 0;
  findDoubleOption(argc, argv, "p", s.p);
  return runEvolution(word, kind, s, fileName);
}

bool probasOptimization(int argc, char** argv)
{
  const char* word = "probasOptimization";
  GoTools::srandByTime();
  EvolutionSettings s;
  if (!readEvolutionSettings(word, argc, argv, s))
    return false;
  s.gobanSize = intOption(argc, argv, "gobanSize", 9);
  s.useMedian = intOption(argc, argv, "useMedian", 0) != 0;
  s.usePositions = intOption(argc, argv, "usePositions", 0) != 0;
  findDoubleOption(argc, argv, "p", s.p);
  // Unlike gpOptimization, this mode takes no option for the positions file: it is always
  // resPositions.
  return runEvolution(word, ProbasKind(), s, "resPositions");
}

bool compareRandomModes(int argc, char** argv)
{
  const int randomMode = intOption(argc, argv, "randomMode", 1);
  // randomMode2 defaults to randomMode, so without it a policy is matched against itself.
  const int randomMode2 = intOption(argc, argv, "randomMode2", randomMode);
  const int nbRuns = intOption(argc, argv, "nbRuns", 10);
  const int gobanSize = intOption(argc, argv, "gobanSize", 9);
  if (nbRuns < 0)
    return ExperimentModes::refuse("compareRandomModes", "nbRuns must not be negative");
  ExperimentModes::useBoardSize(gobanSize);
  RandomGoPlayer a(randomMode, 7.5), b(randomMode2, 7.5);
  // Each half plays nbRuns / 2 games with the two players in swapped order, and the score is the
  // mean of 1 minus the first rate and the second rate; an odd nbRuns drops a game, so 11 gives 5
  // and 5.
  const double x = 1 - MCScoreEvaluator::blackWinRate(&a, &b, Goban(gobanSize, gobanSize), nbRuns / 2);
  const double y = MCScoreEvaluator::blackWinRate(&b, &a, Goban(gobanSize, gobanSize), nbRuns / 2);
  GoTools::print("score = %f\n", (x + y) / 2);
  return true;
}

bool rlTest(int argc, char** argv)
{
  const char* word = "rlTest";
  GoTools::srandByTime();
  const int nbMoyHuman = intOption(argc, argv, "nbMoyHuman", 100);
  const int gobanSize = intOption(argc, argv, "gobanSize", 9);
  const bool useMedian = intOption(argc, argv, "useMedian", 0) != 0;
  const int randomMode = intOption(argc, argv, "randomMode", 201544);
  const bool usePositions = intOption(argc, argv, "usePositions", 1) != 0;
  const bool simplySavePosition = intOption(argc, argv, "simplySavePosition", 0) != 0;
  const bool doRL = intOption(argc, argv, "doRL", 1) != 0;
  if (nbMoyHuman < 1)
    return ExperimentModes::refuse(word, "nbMoyHuman must be at least 1");
  // Only converts resPositions into evaluation-positions and returns; the load before it refuses a
  // missing or empty file first, and the book it loads is thrown away.
  if (simplySavePosition) {
    ExperimentModes::useBoardSize(9);
    if (!storedPositions(word, "resPositions"))
      return false;
    if (std::string why; !GeneticProgrammingMatches::convertPositions("resPositions", "evaluation-positions", &why))
      return ExperimentModes::refuse(word, why);
    return true;
  }
  ExperimentModes::useBoardSize(usePositions ? 9 : gobanSize);
  std::unique_ptr<Database3> positions;
  if (usePositions && !(positions = storedPositions(word, "resPositions")))
    return false;
  GeneticProgrammingMatches judge(randomMode, nbMoyHuman, gobanSize, useMedian, positions.get());
  // The policy is scored against itself, since the judge's reference is the same randomMode.
  const double rRM = judge.evaluateRandomMode(randomMode);
  double rRL = 0;
  // rlGoParameters reads the options before the evaluator is built; with doRL 0, rRL is printed as
  // 0.
  if (doRL) {
    rlGoParameters(argc, argv);
    RlScoreEvaluator evaluator(nullptr, 0, 0, 1, 1.0);
    rRL = judge.evaluate(&evaluator);
  }
  GoTools::print("rRM %g, rRL %g\n", rRM, rRL);
  return true;
}

} // namespace Zelk::GoExperiments
