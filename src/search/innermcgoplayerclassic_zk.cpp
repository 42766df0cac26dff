// InnerMCGoPlayer: the classic thinking loop of schemes 0, 1 and 2, in which every worker runs
// its own simulations, stop rules and tree-size checks after worker 0 has prepared the root.
#include "foundations/gotools_zk.h"
#include "players/playersettings_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"

namespace Zelk {

void InnerMCGoPlayer::selfTrainClassic(const Goban& goban, int nbSimulations, double time, int multiThreadsIdentifier)
{
  const int id = multiThreadsIdentifier;
  ZK_ASSERT(int(currentSequences.size())>multiThreadsIdentifier);
  ZK_ASSERT(int(currentSequenceMoves.size())>multiThreadsIdentifier);
  const double budget = budgetOfTime(time);

  // Worker 0 prepares the root (stamps, selector histories, re-rooting) while the others wait:
  // nobody simulates on a root being prepared.
  CPUTimer search;
  if (id == 0) {
    lockTree();
    CPUTimer preparation;
    initiateSelfTrain(goban, currentSequences[0], budget);
    preparationTime = preparation.getTime();
    if (!dontDisplay)
      GoTools::print("Self train initiation time: %f\n", preparationTime);
    search = CPUTimer();
    const double rootValue = getRootValue(goban, mainSequence);
    if (!dontDisplay && (rootValue <= 0.01 || rootValue >= PlayerSettings::resignThreshold))
      GoTools::print("No interest to think more...\n");
    rootNodeOf(goban, currentSequences[0]);
    unlockTree();
    // A type-2 server's initial search takes treeMutex in each of its simulations; the other
    // workers still wait for searchStarted.
    if (isServerOfType2())
      treatInitializationOfServerType2(goban, nbSimulations, time);
    nbBlackWinsSinceDisplay.store(0);
    const int visits = playerTree.rootNode()->numberOfSimulation();
    rootSimulationsAtStart = visits > 0 ? visits : 0;
    searchStarted.store(true, std::memory_order_release);
  } else {
    for (int tries = 0; !searchStarted.load(std::memory_order_acquire); tries++) {
      if (stopThinking.load(std::memory_order_acquire))
        return;
      pauseWhileWaiting(tries);
    }
    search = CPUTimer();
  }
  GobanNode* root = playerTree.rootNode();
  const double simulationBudget = budget - preparationTime;
  const int scheme = SearchSettings::useNewTrainOneGame;

  int done = 0;
  for (int s = 1; s <= nbSimulations; s++) {
    if (scheme == 1)
      selfTrainOneGameNew(goban, id, root);
    else if (scheme == 2)
      selfTrainOneGameNew2(goban, id, root);
    else
      selfTrainOneGame(goban, id);
    done = s;
    if (earlyCut(search, simulationBudget, s, nbTotalSimulations)) {
      // The game statistics count each search once: worker 0's stop.
      if (id == 0)
        addTimeStatistics(search, simulationBudget, s, nbTotalSimulations);
      break;
    }
    if (checkTreeSizeLimit(s))
      break;
    if (id != 0)
      continue;
    if (s % 5000 == 0) {
      printTreeStatistics(goban, mainSequence, -1, 3);
      nbBlackWinsSinceDisplay.store(0);
    }
    if (s % 10000 == 0 && SearchSettings::nbThreads == 1) {
      const double value = getRootValue(goban, mainSequence);
      if (value <= 0.01 || value >= PlayerSettings::resignThreshold) {
        if (!dontDisplay)
          GoTools::print("No interest to think more...\n");
        break;
      }
      if (SearchSettings::openingTestMode == 1 && value <= SearchSettings::openingTestThreshold) {
        SearchSettings::openingTestGameDecided.store(true);
        GoTools::print("No need to continue in this winning situation for opening test mode.\n");
        break;
      }
      if (SearchSettings::accelerateMode == 1 && secondMoveRatio < 0.1) {
        GoTools::print("accelerateMode forced stop training.\n");
        break;
      }
    }
  }

  if (id != 0)
    return;
  if (isServerOfType2()) {
    // The other workers may still read the server inside their simulations.
    lockTree();
    treateEndOfServerType2();
    unlockTree();
  }
  printTreeStatistics(goban, mainSequence, -1, 3);
  printFinalLine(search, done);
}

} // namespace Zelk
