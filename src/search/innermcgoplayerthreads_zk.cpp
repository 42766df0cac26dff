// InnerMCGoPlayer: the worker threads of one search and the thinking loops of scheme 4.
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <mutex>

#include "foundations/gotools_zk.h"
#include "foundations/lockwaits_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "players/playersettings_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"
#include "selection/moveselectorglobal_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

namespace {

// Arguments of one worker; created by the searching thread, deleted after the join.
struct ThreadRecord
{
  ThreadRecord(const Goban& g, int n, double t, InnerMCGoPlayer* p, int id)
      : goban(g), nbSimulations(n), time(t), player(p), multiThreadsIdentifier(id)
  {
  }
  // Each worker gets its own copy of the root position.
  Goban goban;                // copy of the root position
  int nbSimulations;          // simulation budget
  double time;                // time budget of the move, seconds
  InnerMCGoPlayer* player;    // the searching player
  int multiThreadsIdentifier; // worker index 0..n-1
};

// Clamps nbThreads to the range 1..8. Example: 0 gives 1 and 12 gives 8.
int workersOfSearch()
{
  int n = SearchSettings::nbThreads;
  if (n < 1)
    n = 1;
  if (n > 8)
    n = 8;
  return n;
}

} // namespace

// Above one second, 0.2 s is kept in reserve; otherwise 3% is. Example: 5 gives 4.8 and 0.5 gives
// 0.485.
double InnerMCGoPlayer::budgetOfTime(double time) { return time > 1.0 ? time - 0.2 : time * 0.97; }

// Creates n pthread workers, holds them at a start flag until creation ends, joins them and resets
// the shared search flags. Returns false only when worker 0 could not be created.
bool InnerMCGoPlayer::selfTrainMultithreads(const Goban& goban, int nbSimulations, double time)
{
  int n = workersOfSearch();
  // A board with fewer free points than securityThreads is searched by a single worker.
  if (goban.freeLocationCount() < PlayerSettings::securityThreads)
    n = 1;
  nbWorkersOfSearch = n;
  // Each worker plays its playouts with its own simulation player.
  prepareSimulationPlayers(n);

  ThreadsManagement::reset();
  {
    std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
    // The flag is lowered before any creation so that each new worker waits.
    ThreadsManagement::threadsStartFlag.store(0);
  }
  stopThinking.store(false, std::memory_order_release);
  searchStarted.store(false, std::memory_order_release);
  // Nodes and value arrays dropped during the search wait until every worker is joined.
  NodeRetireList::setSearching(true);

  std::vector<pthread_t> threads(n);
  std::vector<ThreadRecord*> records(n, nullptr);
  std::vector<bool> started(n, false);
  bool masterStarted = true;
  for (int i = 0; i < n; i++) {
    records[i] = new ThreadRecord(goban, nbSimulations, time, this, i);
    const int error = (i == failThreadCreationForTest) ? 1 : pthread_create(&threads[i], nullptr, threadMain, records[i]);
    if (error != 0) {
      GoTools::print("pthread_create error\n");
      delete records[i];
      records[i] = nullptr;
      // If worker 0 fails, no further workers are created. A later failure only drops that worker,
      // and the search runs with the rest.
      if (i == 0) {
        // Without the master nobody prepares the root: start no worker at all.
        masterStarted = false;
        break;
      }
      continue;
    }
    started[i] = true;
  }
  {
    std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
    // Raising the flag after every creation attempt releases all workers together.
    ThreadsManagement::threadsStartFlag.store(1);
  }
  usleep(10);
  for (int i = 0; i < n; i++) {
    if (!started[i])
      continue;
    pthread_join(threads[i], nullptr);
    // A record is deleted only after its worker is joined, because the worker reads it until
    // selfTrain returns.
    delete records[i];
  }
  stopThinking.store(false, std::memory_order_release);
  searchStarted.store(false, std::memory_order_release);
  NodeRetireList::setSearching(false);
  // Retired nodes are freed only here, once every started worker has been joined.
  NodeRetireList::releaseRetired();
  ThreadsManagement::reset();

  if (!masterStarted) {
    // No simulation ran: the root is prepared here so that the move choice finds it.
    initiateSelfTrain(goban, mainSequence, budgetOfTime(time));
    return false;
  }
  return true;
}

// Registers the thread, waits with backoff for the start flag, runs the search, then stops this
// worker's path AMAF batch.
void* InnerMCGoPlayer::threadMain(void* argument)
{
  ThreadRecord* record = static_cast<ThreadRecord*>(argument);
  {
    std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
    ThreadsManagement::addThread();
  }
  for (int tries = 0;; tries++) {
    char flag;
    {
      std::lock_guard<std::mutex> lock(ThreadsManagement::threadsMutex);
      flag = ThreadsManagement::threadsStartFlag.load();
    }
    if (flag)
      break;
    pauseWhileWaiting(tries);
  }
  record->player->selfTrain(record->goban, record->nbSimulations, record->time, record->multiThreadsIdentifier);
  // This worker's last batched credits, before the move is chosen.
  record->player->pathAmafBatches[record->multiThreadsIdentifier].stop();
  return nullptr;
}

void InnerMCGoPlayer::selfTrain(const Goban& goban, int nbSimulations, double time, int multiThreadsIdentifier)
{
  // Schemes 3 and 4 split the work into a master and slaves; any other value runs the classic
  // loop.
  switch (SearchSettings::useNewTrainOneGame) {
  case 3:
    selfTrainNew3(goban, nbSimulations, time, multiThreadsIdentifier);
    break;
  case 4:
    selfTrainNew4(goban, nbSimulations, time, multiThreadsIdentifier);
    break;
  default:
    selfTrainClassic(goban, nbSimulations, time, multiThreadsIdentifier);
  }
}

void InnerMCGoPlayer::selfTrainNew3(const Goban& goban, int nbSimulations, double time, int multiThreadsIdentifier)
{
  ZK_ASSERT_MSG(SearchSettings::useLibEgoTest || SearchSettings::useFastBoard, "useLibEgoTest || useFastBoard");
  // Worker 0 is the master: mode 0 in scheme 3 and mode 1 in scheme 4.
  if (multiThreadsIdentifier != 0)
    selfTrainNewSlave(goban, nbSimulations, time, multiThreadsIdentifier);
  else
    selfTrainNewMaster(goban, nbSimulations, time, 0, 0);
}

void InnerMCGoPlayer::selfTrainNew4(const Goban& goban, int nbSimulations, double time, int multiThreadsIdentifier)
{
  ZK_ASSERT_MSG(SearchSettings::useLibEgoTest || SearchSettings::useFastBoard, "useLibEgoTest || useFastBoard");
  if (multiThreadsIdentifier != 0)
    selfTrainNewSlave4(goban, multiThreadsIdentifier);
  else
    selfTrainNewMaster(goban, nbSimulations, time, 0, 1);
}

// Prepares the root and records its starting visits. It then raises searchStarted, which releases
// scheme-4 slaves, and runs the simulation loop. Finally it raises stopThinking to end the slaves.
void InnerMCGoPlayer::selfTrainNewMaster(const Goban& goban, int nbSimulations, double time,
                                         int multiThreadsIdentifier, int mode)
{
  const int id = multiThreadsIdentifier;
  ZK_ASSERT(multiThreadsIdentifier==0 || mode>0);
  ZK_ASSERT(int(currentSequences.size())>multiThreadsIdentifier);
  ZK_ASSERT(int(currentSequenceMoves.size())>multiThreadsIdentifier);

  const double budget = budgetOfTime(time);
  CPUTimer preparation;
  initiateSelfTrain(goban, currentSequences[id], budget);
  const double preparationTime = preparation.getTime();
  if (!dontDisplay)
    GoTools::print("Self train initiation time: %f\n", preparationTime);

  CPUTimer search;
  double rootValue = getRootValue(goban, mainSequence);
  if (!dontDisplay && (rootValue <= 0.01 || rootValue >= PlayerSettings::resignThreshold))
    GoTools::print("No interest to think more...\n");

  GobanNode* root = playerTree.findNode(goban);
  ZK_ASSERT_MSG(root, "node");
  if (!root->isInitiated())
    initiateNodeUrgency(goban, root, currentSequences[id], false);
  nbBlackWinsSinceDisplay.store(0);
  const int visits = root->numberOfSimulation();
  // rootSimulationsAtStart is the baseline that earlyCut uses for both its activation threshold
  // and its extrapolation.
  rootSimulationsAtStart = visits > 0 ? visits : 0;

  searchStarted.store(true, std::memory_order_release);

  // Example: in mode 0 with 4 threads, statistics print every 40000 master simulations; mode 1
  // prints every 10000.
  const int displayPeriod = mode == 0 ? SearchSettings::nbThreads * 10000 : 10000;
  int done = 0;
  for (int s = 1; s <= nbSimulations; s++) {
    if (mode == 0)
      selfTrainOneGameNewMaster(s, goban, id, root);
    else
      selfTrainOneGameAsynch(s, goban, id, root);
    done = s;
    // earlyCut's budget excludes preparation time. Time statistics are recorded only on this exit,
    // not when the tree limit or the root value ends the loop.
    if (earlyCut(search, budget - preparationTime, s, nbTotalSimulations)) {
      addTimeStatistics(search, budget - preparationTime, s, nbTotalSimulations);
      break;
    }
    if (checkTreeSizeLimit(s))
      break;
    if (s % displayPeriod == 0 && id == 0 && !dontDisplay) {
      lockAllThreads();
      printTreeStatistics(goban, mainSequence, -1, 3);
      unlockAllThreads();
      nbBlackWinsSinceDisplay.store(0);
    }
    // The root-value stop is checked every 10000 simulations, and only with a single thread.
    if (s % 10000 == 0 && id == 0 && SearchSettings::nbThreads == 1) {
      rootValue = getRootValue(goban, mainSequence);
      if (rootValue <= 0.01 || rootValue >= PlayerSettings::resignThreshold) {
        if (!dontDisplay)
          GoTools::print("No interest to think more...\n");
        break;
      }
    }
  }

  // Raising stopThinking before locking every worker lets scheme-4 slaves leave their loop.
  stopThinking.store(true, std::memory_order_release);
  lockAllThreads();
  printTreeStatistics(goban, mainSequence, -1, 3);
  unlockAllThreads();

  // In mode 1 the master's count is scaled by nbThreads to estimate the total across all workers.
  printFinalLine(search, mode == 0 ? done : (long long)done * SearchSettings::nbThreads);
}

void InnerMCGoPlayer::printFinalLine(const CPUTimer& search, long long simulations)
{
  if (dontDisplay)
    return;
  const double used = search.getTime();
  // With no simulations, the average is printed as 0.
  const long long average = simulations > 0 ? totalSimulationLength.load() / simulations : 0;
  GoTools::print("%lld simulations(average length:%lld) done, time used: %6.2f seconds.(%7.1f games/sec)\n",
                 simulations, average, used, used > 0 ? simulations / used : 0.0);
  // Every worker plays with a simulation player of its own: all playouts count here.
  if (!simulationPlayers.empty())
    GoTools::print("%lld of %lld playouts by the simulation players\n", simulationPlayerPlayouts.load(),
                   nbPlayouts.load());
}

// Returns at once if stopThinking is already raised, and otherwise waits for searchStarted. Once
// started, it checks stopThinking only after each simulation, so it plays at least one simulation.
void InnerMCGoPlayer::selfTrainNewSlave4(const Goban& goban, int multiThreadsIdentifier)
{
  ZK_ASSERT(int(currentSequences.size())>multiThreadsIdentifier);
  ZK_ASSERT(int(currentSequenceMoves.size())>multiThreadsIdentifier);
  if (stopThinking.load(std::memory_order_acquire))
    return;
  for (int tries = 0; !searchStarted.load(std::memory_order_acquire); tries++) {
    if (stopThinking.load(std::memory_order_acquire))
      return;
    pauseWhileWaiting(tries);
  }
  for (int k = 0;; k++) {
    selfTrainOneGameAsynch(k, goban, multiThreadsIdentifier, nullptr);
    if (stopThinking.load(std::memory_order_acquire))
      return;
  }
}

// Takes all maxWorkers mutexes by try_lock, keeping those it gets and retrying the rest with
// backoff, so no single mutex is waited on. allThreadsWanted stays raised until unlockAllThreads.
// The total wait is added to LockWaits.
void InnerMCGoPlayer::lockAllThreads()
{
  allThreadsWanted.fetch_add(1, std::memory_order_acq_rel);
  const std::int64_t start = LockWaits::nowNanoseconds();
  bool locked[maxWorkers] = {};
  int nbLocked = 0;
  for (int tries = 0; nbLocked < maxWorkers; tries++) {
    for (int i = 0; i < maxWorkers; i++)
      if (!locked[i] && threadMutexes[i].try_lock()) {
        locked[i] = true;
        nbLocked++;
      }
    if (nbLocked < maxWorkers)
      pauseWhileWaiting(tries);
  }
  LockWaits::add(LockWaits::allWorkers, LockWaits::nowNanoseconds() - start);
}

// Releases all maxWorkers mutexes, so it must follow a completed lockAllThreads.
void InnerMCGoPlayer::unlockAllThreads()
{
  for (int i = 0; i < maxWorkers; i++)
    threadMutexes[i].unlock();
  allThreadsWanted.fetch_sub(1, std::memory_order_acq_rel);
}

} // namespace Zelk
