// InnerMCGoPlayer: the master's side of the distributed search: attaching the server, the
// root-parallel jobs of a move (type 3), their collection while and after the search and their
// stop, forgetting the jobs of a tree; on a worker, the search of a job and the root counts it
// reports.
#include <algorithm>
#include <cstdint>

#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "foundations/threadsmanagement_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/parallelizedzelklistener_zk.h"
#include "search/parallelizedzelkserver_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctparallelizedupdator_zk.h"

namespace Zelk {

namespace {

// Result messages the collection after the search reads at most: a few per worker, however many
// keep arriving.
int collectionLimit(int machines) { return 16 * machines + 64; }

// A worker searches with at most this many threads...
constexpr double maxWorkerThreads = ThreadsManagement::maxThreads - 1;
// ... each at most this many times as fast as one of the master's (another machine; a master whose
// core others share searches slower per CPU second).
constexpr double workerSpeedMargin = 2;
// Seconds of search a worker is allowed beyond the job's time so far (the measures' noise).
constexpr double workerHeadStartSeconds = 1;

// Visit count of every child of node by the Location of its move, (H+2)(W+2) entries of the
// tree's board size; all 0 without node.
std::vector<int> childVisits(const GobanNode* node)
{
  std::vector<int> counts((GobanNode::height + 2) * (GobanNode::width + 2), 0);
  if (!node)
    return counts;
  for (int c = 0; c < node->childNode().size(); c++) {
    const int move = node->childMove()[c];
    if (move >= 0 && move < static_cast<int>(counts.size()))
      counts[move] = node->childNode()[c]->numberOfSimulation();
  }
  return counts;
}

} // namespace

void InnerMCGoPlayer::setServer(ZelkServer* newServer)
{
  server = newServer;
  if (!server) {
    serverType = -1;
    return;
  }
  serverType = server->getTypeOfComputation();
  if (serverType != 3) {
    if (!parallelizedUpdator)
      parallelizedUpdator = new UCTParallelizedUpdator(1, 2);
    nbChildsAlreadyDone = server->getNbChildsAlreadyDone();
  }
}

void InnerMCGoPlayer::dropOneServerMessage()
{
  if (!server)
    return;
  if (server->listenAndGetMessage() && server->getLastMessageType() == 1 &&
      server->lastSenderHoldsJob(server->getLastGobanKey()))
    server->removeJobOfLastMessage();
}

void InnerMCGoPlayer::initiateNetwork(const Goban& goban, double time, int nbSimulations)
{
  if (serverType != 3)
    return;
  ZK_ASSERT(server);
  endNetworkMove(); // a move that did not end (an exception) leaves nothing running
  dropOneServerMessage();
  server->clearJobs();
  if (nbSimulations >= 0)
    time = nbSimulations / 3000.0;
  MachinesPool* pool = server->getMachinesPool();
  const int machines = pool->getNbMachinesAlive();
  GoTools::print("We have %i machines\n", machines);

  const std::vector<std::uint32_t>& key = goban.getGobanKey();
  const int cells = (goban.heightOfGoban + 2) * (goban.widthOfGoban + 2);
  rootCollection = std::make_unique<ZelkRootCollection>(key, cells);
  if (machines > 0) {
    std::vector<unsigned char> job(2 + encodedGobanKeySize(static_cast<int>(key.size())) + 4);
    writeShortToMessage(1, job.data());
    const int keyBytes = encodeGobanKey(key, job.data() + 2);
    const double seconds = std::clamp(time, 0.0, double(maxJobSeconds));
    writeIntToMessage(static_cast<std::uint32_t>(seconds), job.data() + 2 + keyBytes);
    // Job i goes to the live worker of place i: with every list empty, it is the live worker with
    // the fewest jobs and the lowest index.
    const int places = static_cast<int>(pool->getMachines().size());
    for (int i = 0; i < places; i++) {
      if (!pool->isAlive(i))
        continue;
      int machine = -1;
      const sockaddr_in address = pool->addJob(rootJobKey(key, i), 0, &machine);
      if (machine < 0)
        break;
      server->sendMsg(reinterpret_cast<const char*>(job.data()), static_cast<int>(job.size()), address, true);
    }
    rootJobsOut = true;
    GoTools::print("all goban sent \n\n");
  }
  // While the move lasts the socket is read as datagrams come: results are kept, junk is refused
  // before it fills the receive buffer, and workers can register.
  ZelkRootCollection* collection = rootCollection.get();
  networkListener = std::make_unique<ZelkServerListener>(*server, [collection](ZelkServer& s) { collection->take(s); });
}

void InnerMCGoPlayer::endNetworkMove()
{
  if (serverType != 3)
    return;
  networkListener.reset();
  if (!rootJobsOut)
    return;
  rootJobsOut = false;
  const unsigned char stop[2] = {0, 0};
  MachinesPool* pool = server->getMachinesPool();
  for (int i = 0; i < static_cast<int>(pool->getMachines().size()); i++)
    if (pool->isAlive(i))
      server->sendMsg(reinterpret_cast<const char*>(stop), 2, pool->getMachines()[i], true);
}

void InnerMCGoPlayer::finalizeNetwork(const Goban& goban)
{
  if (serverType != 3)
    return;
  ZK_ASSERT(server);
  GoTools::print("we finalizeNetwork\n");
  networkListener.reset();
  MachinesPool* pool = server->getMachinesPool();
  const int machines = static_cast<int>(pool->getMachines().size());
  const int cells = (goban.heightOfGoban + 2) * (goban.widthOfGoban + 2);
  const std::vector<std::uint32_t>& key = goban.getGobanKey();
  if (!rootCollection)
    rootCollection = std::make_unique<ZelkRootCollection>(key, cells);

  GobanNode* root = playerTree.findNodeByKey(key);
  if (!root)
    GoTools::print("A node being computed is no more here !! \n");
  else if (root != playerTree.rootNode())
    GoTools::print("We receive a goban which is not the root!! \n");
  const bool usable = root && root == playerTree.rootNode();

  // What came after the receiving thread stopped; a refused result is passed over.
  const int limit = collectionLimit(machines);
  for (int taken = 0; taken < limit && server->listenAndGetMessage(); taken++)
    rootCollection->take(*server);
  if (rootCollection->getNbRefused() > 1)
    GoTools::print("Warning: %i type-3 results refused in this collection\n", rootCollection->getNbRefused());
  // A result holding more visits than a worker could have searched since the job left is refused:
  // one peer cannot outweigh the master's own search beyond that bound. A worker reports what it
  // searched for this job; the master's own speed per thread is its visits per CPU second of
  // this move, whatever share of a core it got.
  const double cpuSeconds = std::max(rootCollection->cpuSecondsSinceStart(), 1e-3);
  const long long own = usable ? std::max(root->numberOfSimulation() - rootSimulationsAtStart, 0) : 0;
  const double workerRate = maxWorkerThreads * workerSpeedMargin * double(own) / cpuSeconds;
  std::vector<std::vector<int>> counts(machines);
  for (int w = 0; w < machines; w++) {
    counts[w] = rootCollection->countsOf(w);
    const double bound = workerRate * (rootCollection->arrivalOf(w) + workerHeadStartSeconds);
    if (usable && double(rootCollection->visitsOf(w)) > bound) {
      server->refuse("type-3 result with more visits than a worker searches in the job's time", pool->getMachines()[w]);
      std::fill(counts[w].begin(), counts[w].end(), 0);
    }
  }
  rootCollection.reset();

  rootJobsOut = true; // the stop goes out even when no job did
  endNetworkMove();
  std::vector<bool> alive(machines);
  for (int w = 0; w < machines; w++)
    alive[w] = pool->isAlive(w);
  if (!usable)
    return;

  constexpr int maxAddedVisits = ZelkRootCollection::maxAddedVisits;
  std::vector<int> totals(machines, 0);
  for (int c = 0; c < root->childNode().size(); c++) {
    GobanNode* child = root->childNode()[c];
    const int move = root->childMove()[c];
    if (move < 0 || move >= cells)
      continue;
    const long long before = child->numberOfSimulation();
    long long after = before;
    for (int w = 0; w < machines; w++) {
      const long long added = std::min<long long>(counts[w][move], maxAddedVisits - after);
      if (added <= 0)
        continue;
      after += added;
      totals[w] = static_cast<int>(std::min<long long>(totals[w] + added, maxAddedVisits));
    }
    if (after == before)
      continue;
    // The mean stays; a child without own simulations gets the neutral mean 0.5. Both sums are
    // rescaled, so the cells stay those of results in [0, 1].
    if (child->nodeValue().size() >= 3) {
      for (int cell = 1; cell <= 2; cell++) {
        const double mean = before > 0 ? child->valueAt(cell) / double(before) : 0.5;
        child->setValueAt(cell, float(mean * double(after)));
      }
    }
    child->setNumberOfSimulation(static_cast<int>(after));
  }
  GoTools::print("added simulations:\n");
  for (int w = 0; w < machines; w++)
    if (alive[w])
      GoTools::print("%i ", totals[w]);
  GoTools::print("\n");
}

std::vector<int> InnerMCGoPlayer::searchForMaster(const Goban& goban, double time)
{
  // A kept tree already holds visits of the position (earlier jobs, the previous move's search):
  // only what this search adds is the job's.
  const std::vector<int> before = childVisits(playerTree.findNodeByKey(goban.getGobanKey()));
  beginMove(goban);
  searchRootGoban(time);
  const GobanNode* root = playerTree.rootNode();
  if (!root || root->gobanKey() != goban.getGobanKey())
    return {};
  std::vector<int> added = childVisits(root);
  for (std::size_t k = 0; k < added.size(); k++)
    added[k] = std::max(added[k] - before[k], 0);
  return added;
}

void InnerMCGoPlayer::clearComputedGobans()
{
  // Root-parallel jobs belong to the move, not to the tree: the next move's initiateNetwork clears them.
  if (server && serverType != 3)
    server->clearJobs();
  {
    std::lock_guard<std::mutex> lock(computedGobansMutex);
    alreadyComputedGobans.clear();
    nbAlreadyComputedGobans = 0;
  }
  firstSimulatedMoves.clear();
}

} // namespace Zelk
