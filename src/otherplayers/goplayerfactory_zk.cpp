// InnerMCGoPlayerFactory: construction, cloning, the configuration check and createPlayer.
#include "otherplayers/goplayerfactory_zk.h"

#include "board/goban_zk.h"
#include "fastboard/fbs_handler_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"
#include "selection/moveselector1_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

InnerMCGoPlayerFactory::InnerMCGoPlayerFactory(MoveSelector* treeSelectorIn, MoveSelector* playSelectorIn,
                                               TreeUpdator* updatorIn)
{
  // Each given selector and updator is cloned, so the factory owns its copies and the caller keeps
  // its own; a null argument stays null.
  playSelector = playSelectorIn ? playSelectorIn->clone() : nullptr;
  treeSelector = treeSelectorIn ? treeSelectorIn->clone() : nullptr;
  updator = updatorIn ? updatorIn->clone() : nullptr;
  // server, scoreEvaluator and localPatternsDatabase are only pointed to: the destructor does not
  // delete them.
  server = nullptr;
  subFactory = nullptr;
  scoreEvaluator = nullptr;
  correlatedMode = false;
  nbSimulationsForEachNode = 1;
  randomMode = 1;
  randomMode2 = 1;
  useOpeningDatabase = true;
  noiseLevel = 0.0;
  nbTotalSimulations = -1;
  evaluationMode = 0;
  keepTreeIfPossible = false;
  boardSize = FBS_handler::size; // the size in force, so no board of another size is made
  imitateMode = 0;
  imitateMoveNumber = 0;
  addingOwnSimulations = 0;
  multiplyingOwnSimulations = 0;
  useSimpleServerVersion = 1;
  localPatternsDatabase = nullptr;
  localDatabaseModePlayer = 0;
  addKomiMax = 0.0;
  addKomiMin = 0.0;
  addKomiAlpha = 1.0;
  autoKomiMode = 0;
  winLimitIncreaseKomi = 0.0;
  winLimitDecreaseKomi = 0.0;
  autoKomiMin = 0;
  autoKomiMax = 0;
  iterationsBeforeModifyKomi = 100;
  startSimulationMode = 0;
  startSimulationNbSimulations = 0;
  startSimulationNbNodes = 0;
  initiateStaticAnalysisOfBoardMode = 0;
}

InnerMCGoPlayerFactory::~InnerMCGoPlayerFactory()
{
  // Only the four objects this factory cloned are freed; the shared pointers are left to their
  // owners.
  delete playSelector;
  delete treeSelector;
  delete updator;
  delete subFactory;
}

GoPlayerFactory* InnerMCGoPlayerFactory::clone() const
{
  // The constructor clones the selectors and updator again, giving the copy its own; the arguments
  // follow the constructor's order of tree, play, updator.
  InnerMCGoPlayerFactory* copy = new InnerMCGoPlayerFactory(treeSelector, playSelector, updator);
  copy->server = server;
  // The sub-factory is cloned deeply, while server, scoreEvaluator and localPatternsDatabase are
  // shared by pointer.
  copy->subFactory = subFactory ? subFactory->clone() : nullptr;
  copy->scoreEvaluator = scoreEvaluator;
  copy->correlatedMode = correlatedMode;
  copy->nbSimulationsForEachNode = nbSimulationsForEachNode;
  copy->randomMode = randomMode;
  copy->randomMode2 = randomMode2;
  copy->useOpeningDatabase = useOpeningDatabase;
  copy->noiseLevel = noiseLevel;
  copy->nbTotalSimulations = nbTotalSimulations;
  copy->evaluationMode = evaluationMode;
  copy->keepTreeIfPossible = keepTreeIfPossible;
  copy->boardSize = boardSize;
  copy->imitateMode = imitateMode;
  copy->imitateMoveNumber = imitateMoveNumber;
  copy->addingOwnSimulations = addingOwnSimulations;
  copy->multiplyingOwnSimulations = multiplyingOwnSimulations;
  copy->useSimpleServerVersion = useSimpleServerVersion;
  copy->localPatternsDatabase = localPatternsDatabase;
  copy->localDatabaseModePlayer = localDatabaseModePlayer;
  copy->addKomiMax = addKomiMax;
  copy->addKomiMin = addKomiMin;
  copy->addKomiAlpha = addKomiAlpha;
  copy->autoKomiMode = autoKomiMode;
  copy->winLimitIncreaseKomi = winLimitIncreaseKomi;
  copy->winLimitDecreaseKomi = winLimitDecreaseKomi;
  copy->autoKomiMin = autoKomiMin;
  copy->autoKomiMax = autoKomiMax;
  copy->iterationsBeforeModifyKomi = iterationsBeforeModifyKomi;
  copy->startSimulationMode = startSimulationMode;
  copy->startSimulationNbSimulations = startSimulationNbSimulations;
  copy->startSimulationNbNodes = startSimulationNbNodes;
  copy->initiateStaticAnalysisOfBoardMode = initiateStaticAnalysisOfBoardMode;
  // A field added to the factory must be copied here as well as set in the constructor and passed
  // on in createPlayer, or clones and players lose it.
  return copy;
}

void InnerMCGoPlayerFactory::setSubFactory(GoPlayerFactory* factory)
{
  delete subFactory;
  // The factory keeps a clone, so the caller still owns the factory it passed; null clears the
  // sub-factory.
  subFactory = factory ? factory->clone() : nullptr;
}

void InnerMCGoPlayerFactory::setServerParameters(int adding, int multiplying, int useSimple)
{
  useSimpleServerVersion = useSimple;
  // A positive useSimple zeroes both counts: (5, 2, 1) stores 0 and 0, while (5, 2, 0) stores 5
  // and 2.
  addingOwnSimulations = useSimple <= 0 ? adding : 0;
  multiplyingOwnSimulations = useSimple <= 0 ? multiplying : 0;
}

std::string InnerMCGoPlayerFactory::configurationError() const
{
  using GoExperiments::refusal;
  // The tree policy, final choice and back-up come from option playerName.
  if (!treeSelector || !playSelector)
    return refusal("playerName", "the tree-search player needs a tree selector and a final-choice selector");
  // MoveSelector1 takes its scheme from the program-wide SearchSettings, while MoveSelectorGlobal
  // takes it from its own field.
  if (dynamic_cast<MoveSelector1*>(treeSelector)) {
    const int scheme = SearchSettings::useNewTrainOneGame;
    if (scheme != 0)
      return refusal("useNewTrainOneGame", std::to_string(scheme) + ": MoveSelector1 searches under useNewTrainOneGame "
                                           "0 only (schemes 1 to 4 descend with MoveSelectorGlobal)");
  } else if (auto* global = dynamic_cast<MoveSelectorGlobal*>(treeSelector)) {
    const int scheme = global->useNewTrainOneGame;
    if (scheme < 0 || scheme > 4)
      return refusal("useNewTrainOneGame",
                     std::to_string(scheme) + ": MoveSelectorGlobal descends under schemes 0 to 4");
    // A null updator fails this cast too, so MoveSelectorGlobal is refused without a back-up.
    if (!dynamic_cast<UCTUpdatorGlobal*>(updator))
      return refusal("playerName", "MoveSelectorGlobal needs UCTUpdatorGlobal as back-up");
  } else {
    return refusal("playerName", "the tree-search player needs MoveSelectorGlobal or MoveSelector1 as tree selector");
  }
  if (initiateStaticAnalysisOfBoardMode < 0)
    return refusal("initiateStaticAnalysisOfBoardMode",
                   "must not be negative (" + std::to_string(initiateStaticAnalysisOfBoardMode) + ")");
  // Both auto-komi checks apply only under autoKomiMode 1; other modes accept any iteration count
  // and bounds.
  if (autoKomiMode == 1 && iterationsBeforeModifyKomi < 1)
    return refusal("iterationsBeforeModifyKomi",
                   "must be at least 1 with autoKomiMode 1 (" + std::to_string(iterationsBeforeModifyKomi) + ")");
  if (autoKomiMode == 1 && autoKomiMax < autoKomiMin)
    return refusal("autoKomiMax", std::to_string(autoKomiMax) + " is below autoKomiMin " + std::to_string(autoKomiMin));
  return "";
}

GoPlayer* InnerMCGoPlayerFactory::createPlayer()
{
  // The player is new and owned by the caller.
  InnerMCGoPlayer* player;
  {
    // The first board has the size every board in use has (the fast board's, option gobanSize).
    Goban goban(FBS_handler::size, FBS_handler::size);
    player = new InnerMCGoPlayer(goban, treeSelector, playSelector, updator, 0.0);
  }
  // Each player gets its own simulation player, made by the sub-factory.
  if (subFactory)
    player->setSimulationPlayer(subFactory->createPlayer());
  // Every player made by this factory shares the same score evaluator.
  if (scoreEvaluator)
    player->setScoreEvaluator(scoreEvaluator, 0);
  player->setCorrelatedMode(correlatedMode);
  player->setNbSimulationsForEachNode(nbSimulationsForEachNode);
  player->randomMode = randomMode;
  player->randomMode2 = randomMode2;
  if (useOpeningDatabase)
    player->loadDefaultOpeningDatabase();
  player->setNoiseLevel(noiseLevel);
  player->setNbTotalSimulations(nbTotalSimulations);
  player->setEvaluationMode(evaluationMode);
  player->setKeepTreeIfPossible(keepTreeIfPossible);
  static_cast<GoPlayer*>(player)->setBoardSize(boardSize);
  player->setServer(server);
  player->setImitateMode(imitateMode, imitateMoveNumber);
  // useSimpleServerVersion 1 sets the first flag and 2 the second; any other value leaves both
  // false, and then the add and multiply counts kept by setServerParameters apply.
  player->setServerParameters(addingOwnSimulations, multiplyingOwnSimulations, useSimpleServerVersion == 1,
                              useSimpleServerVersion == 2);
  // The patterns database is shared by pointer with every player this factory makes.
  player->localPatternsDatabase = localPatternsDatabase;
  player->localDatabaseModePlayer = localDatabaseModePlayer;
  player->addKomiMax = addKomiMax;
  player->addKomiMin = addKomiMin;
  player->addKomiAlpha = addKomiAlpha;
  player->setAutoKomi(autoKomiMode, winLimitIncreaseKomi, winLimitDecreaseKomi, autoKomiMin, autoKomiMax,
                      iterationsBeforeModifyKomi);
  player->startSimulationMode = startSimulationMode;
  player->startSimulationNbSimulations = startSimulationNbSimulations;
  player->startSimulationNbNodes = startSimulationNbNodes;
  player->initiateStaticAnalysisOfBoardMode = initiateStaticAnalysisOfBoardMode;
  return player;
}

} // namespace Zelk
