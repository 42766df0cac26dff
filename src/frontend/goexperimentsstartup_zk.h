// Start-up part of GoExperiments: the command-line check, the option presets and their in-place
// expansion, the program-wide settings, the GTP set-up and the player builder.
// Main thread only, before any search thread exists (the builder may run again between searches).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Zelk {
class GoPlayerFactory;
class InnerMCGoPlayerFactory;
class LocalPatternsDatabase;
class ZonesScoreEvaluator;
}

namespace Zelk::GoExperiments {

// ================= Command line =================
// Whether word may open the command line: "--9", "--13", "--19" or "--mode" (compared whole).
bool isAcceptedFirstWord(const char* word);
// The text printed (on standard output) for a refused first word.
const char* usageMessage();

// ================= Presets =================
// true when word is one of the eight preset words ("--9", "--13", "--19", "--default9",
// "--default13", "--default19", "--defaultNew9", "--defaultNew19"); words then holds the
// preset's option words, followed for the board-size presets by the time words computed from
// option "totalTime" of argc/argv. false otherwise, words untouched.
bool getDefaultOptions(int argc, char** argv, const std::string& word, std::vector<std::string>& words);

// Replaces every preset word of (argc, argv) by its option words, except after the last word
// "ZelkGTPSplit" (those words are a child engine's, which expands them itself). The new vector
// and the copied words live until the process ends; words that are not presets keep their storage.
void expandDefaultOptions(int& argc, char**& argv);

// Whether the expanded words run the GTP front end: "--mode" then "gtp", each word compared whole.
// Otherwise main runs the experiment dispatcher.
bool isGTPRun(int argc, char** argv);

// ================= Configuration check =================
// Why this build cannot run the expanded command line: an option value out of its range, or one
// that selects a part this build does not hold. The text names the option; "" when it can run.
// environmentError, then for a GTP run playerConfigurationError. Reads the options only; the
// playout modes and the search's own settings are checked after the settings step
// (playoutModesError, SearchSettings::configurationError).
std::string configurationError(int argc, char** argv);
// The checks of what the settings step reads: value ranges, parts not built (the playout policies
// are checked after that step, playoutModesError).
std::string environmentError(int argc, char** argv);
// The checks of the player the builder makes from the options (player kind, the child players'
// options, playerName, the classic schemes' switches, priors, tree policy, back-up, final choice):
// run at start-up for GTP, and by an experiment mode before it builds a player through the builder.
std::string playerConfigurationError(int argc, char** argv);
// The cluster part of the player check (only with useServer): serverPort, serverBindAddress,
// typeOfComputation, bufferSizeForEachMachine, nbSimulationsByNodeServer.
std::string clusterConfigurationError(int argc, char** argv);
// Why the playout policies named by randomMode and randomMode2 cannot be played under the
// settings in force (read by initiateEnviroment): the option and the reason, "" when they can.
std::string playoutModesError(int argc, char** argv);

// ================= Program-wide settings =================
// Reads the program-wide settings into their receivers, seeds the random numbers, sizes the board
// geometry, loads the learned knowledge and initialises the fast board and the pattern weights.
// Prints on standard error (print mode 0, left set). false, after "zelk: " and the reason on
// standard error, when a knowledge file an option asks for cannot be used.
bool initiateEnviroment(int argc, char** argv);
// Loads what options useDistancesByBlock, loadTree, usePatternLearned and useSmallDatabase ask
// for: with useDistancesByBlock 2 the 5x5 pattern ratings "patterns5x5" of the node priors, the
// decision tree of "tree_tmp.xml", installed as the active move filter, the pattern statistics
// "patterns" for a size x size board (a file that cannot be used leaves empty tables, with a
// warning when it is unsound), and the small pattern store of smallDatabaseName, compiled ("time
// to compile" printed; a file that cannot be used leaves it empty, with a warning). false, with
// why naming the option and the file, when the ratings cannot be read or hold no pattern, or the
// tree cannot be used (unreadable, not a tree, or testing a feature the layout of
// use25BlocksForGP lacks).
bool loadKnowledge(int argc, char** argv, int size, std::string& why);
// The corner store of option useLocalDatabase (file of option localDatabaseName), read once per
// file name and kept until the process ends; null when the option is 0 or the file cannot be used
// (then said once on standard error).
LocalPatternsDatabase* localDatabaseOfOptions(int argc, char** argv);
// The calibration match of the static-analysis modes 4 to 6: a RandomGoPlayer of policy 2015441
// plays itself nbGames times from the empty 9x9 board under a referee with komi 7.5 (the result
// is dropped; the policy's 3x3 memo tables are filled). Leaves the geometry at 9x9.
void playCalibrationMatch(int nbGames);
// Sets the 20 pattern weights of the playouts, each overridable by option weight0..weight19
// (values below -999999 keep the built-in weight).
void initiateWeights(int argc, char** argv);

// ================= GTP set-up =================
// The options of the GTP set-up, with their defaults in force when absent.
struct GTPSettings
{
  double time = 20.0;                // seconds per move without clock pressure
  double komi = 7.5;                 // points
  int allGameTime = 2000;            // minutes of the whole game
  bool thinkOverOtherTime = false;   // pondering (option thinkOverOtherTime, default: option pondering)
  double timeMultiplier = 1.0;       // factor of every budget (default: option nbThreads for the kinds
                                     // that search with several threads, else 1)
  double timeDivider = 14.0;         // divider of the remaining time
  double timeShift = 0.0;            // seconds taken off every clock value
  double forgetKomiValue = -100000.0; // above -1000 it replaces every komi received
  int playsAgainstHuman = 0;
  int defaultParameterSize = 0;
  int timeManagementMode = 0;        // beginning-of-game schedule when not 0
  double maxBeginning = 0.0;         // seconds of move 0 under the schedule (negative given: time / 4)
  int numMoveBeginning = 0;          // moves of the schedule
  std::string player = "InnerMCGoPlayer"; // player kind for the builder
  bool recordGames = false;          // option saveMode exactly "on"
};
// Reads the GTP set-up's options.
GTPSettings readGTPSettings(int argc, char** argv);
// Builds the player of option "player", runs the GTP engine on standard input and output until
// "quit", then destroys engine, player and factory. 0 after "quit"; 1 when no player can be built
// or the player is a child engine that failed to start.
int playGTP(int argc, char** argv);

// ================= Evaluators of the player builder =================
// The first variable rlgoVariable<i> given without rlgoValue<i>, as that option's name; "" when none.
std::string rlGoVariableWithoutValue(int argc, char** argv);
// A new zones evaluator (owned by the caller) of zoneMode with the zone options
// (zoneScoreBlockMode, zP1) and the playout policy randomMode; prints "zone!".
ZonesScoreEvaluator* createZonesScoreEvaluator(int argc, char** argv, int randomMode, int zoneMode);

// ================= Triples of the tree-search player =================
// What option "playerName" chooses: a tree policy, a final choice and a back-up.
enum class PlayerTriple
{
  mix,          // MoveSelector1 formula 4, UCTSelector1 mode 0, MixUpdator
  mixSmooth,    // MoveSelector1 formula 9, UCTSelectorMixSmooth, MixUpdatorSmooth
  testAlpha,    // MoveSelector1 formula 6, UCTSelectorAlpha, UCTUpdatorAlpha
  testBeta,     // MoveSelector1 formula 7, UCTSelectorBeta, UCTUpdatorBeta
  depthZelk,    // MoveSelector1 formula 8, UCTSelector1 mode 0, UCTUpdator
  power,        // MoveSelector1 formula 10, UCTSelector1 mode 0, UCTUpdator
  opening1,     // MoveSelector1 formula 4, UCTSelector1 mode 0, StupidCenterOpeningScorerUpdator
  newSelector,  // option-built MoveSelector1, UCTSelector1 mode 1, UCTUpdator
  advanced,     // option-built MoveSelector1, main UCTSelector1, UCTUpdatorAdvanced
  komi,         // option-built MoveSelector1, main UCTSelector1, UCTUpdatorKomi
  global,       // MoveSelectorGlobal, main UCTSelector1, UCTUpdatorGlobal
  defaultTriple // any other name: option-built MoveSelector1, main UCTSelector1, UCTUpdator
};
struct PlayerTripleInfo
{
  PlayerTriple triple;
  bool optionBuiltSelector; // the tree policy is the MoveSelector1 built from the options
};
// The triple of a "playerName" value (compared whole, case-sensitive; no match: the default).
PlayerTripleInfo playerTriple(const std::string& playerName);

// ================= Player builder =================
// A new factory of the player kind (owned by the caller) from the options, or null (with the
// message "can't find <kind>") for a kind this build does not know. label receives the kind's
// label ("p1_1.00_p2_1.00" style). Also writes the program-wide settings of the builder.
GoPlayerFactory* createPlayerFactory(int argc, char** argv, const std::string& kind, std::string& label);
// The builder's cluster step: with option useServer, a new machine pool and a new ZelkServer
// (options serverPort, serverBindAddress, nbChildsAlreadyDone, bufferSizeForEachMachine,
// nbSimulationsByNodeServer, typeOfComputation), kept until the process ends, become the
// factory's server, and its server parameters are set (addingOwnSimulations,
// multiplyingOwnSimulations, useSimpleServerVersion). Without useServer nothing changes.
void setUpClusterServer(int argc, char** argv, InnerMCGoPlayerFactory& factory);

// ================= Other player kinds =================
// A new factory of a built kind other than "InnerMCGoPlayer" (owned by the caller), or null for
// any other name. randomMode is the builder's common option of that name.
GoPlayerFactory* createOtherPlayerFactory(int argc, char** argv, const std::string& kind, int randomMode,
                                          std::string& label);
// Whether the kind builds a tree-search player (the search settings' checks apply to it).
bool isTreeSearchKind(const std::string& kind);
// Whether the kind's tree-search player takes the triple the options choose ("playerName"), whose
// checks then apply; the simplified kinds have a fixed triple.
bool usesTripleOptions(const std::string& kind);
// Why the kind cannot be built: not a kind, or a kind whose parts this build lacks (named); "".
std::string playerKindError(const std::string& kind);
// The start-up checks of the other kinds' options (childEngineTimeout, a window's patternSize, a
// minimax depth, the scheme and p1 of the simplified tree-search kinds); the text names the option,
// "" when they can run.
std::string otherPlayersConfigurationError(int argc, char** argv);
// The options text of a zelk child: every word after the last "ZelkGTPSplit", split at '@', each
// piece followed by a blank, then "--srandByTime on ".
std::string childEngineOptions(int argc, char** argv);
// The pairs rlgoVariable<i> / rlgoValue<i> for i = 0, 1, ... up to the first missing one, each
// printed twice ("%s %s\n").
std::vector<std::pair<std::string, std::string>> rlGoParameters(int argc, char** argv);

} // namespace Zelk::GoExperiments
