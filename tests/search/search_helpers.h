#pragma once
// Helpers of the search tests: the start-up state a search needs (registry, fast-board tables,
// geometry), the settings and strategies of the board-size presets, and boards from diagrams.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "board/gobanlocation_zk.h"
#include "fastboard/fastboard_zk.h"
#include "fastboard/fbs_handler_zk.h"
#include "foundations/gotools_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "players/playersettings_zk.h"
#include "players/scoreevaluator_zk.h"
#include "playout/playoutsettings_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "selection/uctselector1_zk.h"
#include "tree/treesettings_zk.h"
#include "tree/negamaxupdator_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace ZelkTest {

using namespace Zelk;

// Sizes the board geometry, bitmaps and fast board for a size x size board.
inline void useSize(int size)
{
  Goban geometry(size, size);
  GobanLocation::resize(geometry);
  GobanBitmap::initiate(geometry);
  FBS_handler::changeSize(size);
}

// The settings of the board-size presets that the search reads, quiet output.
inline void presetSettings(int nbThreads)
{
  SearchSettings::nbThreads = nbThreads;
  SearchSettings::useNewTrainOneGame = 4;
  SearchSettings::useFastBoard = 3;
  SearchSettings::useLibEgoTest = 0;
  SearchSettings::innerMCGoPlayerStaticV1 = 3;
  SearchSettings::innerMCGoPlayerStaticV2 = 0;
  SearchSettings::moveSelectionByUpdate = 0;
  SearchSettings::exitTreeNbSimulations = 5;
  SearchSettings::limitMemoryUsed = -1;
  SearchSettings::limitTreeSize = 1000000;
  SearchSettings::collectorLimitTreeSize = 400000;
  SearchSettings::earlyCutRatioFirstMove = 1.0;
  SearchSettings::earlyCutRatioVSSecondMove = 200;
  SearchSettings::minNumberOfSimulationsOfResign = 10000;
  SearchSettings::firstMoveFixed = 0;
  SearchSettings::imitateOnlyAsWhite = 0;
  SearchSettings::nbMovesRandomAtOpening = 0;
  PlayerSettings::resignThreshold = 0.99;
  PlayerSettings::securityThreads = 0;
  PlayerSettings::earlyCut = 0;
  thresholdSelfAtari = 4;
  shishoCheckMode = 0;
  shishoCheckModeNew = 0;
  dontDisplay = true;
}

// Registered main thread, fast-board tables and scratch lists, as the start-up leaves them.
inline void startUp(int size)
{
  if (ThreadsManagement::nbThreads.load() == 0)
    ThreadsManagement::reset();
  if (FastBoard::selfAtariLists == nullptr)
    FastBoard::initiateScratchLists();
  // Once per test: the test main puts the tables and the draws back after each.
  if (!GoTools::getFastRand()) {
    FastBoard::initiateByFile = 1;
    FastBoard::precomputeSimplePatternDatabase();
    Goban::initiateMode2015441Tables();
    GoTools::setFastRand(true);
    GoTools::srand(33);
  }
  GoTools::setPrintMode(0);
  useSize(size);
}

// The tree policy, final choice, back-up and prior evaluator of the board-size presets.
struct PresetStrategies
{
  explicit PresetStrategies(int size)
  {
    const int useDistancesByBlock = size > 9 ? 1 : 0;
    evaluator = std::make_unique<SimpleHeuristicScoreEvaluator>(10, 1.0, size > 9 ? 1.3 : 1.0, size > 9 ? 50 : 15,
                                                                4.0, 0.2, 1.0);
    treeSelector = std::make_unique<MoveSelectorGlobal>(
        useDistancesByBlock, 0.5, 6, 1, 30, 0, 4, 0, 1.0, 0.1, 0.0, 0.0, 0.0, 0.0, 1.0, 4.0, 0, 10, 10, -1, 0.0125,
        0.0, 0, 0.5, 0, 0, 0.5, 0, 0, 0, -1, 15, evaluator.get(), true, 0, 1, 0.2, false, 0, 1.0, 0.0, 1.0, 0.5, 17,
        0, 1.0);
    playSelector = std::make_unique<UCTSelector1>(2);
    updator = std::make_unique<UCTUpdatorGlobal>(4, 1.0, 0.0, 1, 0, 1.0, 0, 1.0, 1.0, 0, 0.0, 0.0, 0.0, 15,
                                                 size > 9 ? 1 : 0, 0, 0, 1, 0, 1000, 1000, 1, 1, 2);
  }
  std::unique_ptr<SimpleHeuristicScoreEvaluator> evaluator;
  std::unique_ptr<MoveSelectorGlobal> treeSelector;
  std::unique_ptr<UCTSelector1> playSelector;
  std::unique_ptr<UCTUpdatorGlobal> updator;

  std::unique_ptr<InnerMCGoPlayer> player(const Goban& goban) const
  {
    return std::make_unique<InnerMCGoPlayer>(goban, treeSelector.get(), playSelector.get(), updator.get(), 7.5);
  }
};

// A board from a diagram ('X' black, 'O' white, '.' empty), rows from the top, by playing the
// stones alternately with passes where needed; then the side to move as asked.
inline Goban boardOfDiagram(const std::vector<std::string>& rows, bool blackToPlay)
{
  const int size = int(rows.size());
  useSize(size);
  Goban goban(size, size);
  std::vector<Location> black, white;
  for (int r = 0; r < size; r++)
    for (int c = 0; c < size; c++) {
      if (rows[r][c] == 'X')
        black.push_back(goban.indexOnArray(r, c));
      else if (rows[r][c] == 'O')
        white.push_back(goban.indexOnArray(r, c));
    }
  size_t b = 0, w = 0;
  while (b < black.size() || w < white.size()) {
    goban.playMoveOnGoban(b < black.size() ? black[b++] : 0);
    goban.playMoveOnGoban(w < white.size() ? white[w++] : 0);
  }
  if (goban.isBlacksTurn() != blackToPlay)
    goban.playMoveOnGoban(0);
  return goban;
}

// Base fixture: start-up done, preset settings with one thread.
class SearchTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    startUp(9);
    presetSettings(1);
  }
};

} // namespace ZelkTest
