// The player kinds of the builder other than the tree-search kind: one small builder per kind in
// one table, with what each kind needs that this build may lack, and the start-up checks of their
// options.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "frontend/builderoptions_zk.h"
#include "frontend/goexperimentsstartup_zk.h"
#include "otherplayers/goplayerfactory_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"
#include "otherplayers/mcscoreevaluator_zk.h"
#include "otherplayers/randomgoplayer_zk.h"
#include "otherplayers/zonemcgoplayer_zk.h"
#include "players/qscoreevaluator_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "selection/moveselector1_zk.h"
#include "selection/uctselector1_zk.h"
#include "tree/uctupdator_zk.h"

namespace Zelk::GoExperiments {

namespace {

using KindBuilder = std::function<GoPlayerFactory*(const BuilderOptions& o, int randomMode, std::string& label)>;

// Ignores every option: the random mode comes from the caller's randomMode argument, not from a
// "randomMode" option as in the minimax and simplified tree-search builders.
GoPlayerFactory* buildRandom(const BuilderOptions&, int randomMode, std::string&)
{
  return new RandomPlayerFactory(randomMode);
}

GoPlayerFactory* buildRandomNear(const BuilderOptions& o, int, std::string&)
{
  // For this kind otherPlayersConfigurationError refuses a patternSize that is not odd from 1 to
  // 19, so when that check has run the cast to unsigned below sees only a small positive side (5
  // by default).
  const int thresholdRandom = o.i("thresholdRandom", 20), patternSize = o.i("patternSize", 5);
  const int stableRegion = o.i("stableRegion", 0), useFirstMove = o.i("useFirstMove", 0);
  const int chooseNearestFromCenter = o.i("chooseNearestFromCenter", 0);
  return new RandomNearPlayerFactory(thresholdRandom, (unsigned)patternSize, stableRegion != 0, useFirstMove != 0,
                                     chooseNearestFromCenter != 0, nullptr);
}

// The fixed triple of the simplified tree-search kinds: MoveSelector1 (formula 4), the final choice
// by mode 0 and the win-rate back-up; the factory keeps clones.
InnerMCGoPlayerFactory* simpleTreeSearchFactory(double p1, double p2)
{
  // Only p1 and p2 vary between kinds; formula 4, mode 0 and p1 are also what
  // otherPlayersConfigurationError hands to MoveSelector1::configurationError, so a change to
  // these arguments must be matched there.
  MoveSelector1 treePolicy(4, 0, 1.0, 0, p1, p2, 10000.0, 0.4, 0.25);
  UCTSelector1 finalChoice(0);
  UCTUpdator updator(1.0, 0, 1, 2, 0);
  return new InnerMCGoPlayerFactory(&treePolicy, &finalChoice, &updator);
}

// Formats one real through a 64-byte buffer; snprintf cuts longer text rather than overrunning it.
// With "%4.2f", 1.0 gives "1.00"; with "%f" it gives "1.000000".
std::string realText(const char* format, double value)
{
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// p1 = 1.0 and p2 = 0.5 give "p1_1.00_p2_0.50".
std::string p1p2Label(double p1, double p2) { return "p1_" + realText("%4.2f", p1) + "_p2_" + realText("%4.2f", p2); }

// Reads its own "randomMode" option (default 1) for both random modes and ignores the caller's
// randomMode; nbTotalSimulations -1 keeps the time budget.
GoPlayerFactory* buildTreeSearch2(const BuilderOptions& o, int, std::string& label)
{
  const double p1 = o.d("p1", 1.0), p2 = o.d("p2", 1.0);
  const int nbSimulationsForEachNode = o.i("nbSimulationsForEachNode", 1);
  const int nbTotalSimulations = o.i("nbTotalSimulations", -1);
  const int randomMode = o.i("randomMode", 1);
  label = p1p2Label(p1, p2);
  InnerMCGoPlayerFactory* factory = simpleTreeSearchFactory(p1, p2);
  factory->setUseOpeningDatabase(false);
  factory->setNbSimulationsForEachNode(nbSimulationsForEachNode);
  factory->setNbTotalSimulations(nbTotalSimulations);
  factory->setRandomModes(randomMode, randomMode);
  return factory;
}

GoPlayerFactory* buildTreeSearch3(const BuilderOptions& o, int, std::string& label)
{
  const double p1 = o.d("p1", 1.0), p2 = o.d("p2", 1.0);
  const int nbSimulationsForEachNode = o.i("nbSimulationsForEachNode", 1);
  const int thresholdRandom = o.i("thresholdRandom", 20);
  int patternSize = o.i("patternSize", 5);
  const int nbTotalSimulations = o.i("nbTotalSimulations", -1);
  const int useEvaluator = o.i("useEvaluator", 1);
  const int stableRegion = o.i("stableRegion", 0), useFirstMove = o.i("useFirstMove", 0);
  const int chooseNearestFromCenter = o.i("chooseNearestFromCenter", 0);
  double alphaSame = o.d("alphaSame", 1.0), alphaOther = o.d("alphaOther", 1.0);
  // With randAlphas on, two fresh alphas replace the options' values, each twice a product of two
  // uniform draws; the label below is built afterwards, so it records the values actually used.
  if (o.i("randAlphas", 0) != 0) {
    const double u1 = GoTools::zelkRandUniform(), u2 = GoTools::zelkRandUniform();
    const double u3 = GoTools::zelkRandUniform(), u4 = GoTools::zelkRandUniform();
    alphaSame = 2 * u1 * u2;
    alphaOther = 2 * u3 * u4;
  }
  // 3 plus twice an integer is always odd: a draw of 0 gives 3, a draw of 1 gives 5. This is why
  // the start-up check skips patternSize when randPatternSize is on.
  if (o.i("randPatternSize", 0) != 0)
    patternSize = 3 + 2 * GoTools::zelkRand(2);
  // Every option that shapes the player goes into the label, so runs with different settings get
  // different labels.
  label = "nbTotalSimulations_" + std::to_string(nbTotalSimulations) + "_" + p1p2Label(p1, p2) +
          "_thresholdRandom_" + std::to_string(thresholdRandom) + "_patternSize_" + std::to_string(patternSize) +
          "_alphaSame_" + realText("%f", alphaSame) + "_alphaOther_" + realText("%f", alphaOther) + "_useEval_" +
          std::to_string(useEvaluator) + "_stable_" + std::to_string(stableRegion) + "_useFirstMove_" +
          std::to_string(useFirstMove) + "_nearestCenter_" + std::to_string(chooseNearestFromCenter);
  InnerMCGoPlayerFactory* factory = simpleTreeSearchFactory(p1, p2);
  factory->setUseOpeningDatabase(false);
  factory->setNbSimulationsForEachNode(nbSimulationsForEachNode);
  // Shared by every simulation player made from the factory: lives until the process ends.
  QScoreEvaluatorFromSimpleHeuristic* evaluator =
      useEvaluator != 0 ? new QScoreEvaluatorFromSimpleHeuristic(3, alphaSame, alphaOther) : nullptr;
  GoTools::keepUntilExit(evaluator);
  RandomNearPlayerFactory simulationPlayers(thresholdRandom, (unsigned)patternSize, stableRegion != 0,
                                            useFirstMove != 0, chooseNearestFromCenter != 0, evaluator);
  factory->setSubFactory(&simulationPlayers);
  factory->setNbTotalSimulations(nbTotalSimulations);
  return factory;
}

GoPlayerFactory* buildTreeSearch4(const BuilderOptions& o, int, std::string& label)
{
  const double p1 = o.d("p1", 1.0), p2 = o.d("p2", 1.0);
  const int nbSimulationsForEachNode = o.i("nbSimulationsForEachNode", 1);
  const double noiseLevel = o.d("noiseLevel", 0.0);
  label = p1p2Label(p1, p2) + "_noiseLevel_" + realText("%f", noiseLevel);
  InnerMCGoPlayerFactory* factory = simpleTreeSearchFactory(p1, p2);
  // The only kind built here that turns the opening database on; kinds 2 and 3 turn it off.
  factory->setUseOpeningDatabase(true);
  factory->setNbSimulationsForEachNode(nbSimulationsForEachNode);
  factory->setNoiseLevel(noiseLevel);
  // A simulation budget, as kinds 2 and 3 take it; -1 keeps the time budget.
  factory->setNbTotalSimulations(o.i("nbTotalSimulations", -1));
  return factory;
}

// The minimax search over GNU Go takes no evaluator of its own and needs a depth from 1 to 722, as
// otherPlayersConfigurationError requires of every MinimaxPlayer kind.
GoPlayerFactory* buildMinimaxGnugo(const BuilderOptions& o, int, std::string& label)
{
  const int depth = o.i("depth", 1);
  label = "Gnugo_" + std::to_string(depth);
  return new MinimaxPlayerFactory(depth, nullptr, true);
}

// A minimax factory whose last ply is valued by games of player against itself (owned by the
// referee); the factory owns the evaluator.
GoPlayerFactory* minimaxOverGamesOf(GoPlayer* player, int depth)
{
  // The same player is handed in for both sides, so the referee's games are that player against
  // itself.
  MCScoreEvaluator* referee = new MCScoreEvaluator(player, player, 0.0, 0.0, true, true);
  referee->setGameParameters(-1, true);
  MinimaxPlayerFactory* factory = new MinimaxPlayerFactory(depth, new QScoreEvaluatorFromScore(referee, 1), false);
  factory->setOwnsEvaluator(true);
  return factory;
}

GoPlayerFactory* buildMinimaxRandom(const BuilderOptions& o, int, std::string& label)
{
  const int depth = o.i("depth", 1), randomMode = o.i("randomMode", 1);
  // The komi option reaches only the random player that plays the valuation games;
  // buildMinimaxNearRandom fixes 7.5 for its player instead.
  const double komi = o.d("komi", 7.5);
  label = "Random_" + std::to_string(depth);
  return minimaxOverGamesOf(new RandomGoPlayer(randomMode, komi), depth);
}

GoPlayerFactory* buildMinimaxNearRandom(const BuilderOptions& o, int, std::string& label)
{
  const int depth = o.i("depth", 1);
  const int thresholdRandom = o.i("thresholdRandom", 20), patternSize = o.i("patternSize", 5);
  const int stableRegion = o.i("stableRegion", 0), useFirstMove = o.i("useFirstMove", 0);
  const int chooseNearestFromCenter = o.i("chooseNearestFromCenter", 0);
  // Unlike the label of kind 3, this one leaves out chooseNearestFromCenter, so two runs differing
  // only there share a label.
  label = "NearRandom_" + std::to_string(depth) + "_thresholdRandom_" + std::to_string(thresholdRandom) +
          "_patternSize_" + std::to_string(patternSize) + "_stable_" + std::to_string(stableRegion) +
          "_useFirstMove_" + std::to_string(useFirstMove);
  return minimaxOverGamesOf(new RandomGoPlayerNear(thresholdRandom, patternSize, stableRegion != 0,
                                                   useFirstMove != 0, chooseNearestFromCenter != 0, nullptr, 7.5),
                            depth);
}

GoPlayerFactory* buildRL(const BuilderOptions& o, int, std::string&)
{
  // Called for its printing of the pairs; the list it returns is not used, and the label stays as
  // the caller gave it.
  rlGoParameters(o.argc, o.argv);
  // The outside engine is not part of this program: its handle only has to exist.
  static char wrapper = 0;
  return new RLGoPlayerFactory(&wrapper);
}

// One strength of GNU Go.
struct GnuGoSettings
{
  bool timeMode = false;      // the fast timed mode instead of a level
  int level = 0;              // GNU Go's level
  bool japaneseRules = false; // Japanese rules instead of Chinese
};

KindBuilder gnugo(GnuGoSettings settings)
{
  // The settings are captured by value, so the table entry keeps them; isStochastic is read each
  // time a factory is built. gnugoFast, for example, gets timeMode true, level 0 and Chinese
  // rules.
  return [settings](const BuilderOptions& o, int, std::string&) -> GoPlayerFactory* {
    return new GnuGoPlayerFactory(settings.timeMode, o.i("isStochastic", 0), settings.level, settings.japaneseRules);
  };
}

GoPlayerFactory* buildZelkChild(const BuilderOptions& o, int, std::string&)
{
  // With arguments "ZelkGTPSplit --a@1 --b@2" the text is "--a 1 --b 2 --srandByTime on ".
  const std::string text = childEngineOptions(o.argc, o.argv);
  GoTools::print("option = %s\n", text.c_str());
  return new GTPZelkPlayerFactory(text);
}

// One tree-search player, built by the builder's own tree-search kind, searching zone by zone.
GoPlayerFactory* buildZone(const BuilderOptions& o, int randomMode, std::string&)
{
  const int zoneMCMode = o.i("zoneMCMode", 1), chooseZoneMode = o.i("chooseZoneMode", 0);
  std::string scratchLabel;
  // Goes back through the builder with the tree-search kind, so the zone player's search takes the
  // same options as a plain InnerMCGoPlayer; that label is thrown away and the caller's label is
  // left as it was.
  std::unique_ptr<GoPlayerFactory> inner(createPlayerFactory(o.argc, o.argv, "InnerMCGoPlayer", scratchLabel));
  if (!inner)
    return nullptr;
  std::unique_ptr<GoPlayer> made(inner->createPlayer());
  // A made player of another type is deleted by made on return, and the zone kind yields null, as
  // it does when the inner factory cannot be built.
  InnerMCGoPlayer* player = dynamic_cast<InnerMCGoPlayer*>(made.get());
  if (!player)
    return nullptr;
  // From here the player is no longer deleted by this function; inner, the factory that made it,
  // is still deleted on return.
  made.release();
  ZoneMCGoPlayerFactory* factory =
      new ZoneMCGoPlayerFactory(player, createZonesScoreEvaluator(o.argc, o.argv, randomMode, zoneMCMode));
  factory->setMode(chooseZoneMode);
  return factory;
}

// How a kind searches: not at all, with the triple that the options choose ("playerName"), or with
// the fixed MoveSelector1 triple of the simplified kinds.
enum class Search { none, optionTriple, fixedTriple };

// One row of the kinds table: the name the player option must match, how that kind searches, its
// builder, and what it lacks in this build.
struct Kind
{
  const char* name;
  Search search;
  // In this table only InnerMCGoPlayer has a null builder, so createOtherPlayerFactory returns
  // null for it.
  KindBuilder build;   // null: not built here
  // Every row here has null, so playerKindError refuses only names not in the table.
  const char* missing; // what the kind needs that this build lacks; null when it is built
};

// In the builder's order of comparison. The tree-search kind "InnerMCGoPlayer" has its own builder.
const Kind kinds[] = {
    {"InnerMCGoPlayer", Search::optionTriple, nullptr, nullptr},
    {"InnerMCGoPlayer2", Search::fixedTriple, buildTreeSearch2, nullptr},
    {"InnerMCGoPlayer3", Search::fixedTriple, buildTreeSearch3, nullptr},
    {"InnerMCGoPlayer4", Search::fixedTriple, buildTreeSearch4, nullptr},
    {"MinimaxPlayerGnugo", Search::none, buildMinimaxGnugo, nullptr},
    {"MinimaxPlayerRandom", Search::none, buildMinimaxRandom, nullptr},
    {"MinimaxPlayerNearRandom", Search::none, buildMinimaxNearRandom, nullptr},
    {"RandomGoPlayer", Search::none, buildRandom, nullptr},
    {"RLGoPlayer", Search::none, buildRL, nullptr},
    {"RandomGoPlayerNear", Search::none, buildRandomNear, nullptr},
    {"gnugoFast", Search::none, gnugo({.timeMode = true}), nullptr},
    {"gnugoDefault", Search::none, gnugo({.level = 8}), nullptr},
    {"gnugoStrong", Search::none, gnugo({.level = 16}), nullptr},
    {"gnugoDefaultJap", Search::none, gnugo({.level = 8, .japaneseRules = true}), nullptr},
    {"ZelkGTP", Search::none, buildZelkChild, nullptr},
    {"Zone", Search::optionTriple, buildZone, nullptr},
};

// Exact, case-sensitive comparison with the first matching row: "gnugodefault" is not a kind.
const Kind* findKind(const std::string& name)
{
  for (const Kind& kind : kinds)
    if (name == kind.name)
      return &kind;
  return nullptr;
}

} // namespace

// Yields null for an unknown name, for InnerMCGoPlayer, and when a builder gives up (buildZone
// can), so the caller must test the result.
GoPlayerFactory* createOtherPlayerFactory(int argc, char** argv, const std::string& name, int randomMode,
                                          std::string& label)
{
  const Kind* kind = findKind(name);
  if (!kind || !kind->build)
    return nullptr;
  return kind->build(BuilderOptions{argc, argv}, randomMode, label);
}

// True for InnerMCGoPlayer, the three simplified kinds and Zone; readGTPSettings uses it to
// multiply the time budget by nbThreads, and playGTP starts no child engine for these kinds.
bool isTreeSearchKind(const std::string& name)
{
  const Kind* kind = findKind(name);
  return kind && kind->search != Search::none;
}

// True only for InnerMCGoPlayer and Zone, the two rows whose triple comes from the options.
bool usesTripleOptions(const std::string& name)
{
  const Kind* kind = findKind(name);
  return kind && kind->search == Search::optionTriple;
}

// An empty string means the name is accepted.
std::string playerKindError(const std::string& name)
{
  const Kind* kind = findKind(name);
  if (!kind)
    return "'" + name + "' is not a player kind of this build";
  if (kind->missing)
    return "'" + name + "' needs " + kind->missing + ", not part of this build";
  return "";
}

// Returns the first refusal met, in the order below; the timeout is checked whatever the kind.
std::string otherPlayersConfigurationError(int argc, char** argv)
{
  const BuilderOptions o{argc, argv};
  const double timeout = o.d("childEngineTimeout", GTPGoPlayer::childEngineTimeout);
  // The isfinite test is needed: a NaN timeout makes "timeout <= 0" false and would pass.
  if (!std::isfinite(timeout) || timeout <= 0)
    return refusal("childEngineTimeout", "must be a positive number of seconds");
  const std::string kind = o.s("player", "InnerMCGoPlayer");
  if (kind == "RandomGoPlayerNear" || kind == "MinimaxPlayerNearRandom" ||
      (kind == "InnerMCGoPlayer3" && o.i("randPatternSize", 0) == 0)) {
    const int patternSize = o.i("patternSize", 5);
    // 5 and 7 pass; 4 is refused as even, 21 as larger than the largest board.
    if (patternSize <= 0 || patternSize % 2 == 0 || patternSize > 19)
      return refusal("patternSize", "the window side must be odd, from 1 to 19 (the largest board)");
  }
  if (kind == "RandomGoPlayerNear" || kind == "MinimaxPlayerNearRandom" || kind == "InnerMCGoPlayer3") {
    // A number of free points (its sign says on which side of it the moves are random).
    const int threshold = o.i("thresholdRandom", 20);
    // 19 × 19 = 361 points, so a threshold is refused only beyond the whole board on either side.
    if (threshold < -19 * 19 || threshold > 19 * 19)
      return refusal("thresholdRandom", "must be from -361 to 361, the points of the largest board");
  }
  if (kind == "Zone") {
    const int chooseZoneMode = o.i("chooseZoneMode", 0);
    if (chooseZoneMode != 0 && chooseZoneMode != 1)
      return refusal("chooseZoneMode", "must be 0 (every zone) or 1 (the first zone)");
    const int zoneMCMode = o.i("zoneMCMode", 1);
    if (zoneMCMode < 1 || zoneMCMode > 6)
      return refusal("zoneMCMode", "must be from 1 to 6");
    const int zoneScoreBlockMode = o.i("zoneScoreBlockMode", 3);
    if (zoneScoreBlockMode < 1 || zoneScoreBlockMode > 3)
      return refusal("zoneScoreBlockMode", "must be 1, 2 or 3");
    // Zone also needs cfgMode 2, since its evaluator divides the board with the common-fate graph
    // and simulates with the string table.
    if (o.i("cfgMode", 0) != 2)
      return refusal("player", "the zone player's evaluator needs the common-fate graph (to divide the board) and "
                               "the string table (for its zone simulations): cfgMode 2");
    // The fast-board descent offers every empty point, also those outside a zone's restricted board.
    if (o.i("useFastBoard", 0) != 0)
      return refusal("useFastBoard", "the zone player searches restricted boards, which the fast-board descent does "
                                     "not know: useFastBoard 0 (no board-size preset)");
  }
  // rfind at position 0 is a prefix test, so it covers MinimaxPlayerGnugo, MinimaxPlayerRandom and
  // MinimaxPlayerNearRandom; 722 is 2 × 361.
  if (kind.rfind("MinimaxPlayer", 0) == 0 && (o.i("depth", 1) < 1 || o.i("depth", 1) > 2 * 19 * 19))
    return refusal("depth", "the minimax search needs from 1 to 722 plies (twice the points of the largest board)");
  // The fixedTriple rows are the three simplified kinds; they are checked with the same formula 4,
  // mode 0 and p1 that simpleTreeSearchFactory passes, and a null answer means the selector
  // accepts them.
  if (const Kind* found = findKind(kind); found && found->search == Search::fixedTriple) {
    if (o.i("useNewTrainOneGame", 0) != 0)
      return refusal("useNewTrainOneGame", "'" + kind + "' searches with MoveSelector1, under useNewTrainOneGame 0 only");
    if (const char* why = MoveSelector1::configurationError(4, 0, o.d("p1", 1.0), 0.0, false))
      return namedRefusal(why);
  }
  return "";
}

std::string childEngineOptions(int argc, char** argv)
{
  // The loop does not stop at a match, so with several "ZelkGTPSplit" arguments the last one wins.
  int marker = -1;
  for (int i = 0; i < argc; i++)
    if (std::strcmp(argv[i], "ZelkGTPSplit") == 0)
      marker = i;
  std::string text;
  // With no marker the child gets only "--srandByTime on "; after it, every argument is split at
  // '@' and each piece is followed by a space.
  if (marker >= 0)
    for (int i = marker + 1; i < argc; i++)
      for (const std::string& piece : GoTools::split(argv[i], '@'))
        text += piece + " ";
  return text + "--srandByTime on ";
}

std::vector<std::pair<std::string, std::string>> rlGoParameters(int argc, char** argv)
{
  std::vector<std::pair<std::string, std::string>> pairs;
  // Pairs must be numbered from 0 without a gap: with rlgoVariable0 and rlgoVariable2 only pair 0
  // is read. A variable without its value also ends the list, which is the case
  // rlGoVariableWithoutValue reports.
  for (int i = 0;; i++) {
    std::string variable, value;
    if (!findStringOption(argc, argv, "rlgoVariable" + std::to_string(i), variable))
      break;
    if (!findStringOption(argc, argv, "rlgoValue" + std::to_string(i), value))
      break;
    GoTools::print("%s %s\n", variable.c_str(), value.c_str());
    pairs.emplace_back(variable, value);
    // Each pair is printed twice: once as read, once as stored in the list.
    GoTools::print("%s %s\n", pairs.back().first.c_str(), pairs.back().second.c_str());
  }
  return pairs;
}

} // namespace Zelk::GoExperiments
