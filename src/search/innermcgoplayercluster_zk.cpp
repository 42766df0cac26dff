// InnerMCGoPlayer: the master's side of the distributed search: attaching the server, the
// root-parallel jobs of a move (type 3), their collection while and after the search and their
// stop, forgetting the jobs of a tree; on a worker, the search of a job and the root counts it
// reports.
#include <algorithm>
#include <cstdint>

#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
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
    for (int i = 0; i < machines; i++) {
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
  for (const sockaddr_in& address : server->getMachinesPool()->getMachines())
    server->sendMsg(reinterpret_cast<const char*>(stop), 2, address, true);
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
  std::vector<std::vector<int>> counts(machines);
  for (int w = 0; w < machines; w++)
    counts[w] = rootCollection->countsOf(w);
  rootCollection.reset();

  rootJobsOut = true; // the stop goes out even when no job did
  endNetworkMove();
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
  for (int total : totals)
    GoTools::print("%i ", total);
  GoTools::print("\n");
}

void InnerMCGoPlayer::searchForMaster(const Goban& goban, double time)
{
  beginMove(goban);
  searchRootGoban(time);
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

std::vector<int> InnerMCGoPlayer::getNbSimulationsAtRoot() const
{
  const GobanNode* root = playerTree.rootNode();
  ZK_ASSERT_MSG(root, "root");
  std::vector<int> counts((GobanNode::height + 2) * (GobanNode::width + 2), 0);
  for (int c = 0; c < root->childNode().size(); c++) {
    const int move = root->childMove()[c];
    if (move >= 0 && move < static_cast<int>(counts.size()))
      counts[move] = root->childNode()[c]->numberOfSimulation();
  }
  return counts;
}

} // namespace Zelk
