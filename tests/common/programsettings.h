// ProgramSettings: a copy of every program-wide setting a test may change (option tables of the
// start-up, static switches, the C library's random state), put back by restore();
// ProgramSettingsGuard restores on leaving its scope. The test main restores around every suite
// and every test, so a test program passes whole in any order. Main thread, no search running.
// A part is built when the test program links its library (ZELK_TEST_WITH_<FOLDER>, from CMake).
// What the process sets up once and owns (registered threads, scratch lists, the reference board,
// open files, the board geometry) is no setting and stays.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#ifdef ZELK_TEST_WITH_FOUNDATIONS
#include "foundations/gotools_zk.h"
#endif
#ifdef ZELK_TEST_WITH_BOARD
#include "board/goban_zk.h"
#include "cfg/cfg_zk.h"
#endif
#ifdef ZELK_TEST_WITH_PLAYOUT
#include "playout/interestingmovefinder_zk.h"
#include "playout/patternclassifier_zk.h"
#include "playout/playoutsettings_zk.h"
#endif
#ifdef ZELK_TEST_WITH_FASTBOARD
#include "fastboard/fastboard_zk.h"
#include "fastboard/fbs_handler_zk.h"
#endif
#ifdef ZELK_TEST_WITH_TREE
#include "tree/treesettings_zk.h"
#endif
#ifdef ZELK_TEST_WITH_PLAYERS
#include "players/goplayer_zk.h"
#include "players/openingdatabase_zk.h"
#include "players/playersettings_zk.h"
#include "players/scoreevaluator_zk.h"
#endif
#ifdef ZELK_TEST_WITH_SEARCH
#include "search/innermcgoplayer_zk.h"
#include "search/parallelizedzelk_zk.h"
#include "search/searchsettings_zk.h"
#endif
#ifdef ZELK_TEST_WITH_OTHERPLAYERS
#include "otherplayers/gtpgoplayer_zk.h"
#endif
#ifdef ZELK_TEST_WITH_FRONTEND
#include "frontend/gtpengine_zk.h"
#endif

namespace Zelk::Testing {

// The state of rand(): the C library keeps it in one table that initstate and setstate switch; the
// table of glibc's default generator is 32 words, its first one the read position.
class RandState
{
public:
  // Snapshots the active rand() table by copying 32 words (128 bytes) out of it; the copy has to
  // be taken while that table is switched away, so the generator's own bookkeeping does not get in
  // the way.
  RandState() { throughTable([this](char* table) { std::memcpy(words.data(), table, sizeof(words)); }); }
  // Writes the saved 128 bytes back over the table that is active when restore() runs, so later
  // rand() calls continue from the saved sequence position.
  void restore() const { throughTable([this](char* table) { std::memcpy(table, words.data(), sizeof(words)); }); }

private:
  // Runs use on the table of rand() while another one is active, then makes it active again.
  template <typename Use>
  static void throughTable(Use use)
  {
    // A static buffer that exists only to become the active table for a moment; its contents never
    // matter, and initstate reseeds it with 1 on every call.
    static std::array<char, 128> parking;
    // initstate makes parking active and returns the table that was active before, which is the
    // one use works on.
    char* table = initstate(1, parking.data(), parking.size());
    use(table);
    // Makes the original table active again; without this step rand() would keep drawing from
    // parking.
    setstate(table);
  }
  // One slot for each of the 32 words of the default table; sizeof(words) is the 128 bytes copied
  // each way.
  std::array<std::int32_t, 32> words{};
};

// Each value of the list, kept by address.
template <typename... T>
class Values
{
public:
  // Keeps each address and copies the value it points to at construction time. For example,
  // Values<int>{&x} built while x is 3 sets x back to 3 on each restore().
  explicit Values(T*... places) : places(places...), values(*places...) {}
  void restore() const { restoreAll(std::index_sequence_for<T...>{}); }

private:
  // The fold assigns the values in list order. Each place gets back its own saved value by the
  // same index I.
  template <std::size_t... I>
  void restoreAll(std::index_sequence<I...>) const { ((*std::get<I>(places) = std::get<I>(values)), ...); }
  // Addresses of the settings; each must outlive this object.
  std::tuple<T*...> places;
  // Copies taken at construction; a pointer-typed entry saves the pointer itself, not the object
  // it points to.
  std::tuple<T...> values;
};

// The snapshot is taken at construction: every member below reads its global in its default
// initializer, in declaration order.
class ProgramSettings
{
public:
  // Default construction is what takes the snapshot, because each member's initializer reads the
  // current global.
  ProgramSettings() = default;
  // Copying is disabled, so each snapshot belongs to exactly one object.
  ProgramSettings(const ProgramSettings&) = delete;
  ProgramSettings& operator=(const ProgramSettings&) = delete;

  // Puts back every setting as it was when this copy was taken.
  void restore() const
  {
    // rand comes first, with no condition, so the random state is restored in every build,
    // whatever library parts are linked.
    rand.restore();
#ifdef ZELK_TEST_WITH_FOUNDATIONS
    // The setter is called only when the mode actually differs, so an unchanged print mode does
    // not go through setPrintMode.
    if (GoTools::getPrintMode() != printMode)
      GoTools::setPrintMode(printMode);
    // setOutputFile runs only if the name or the append flag changed, and it receives both saved
    // values together.
    if (GoTools::outputFileName != outputFileName || GoTools::appendToOutputFile != appendToOutputFile)
      GoTools::setOutputFile(outputFileName, appendToOutputFile);
    tools.restore();
    // Each vector was filled from the whole array at construction, so the copy overwrites every
    // element of GoTools::randomOffsets and nothing past its end.
    std::copy(randomOffsets.begin(), randomOffsets.end(), GoTools::randomOffsets);
    std::copy(randomCounters.begin(), randomCounters.end(), GoTools::randomCounters);
#endif
#ifdef ZELK_TEST_WITH_BOARD
    board.restore();
#endif
#ifdef ZELK_TEST_WITH_PLAYOUT
    playout.restore();
    // This puts back the table vectors and the finder and classifier pointers; the objects those
    // pointers point to are not restored.
    playoutTables.restore();
#endif
#ifdef ZELK_TEST_WITH_FASTBOARD
    fastBoard.restore();
    // This refills the whole FastBoard::simplePatternDatabase array, whose length matches the
    // length of the vector that was copied from it.
    std::copy(simplePatternDatabase.begin(), simplePatternDatabase.end(), FastBoard::simplePatternDatabase);
    // When the divider changed, it is set first and then changeSize runs with the size as it
    // currently stands; when it is unchanged, neither step happens.
    if (FBS_handler::mercyThresholdDivider != mercyThresholdDivider) {
      FBS_handler::mercyThresholdDivider = mercyThresholdDivider;
      FBS_handler::changeSize(FBS_handler::size);
    }
#endif
#ifdef ZELK_TEST_WITH_TREE
    tree.restore();
#endif
#ifdef ZELK_TEST_WITH_PLAYERS
    players.restore();
#endif
#ifdef ZELK_TEST_WITH_SEARCH
    search.restore();
    searchMore.restore();
    // A plain field copied back by assignment, outside the Values groups.
    SearchSettings::openingTestGameDecided = openingTestGameDecided;
#endif
#ifdef ZELK_TEST_WITH_OTHERPLAYERS
    otherPlayers.restore();
#endif
#ifdef ZELK_TEST_WITH_FRONTEND
    frontend.restore();
#endif
  }

private:
  // Declared first, so the rand() table is captured before any of the other members below are
  // initialized.
  RandState rand;
#ifdef ZELK_TEST_WITH_FOUNDATIONS
  int printMode = GoTools::getPrintMode();
  std::string outputFileName = GoTools::outputFileName;
  bool appendToOutputFile = GoTools::appendToOutputFile;
  // dontDisplay is a global outside GoTools, captured together with the two GoTools flags.
  Values<bool, bool, bool> tools{&GoTools::useColor, &dontDisplay, &GoTools::useFastRand};
  // Copies every element of the array, so the vector's size equals the array's length.
  std::vector<int> randomOffsets{std::begin(GoTools::randomOffsets), std::end(GoTools::randomOffsets)};
  std::vector<int> randomCounters{std::begin(GoTools::randomCounters), std::end(GoTools::randomCounters)};
#endif
#ifdef ZELK_TEST_WITH_BOARD
  // The fourteen types must match the pointed-to globals in order, or the pointer arguments will
  // not convert.
  Values<int, int, int, int, int, bool, bool, int, int, int, int, int, int, int> board{
      &cfgMode, &uselessMode, &recheckEyeMode, &updateEatingLocations, &isSelfAtariMode,
      &showBigGobanStringNumber, &debugMode, &slowScore, &updateCloseLiberties,
      &allowAttackInLadderWhenAdjacent, &thresholdRandomSwitch, &thresholdSelfAtari,
      &CFGGroup::distance1, &CFGGroup::distance2};
#endif
#ifdef ZELK_TEST_WITH_PLAYOUT
  Values<int, int, double, int, bool, double, int, double, int, int, int, int, int, bool, bool, bool, double, int, int>
      playout{&PlayoutSettings::avoidSelfAtariMode, &PlayoutSettings::moveChangedMode,
              &PlayoutSettings::epsilonGreedy, &PlayoutSettings::koUseMode,
              &PlayoutSettings::shishoLikeMoveForced, &PlayoutSettings::powProbabilityOfStringSurvival,
              &PlayoutSettings::thresholdEatingMove, &PlayoutSettings::successThresholdForNonInterestingMoves,
              &PlayoutSettings::raceForLibertiesThreshold, &PlayoutSettings::raceForLibertiesLengthThreshold,
              &PlayoutSettings::eatingSizePrefered, &PlayoutSettings::random200Iterations,
              &PlayoutSettings::use25BlocksForGP, &PlayoutSettings::useLibertiesForGP,
              &PlayoutSettings::useLastLastMove, &PlayoutSettings::useDistanceInGPPatterns,
              &PlayoutSettings::successThresholdForInterestingMoves,
              &PlayoutSettings::retryForNonInterestingMoves, &PlayoutSettings::useGlobalPatterns};
  // Finder and classifier entries are pointers, so restore() re-points the globals to the saved
  // objects and does not copy the objects themselves.
  Values<std::vector<double>, std::vector<int>, std::vector<double>, InterestingMoveFinder*, InterestingMoveFinder*,
         const PatternClassifier*>
      playoutTables{&PlayoutSettings::probabilitiesOfinterestingMovesStatic, &PlayoutSettings::allPatternWeights,
                    &PlayoutSettings::stringDeathTable, &activeInterestingMoveFinder, &secondInterestingMoveFinder,
                    &playoutPatternClassifier};
#endif
#ifdef ZELK_TEST_WITH_FASTBOARD
  // learningRun is a function pointer, and restoring it puts back whichever function was installed
  // when the snapshot was taken.
  Values<int, int, int, int, int, int, int, double, void (*)()> fastBoard{
      &FastBoard::initiateByFile, &FastBoard::playNearMode, &FastBoard::stopPlayNearMode,
      &FastBoard::startPlayNearMode, &FastBoard::ignoreEndKo, &FastBoard::finishBoard,
      &FastBoard::scoreMode, &FastBoard::factorForSide, &FastBoard::learningRun};
  std::vector<int> simplePatternDatabase{std::begin(FastBoard::simplePatternDatabase),
                                         std::end(FastBoard::simplePatternDatabase)};
  // Kept apart from the fastBoard group because restore() compares it with the current value
  // before writing it back.
  int mercyThresholdDivider = FBS_handler::mercyThresholdDivider;
#endif
#ifdef ZELK_TEST_WITH_TREE
  Values<int, int> tree{&shishoCheckMode, &shishoCheckModeNew};
#endif
#ifdef ZELK_TEST_WITH_PLAYERS
  // The map and string are copied whole at construction, so restoring them undoes any entries or
  // text a test added.
  Values<double, int, int, int, int, std::string, std::unordered_map<long long, float>> players{
      &PlayerSettings::resignThreshold, &PlayerSettings::securityThreads, &PlayerSettings::earlyCut,
      &PlayerSettings::zoneModeStopNumber, &minimumDatabaseUse, &openingBookFileName,
      &SimpleHeuristicScoreEvaluator::patternElos};
#endif
#ifdef ZELK_TEST_WITH_SEARCH
  Values<int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, double, int>
      search{&SearchSettings::nbThreads, &SearchSettings::useNewTrainOneGame, &SearchSettings::useFastBoard,
             &SearchSettings::useLibEgoTest, &SearchSettings::innerMCGoPlayerStaticV1,
             &SearchSettings::innerMCGoPlayerStaticV2, &SearchSettings::moveSelectionByUpdate,
             &SearchSettings::exitTreeNbSimulations, &SearchSettings::useSequencesInTree,
             &SearchSettings::stackSizePerThread, &SearchSettings::commonStack,
             &SearchSettings::imitateOnlyAsWhite, &SearchSettings::firstMoveFixed,
             &SearchSettings::nbMovesRandomAtOpening, &SearchSettings::movesEndWithGnugo,
             &SearchSettings::minNumberOfSimulationsOfResign, &SearchSettings::reAllowMovesOutsideBitmapAtRoot,
             &SearchSettings::openingTestThreshold, &SearchSettings::openingTestMode};
  // endGamePlayerMaker is a factory function pointer, and failThreadCreationForTest is put back
  // together with the search switches.
  Values<int, bool, int, int, bool, bool, int, int, int, bool, int, int, int, double, double, int, int, double,
         int, GoPlayer* (*)(), int>
      searchMore{&SearchSettings::accelerateMode, &SearchSettings::earlyStop, &SearchSettings::stopDifference,
                 &SearchSettings::allowDoublePassInTree, &SearchSettings::fillRangeFirstMode,
                 &SearchSettings::allAllMovesAtFirst, &SearchSettings::stopAMAFOnBigCaptures,
                 &SearchSettings::unlockChooseMove, &SearchSettings::usesSuperKoInTree,
                 &SearchSettings::useLockSafer, &SearchSettings::mixRandomModeRatio,
                 &SearchSettings::mixRandomMode1, &SearchSettings::mixRandomMode2,
                 &SearchSettings::earlyCutRatioFirstMove, &SearchSettings::earlyCutRatioVSSecondMove,
                 &SearchSettings::limitTreeSize, &SearchSettings::collectorLimitTreeSize,
                 &SearchSettings::limitMemoryUsed, &InnerMCGoPlayer::failThreadCreationForTest,
                 &InnerMCGoPlayer::endGamePlayerMaker, &bufferSizeForEachMachine};
  bool openingTestGameDecided = SearchSettings::openingTestGameDecided;
#endif
#ifdef ZELK_TEST_WITH_OTHERPLAYERS
  // The only setting saved for the other players is the child engine timeout.
  Values<double> otherPlayers{&GTPGoPlayer::childEngineTimeout};
#endif
#ifdef ZELK_TEST_WITH_FRONTEND
  // Saves the GTP mode and the undo mode of the frontend engine.
  Values<int, int> frontend{&GTPEngine::gtpMode, &GTPEngine::undoMode};
#endif
};

// Restores the program-wide settings when the scope ends.
class ProgramSettingsGuard
{
public:
  // Constructing the guard takes the snapshot, through the default initialization of saved.
  ProgramSettingsGuard() = default;
  // Runs on every exit from the scope, including an early return or an exception. Settings changed
  // after construction go back to their values at construction.
  ~ProgramSettingsGuard() { saved.restore(); }
  ProgramSettingsGuard(const ProgramSettingsGuard&) = delete;
  ProgramSettingsGuard& operator=(const ProgramSettingsGuard&) = delete;

private:
  // This is the only state the guard holds; a ProgramSettings copy is taken when the guard is
  // constructed.
  ProgramSettings saved;
};

} // namespace Zelk::Testing
