// InnerMCGoPlayer: remote node expansion (cluster type 1) inside the synchronous scheme. The end of
// a simulation path goes to a worker, which plays playouts for the position's next useful moves;
// its answer adds those moves as children with their values and backs the remote wins up along
// the paths the master's own simulations took meanwhile. Every routine runs on a search worker
// with the tree mutex held.
#include <algorithm>
#include <cstdint>

#include "board/goban_zk.h"
#include "fastboard/fastboard_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/parallelizedzelkserver_zk.h"
#include "search/searchsettings_zk.h"
#include "selection/moveselector_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctparallelizedupdator_zk.h"

namespace Zelk {

namespace {

constexpr int fullReadingPeriod = 3; // the full version reads every third call

// Result messages one reading call takes at most, however many keep arriving.
int readingLimit(int machines) { return 16 * machines + 64; }

// The s16 count of treated moves at the start of a type-1 result's payload after its key, when it
// is not negative and its bits are all present; -1 otherwise.
int checkedTreatedCount(const unsigned char* payload, int size, int nbPlayouts)
{
  if (size < 3)
    return -1;
  const int nbTreated = readShortFromMessage(payload);
  // The bound asks for the two count bytes, the packed bits and one byte more: 10 moves of 8
  // playouts need at least 13 bytes.
  if (nbTreated < 0 || 2 + (static_cast<long long>(nbTreated) * nbPlayouts) / 8 + 1 > size)
    return -1;
  return nbTreated;
}

// The key of goban's position after move.
std::vector<std::uint32_t> keyAfter(const Goban& goban, Location move)
{
  // The key is forwarded in place when the move captures nothing; otherwise the move is played on
  // a copy that maintains its key.
  std::vector<std::uint32_t> key = goban.getGobanKey();
  if (goban.forwardGobanKeyIfNoEat(move, key))
    return key;
  Goban copy(goban);
  copy.isGobanKeyMaintained = true;
  copy.playMoveOnGoban(move);
  return copy.getGobanKey();
}

// Calls visit(move, number) for the useful moves of goban in Location order, numbered from 1,
// until visit returns false.
template <class Visit>
void forEachUsefulMove(const Goban& goban, Visit visit)
{
  int number = 0;
  for (int row = 0; row < goban.heightOfGoban; row++)
    for (int column = 0; column < goban.widthOfGoban; column++) {
      const Location move = goban.indexOnArray(row, column);
      if (goban.isNotUseless(move) && !visit(move, ++number))
        return;
    }
}

// The path from the root to node's first father along first fathers (node left out).
NodeSequence pathOfFirstFathers(GobanNode* node)
{
  std::vector<GobanNode*> fathers;
  // At most 1000 fathers are followed; the list is reversed so the root comes first.
  for (GobanNode* father = node->firstFather(); father && fathers.size() < 1000; father = father->firstFather())
    fathers.push_back(father);
  NodeSequence path;
  for (auto it = fathers.rbegin(); it != fathers.rend(); ++it)
    path.push_back(*it, -1, 0);
  return path;
}

void printKeyWords(const std::vector<std::uint32_t>& key)
{
  // Each word is printed as a signed int.
  for (std::uint32_t word : key)
    GoTools::print("%i ", static_cast<int>(word));
  GoTools::print("\n");
}

} // namespace

// ===== Full version: sending and registering ==================================================

void InnerMCGoPlayer::treatNewComputations(int t, const NodeSequence& sequence, const std::vector<int>& moves,
                                           double score, double komiInForce)
{
  // After a simulation along sequence (at least two nodes), may send a job for its leaf, or for
  // the leaf's father when nbChildsAlreadyDone is positive. It then registers this result with
  // every node of sequence that has a job running. A job goes out only when no path node is in
  // computation and the father is ready: at least nbChildsAlreadyDone + 1 visits, a single father
  // and fewer visits than the board has points. With no room in the pool the first children are
  // computed here instead.
  ClusterCounters& c = clusterCounters;
  MachinesPool* pool = server->getMachinesPool();
  const int n = sequence.size();
  GobanNode* father = sequence[n - 2];
  GobanNode* jobNode = nbChildsAlreadyDone > 0 ? father : sequence[n - 1];
  const GobanKey key = jobNode->gobanKey();

  bool inComputation = false;
  for (int i = 0; i < n && !inComputation; i++)
    inComputation = pool->isGobanInComputation(sequence[i]->gobanKey());
  const int fatherVisits = father->numberOfSimulation();
  const bool ready = fatherVisits >= nbChildsAlreadyDone + 1 && father->nbFathers() == 1 &&
                     fatherVisits < GobanNode::height * GobanNode::width;
  ZK_ASSERT(pool->isConsistent());

  bool sent = false;
  int localBlack = 0, localWhite = 0;
  if (!inComputation && ready) {
    // The job skips the moves the job's position has already been through.
    const int skip = std::max(jobNode->numberOfSimulation() - 1, 0);
    if (pool->isRoomLeft()) {
      int machine = -1;
      const sockaddr_in address = pool->addJob(key, skip, &machine);
      if (machine >= 0) {
        // The job is the s16 skip followed by the encoded key.
        std::vector<unsigned char> job(2 + encodedGobanKeySize(static_cast<int>(key.size())));
        writeShortToMessage(skip, job.data());
        encodeGobanKey(key, job.data() + 2);
        server->sendMsg(reinterpret_cast<const char*>(job.data()), static_cast<int>(job.size()), address, false);
        nbMessagesSent++;
        sent = true;
      }
    } else {
      if (++c.fullRoom % 100 == 0)
        GoTools::print("nbMessagesTimesFullRoom %lli and %i sent\n", c.fullRoom, nbMessagesSent);
      computeFirstChildsForServer(t, key, komiInForce, sequence, moves, skip, localBlack, localWhite);
    }
  }
  if (ready && pool->isGobanInComputation(father->gobanKey()) && ++c.inComputationReady % 100 == 0)
    GoTools::print("nbGobanOfSequenceInComputation && nodeReadyToBeComputed %lli\n", c.inComputationReady);

  for (int i = 0; i < n; i++) {
    const GobanKey& nodeKey = sequence[i]->gobanKey();
    if (!pool->isGobanInComputation(nodeKey))
      continue;
    // Each node in computation gets this result, then one komi + 10 entry per local black win and
    // one komi - 10 entry per local white win, registered under length i + 1. getNodeAndVictories
    // then checks that the registered path ends at sequence[i].
    pool->addResultForGoban(nodeKey, sequence, i + 1, score, komiInForce);
    for (int w = 0; w < localBlack; w++)
      pool->addResultForGoban(nodeKey, sequence, i + 1, komiInForce + 10, komiInForce);
    for (int w = 0; w < localWhite; w++)
      pool->addResultForGoban(nodeKey, sequence, i + 1, komiInForce - 10, komiInForce);
    GobanNode* end = nullptr;
    int black = 0, white = 0, skip = 0;
    const RegisteredGobanSimulations& registered = pool->getRegisteredGobanSimulations(nodeKey);
    if (!getNodeAndVictories(registered, end, black, white, skip) || end != sequence[i]) {
      GoTools::print("BUG 12\n");
      continue;
    }
    // The registered wins must equal the node's visits since the job started; on a mismatch the
    // job is dropped.
    if (black + white != sequence[i]->numberOfSimulation() - skip) {
      GoTools::print("BUG !!! : nbVictoriesForBlack %i, nbVictoriesForWhite %i, nbSimulations %i, "
                     "nbChildsBeforeComputation %i, (%i, %i). Score =%f. Sent %i\n",
                     black, white, sequence[i]->numberOfSimulation(), skip, i, n, score, sent ? 1 : 0);
      pool->removeJob2(nodeKey);
    }
  }
}

// Does locally what a worker would, for the useful moves of the job's position numbered skip + 1
// to skip + addingOwnSimulations. For each one it adds the child if missing, plays one playout
// from it, backs the result up along the path extended by the child, and counts the winner in
// blackWins or whiteWins. An empty sequence or a key missing from the tree does nothing.
void InnerMCGoPlayer::computeFirstChildsForServer(int t, const std::vector<unsigned>& key, double komiInForce,
                                                  const NodeSequence& sequence, const std::vector<int>& moves,
                                                  int skip, int& blackWins, int& whiteWins)
{
  if (sequence.size() == 0)
    return;
  const Goban position(key);
  GobanNode* node = playerTree.findNodeByKey(key);
  if (!node)
    return;
  // The path to the job's position (the job may be the path's next-to-last node).
  NodeSequence path = sequence;
  std::vector<int> pathMoves = moves;
  // When the job was the father, the leaf and its move are dropped so the path ends at the job's
  // node.
  if (path[path.size() - 1] != node) {
    path.pop_back();
    pathMoves.pop_back();
  }
  if (!node->isInitiated()) {
    // A leaf gets its child arrays and values as the descent would give them.
    NodeSequence fathers = path.subSequence(path.size() - 1);
    initiateNodeUrgency(position, node, fathers, false);
  }
  forEachUsefulMove(position, [&](Location move, int number) {
    if (number <= skip)
      return true;
    if (number > skip + addingOwnSimulations)
      return false;
    Goban board(position);
    board.isGobanKeyMaintained = true;
    board.playMoveOnGoban(move);
    GobanNode* child = node->childOfMove(move);
    if (!child)
      child = addChildProtected(board, node, move);
    if (!child)
      return true;
    pathMoves.push_back(move);
    // The thread's fast board is rebuilt from its reference by replaying the path's moves and the
    // new one, so it stands at the child.
    if (SearchSettings::useFastBoard) {
      FastBoard::copyReferenceBoardForThread();
      FastBoard::replayMovesForThread(pathMoves);
    }
    // The playout runs on a copy, so board stays at the child for the update below.
    Goban playout(board);
    const double score = selfTrainFastToEndAndGetOneScore(t, playout, path, pathMoves);
    pathMoves.pop_back();
    // Scores below -1000 carry a win rate shifted by -10000, the form treatResultComingMessageAux
    // stores. A score of -9999.3 stands for 0.7 and counts for black.
    const bool black = score < -1000 ? score + 10000 > 0.5 : score > komiInForce;
    (black ? blackWins : whiteWins)++;
    path.push_back(child, -1, 0);
    treeUpdator->update(playerTree, path, board, score, komiInForce);
    treeSelector->updateUrgencyAlongSequence(path);
    path.pop_back();
    return true;
  });
  if (++clusterCounters.ownComputed % 100 == 0)
    GoTools::print("ownComputedMessagesEquivalent=%lli\n", clusterCounters.ownComputed);
}

// Adds the black and white wins of every non-empty registered path onto the values passed in, so
// callers start them at 0, and returns the paths' common last node in node. A path ending
// elsewhere, or elsewhere than a non-null node passed in, gives false. skip is the visit count the
// job started after.
bool InnerMCGoPlayer::getNodeAndVictories(const RegisteredGobanSimulations& registered, GobanNode*& node, int& black,
                                          int& white, int& skip)
{
  for (std::size_t i = 0; i < registered.sequences.size(); i++) {
    const NodeSequence& path = registered.sequences[i];
    if (nbChildsAlreadyDone > 0 && path.size() < 2)
      GoTools::print("BUG 8| nbChildsAlreadyDone> %i, registered.sequences[%i].size() %i\n", nbChildsAlreadyDone,
                     static_cast<int>(i), path.size());
    if (path.size() == 0)
      continue;
    GobanNode* last = path[path.size() - 1];
    if (node && last != node) {
      GoTools::print("BUG 9\n");
      return false;
    }
    node = last;
    black += registered.nbVictoriesForBlack[i];
    white += registered.nbVictoriesForWhite[i];
  }
  skip = registered.nbChildsBeforeComputation;
  return true;
}

// ===== Full version: reading results ==========================================================

void InnerMCGoPlayer::treatComingMessages()
{
  ClusterCounters& c = clusterCounters;
  if (++c.readingCalls % 1000 == 0) {
    GoTools::print("lastUpdatePeriod %lli, periodReadingServer %i, missedMessageSinceLast %lli, "
                   "retrieveMessageSinceLast %lli\n",
                   c.readingCalls, fullReadingPeriod, c.missedReads, c.retrieved);
    c.missedReads = c.retrieved = 0;
  }
  if (c.readingCalls % fullReadingPeriod != 0)
    return;
  MachinesPool* pool = server->getMachinesPool();
  bool any = false;
  // With 4 machines alive, at most 128 messages are read.
  const int limit = readingLimit(pool->getNbMachinesAlive());
  for (int taken = 0; taken < limit && server->listenAndGetMessage(); taken++) {
    if (server->getLastMessageType() != 1)
      break; // another kind of message ends the reading
    any = true;
    c.retrieved++;
    const GobanKey& key = server->getLastGobanKey();
    if (!pool->isGobanInComputation(key) || !server->lastSenderHoldsJob(key))
      continue;
    treatResultComingMessage(key, reinterpret_cast<const unsigned char*>(server->getLastMessage()),
                             server->getLastMessageSize());
    server->removeJobOfLastMessage();
    c.treated++;
  }
  // A call that reads no result counts as a miss.
  if (!any) {
    c.missedReads++;
    if (++c.totalMisses % 1000 == 0)
      GoTools::print("miss messages : %lli (retrieveMessage %lli)\n", c.totalMisses, c.treated);
  }
}

// Checks a worker's result before using it. A bad count refuses the message, and the registered
// paths must end at the node of this key. The result is too late once the node's own visits since
// the job reach the number of moves the worker treated, and the registered wins must match those
// visits. Then children are added and the wins shared out along the registered paths.
void InnerMCGoPlayer::treatResultComingMessage(const std::vector<unsigned>& key, const unsigned char* payload,
                                               int size)
{
  ClusterCounters& c = clusterCounters;
  const int nbPlayouts = server->getNbSimulationsByNode();
  const int nbTreated = checkedTreatedCount(payload, size, nbPlayouts);
  if (nbTreated < 0) {
    server->refuseLastMessage("type-1 result whose count is negative or whose bits are missing");
    return;
  }
  MachinesPool* pool = server->getMachinesPool();
  const RegisteredGobanSimulations& registered = pool->getRegisteredGobanSimulations(key);
  if (registered.sequences.empty()) {
    GoTools::print("BUG 4 registered.sequences.size() %i\n", static_cast<int>(registered.sequences.size()));
    return;
  }
  GobanNode* node = nullptr;
  int black = 0, white = 0, skip = 0;
  if (!getNodeAndVictories(registered, node, black, white, skip) || !node)
    return;
  if (node->gobanKey() != key) {
    GoTools::print("BUG 5 node->gobanKey()!=key\n");
    printKeyWords(node->gobanKey());
    printKeyWords(key);
    return;
  }
  const int own = node->numberOfSimulation() - skip;
  // With skip 2, 7 visits and 5 treated moves, own is 5 and the result is dropped.
  if (own >= nbTreated) {
    if (++c.tooLate % 100 == 0)
      GoTools::print("too late... %lli\n", c.tooLate);
    return;
  }
  if (own != black + white) {
    GoTools::print("nbVictoriesForBlack %i, nbVictoriesForWhite %i, nbSimulations %i, %g\n", black, white, own,
                   node->nodeValue().size() > 1 ? double(node->valueAt(1)) : 0.0);
    GoTools::print("BUG 3, update canceled\n");
    return;
  }
  // The update is cancelled when the node has several fathers or when any earlier node of a
  // registered path has a job of its own.
  bool shared = node->nbFathers() > 1;
  for (const NodeSequence& path : registered.sequences)
    for (int i = 0; i + 1 < path.size() && !shared; i++)
      shared = pool->isGobanInComputation(path[i]->gobanKey());
  if (shared) {
    if (++c.shared % 100 == 0)
      GoTools::print("shared nodes in computation sub tree. Update canceled (%lli/%lli) (%i sent)\n", c.shared,
                     c.treated, nbMessagesSent);
    return;
  }
  int blackAdded = 0, whiteAdded = 0;
  double mean = 0, meanSquare = 0;
  treatResultComingMessageAux(key, node, payload, nbTreated, skip, blackAdded, whiteAdded, mean, meanSquare);
  distributeResultsAlongSequences(registered, own, nbTreated, blackAdded, whiteAdded, mean, meanSquare);
}

// Reads the worker's bits and turns them into children of node. The useful moves after the skip
// are numbered idx 1 to nbTreated, each with nbPlayouts bits read least significant first, and
// value is the share of set bits. Moves past limit go to the store of computed positions as value
// - 10000. The others become new children backed up alone, unless the child already existed or is
// itself in computation. mean and meanSquare cover every move read.
void InnerMCGoPlayer::treatResultComingMessageAux(const std::vector<unsigned>& key, GobanNode* node,
                                                  const unsigned char* payload, int nbTreated, int skip,
                                                  int& blackAdded, int& whiteAdded, double& mean, double& meanSquare)
{
  ClusterCounters& c = clusterCounters;
  MachinesPool* pool = server->getMachinesPool();
  const int nbPlayouts = server->getNbSimulationsByNode();
  const Goban position(key);
  // With addingOwnSimulations 2, 3 own visits and multiplyingOwnSimulations 1, limit is 5: the
  // first 5 moves may become children and the rest are stored.
  const long long limit =
      addingOwnSimulations + static_cast<long long>(node->numberOfSimulation() - skip) * multiplyingOwnSimulations;
  if (!node->isInitiated()) {
    NodeSequence fathers = pathOfFirstFathers(node);
    initiateNodeUrgency(position, node, fathers, false);
  }
  const unsigned char* bits = payload + 2;
  int bit = 0, movesRead = 0;
  mean = meanSquare = 0;
  forEachUsefulMove(position, [&](Location move, int number) {
    if (number <= skip)
      return true;
    const int idx = number - skip;
    if (idx > nbTreated)
      return false;
    const std::vector<std::uint32_t> childKey = keyAfter(position, move);
    int wins = 0;
    // Bits are consumed for every move read, kept or not, so later moves stay aligned: with 8
    // playouts, a byte 0b00000111 gives 3 wins and value 0.375.
    for (int k = 0; k < nbPlayouts; k++, bit++)
      wins += (bits[bit / 8] >> (bit % 8)) & 1;
    const double value = double(wins) / nbPlayouts;
    mean += value;
    meanSquare += value * value;
    movesRead++;
    if (idx > limit) {
      std::lock_guard<std::mutex> lock(computedGobansMutex);
      // The store is shared, hence the mutex. Once limitTreeSize entries are counted nothing more
      // is written, and a key already present is overwritten without being counted again.
      if (nbAlreadyComputedGobans < SearchSettings::limitTreeSize &&
          alreadyComputedGobans.insert_or_assign(childKey, value - 10000).second)
        nbAlreadyComputedGobans++;
      return true;
    }
    if (node->childOfMove(move)) {
      if (++c.missed % 1000 == 0)
        GoTools::print("nbAddedValuesMissed=%lli nbAddedValuesMissedR1 %lli\n", c.missed, c.missedInComputation);
      return true;
    }
    Goban board(position);
    board.isGobanKeyMaintained = true;
    board.playMoveOnGoban(move);
    GobanNode* child = addChildProtected(board, node, move);
    if (!child)
      return true;
    if (pool->isGobanInComputation(childKey)) {
      c.missedInComputation++;
      if (++c.missed % 1000 == 0)
        GoTools::print("nbAddedValuesMissed=%lli nbAddedValuesMissedR1 %lli\n", c.missed, c.missedInComputation);
      return true;
    }
    blackAdded += wins;
    whiteAdded += nbPlayouts - wins;
    NodeSequence one;
    one.push_back(child, -1, 0);
    // The child is backed up alone with the shifted value and the plain komi.
    treeUpdator->update(playerTree, one, board, value - 10000, komi);
    treeSelector->updateUrgencyAlongSequence(one);
    if (++c.added % 1000 == 0)
      GoTools::print("nbAddedValues=%lli\n", c.added);
    return true;
  });
  // Added wins cannot exceed nbPlayouts for each of the limit moves that may become children.
  if (blackAdded + whiteAdded > nbPlayouts * limit)
    GoTools::print("BUG 10| nbVictoriesForBlack %i, nbVictoriesForWhite %i, nbSimulations %i (%i), %lli\n", blackAdded,
                   whiteAdded, nbTreated, movesRead, limit);
  if (movesRead > 0) {
    mean /= movesRead;
    meanSquare /= movesRead;
  }
}

// Shares the added wins among the registered paths in proportion to the visits each contributed,
// and backs each share up along its path through the parallelized updator. Each share is taken
// from what remains, so truncation falls on the last path: with own 4, black 10 and paths of 1 and
// 3 visits, the shares are 2 and 8.
void InnerMCGoPlayer::distributeResultsAlongSequences(const RegisteredGobanSimulations& registered, int own,
                                                      int nbSimulations, int black, int white, double mean,
                                                      double meanSquare)
{
  if (own <= 0)
    return;
  auto* updator = static_cast<UCTParallelizedUpdator*>(parallelizedUpdator);
  const double m = meanSquare - 2 * mean + 1; // mean square of 1 - value
  const int ownAtStart = own, blackAtStart = black, whiteAtStart = white;
  for (std::size_t i = 0; i < registered.sequences.size(); i++) {
    const int pathBlack = registered.nbVictoriesForBlack[i], pathWhite = registered.nbVictoriesForWhite[i];
    const int t = pathBlack + pathWhite;
    const int u = static_cast<int>(static_cast<long long>(black) * t / own);
    const int v = static_cast<int>(static_cast<long long>(white) * t / own);
    black -= u;
    white -= v;
    if (!simpleServerVersion2) {
      // Version 1 gives the batch as win counts.
      updator->init(u, v, u, v, u + v);
    } else {
      const double w = registered.sumOfValues[i], a = registered.sumOfSquaredValues[i];
      // Version 2 gives the batch as sums of values and squared values, less what the path has
      // already recorded.
      updator->init(t * mean - w, (1 - mean) * t + w - t, meanSquare * t - a, m * t + 2 * w - a - t, 0);
    }
    const NodeSequence& path = registered.sequences[i];
    if (path.size() > 0 && updator->updateFromBatch(path))
      treeSelector->updateUrgencyAlongSequence(path);
    own -= t;
    // A negative remainder means the registered counts and the visits disagree; the paths not yet
    // served are left untouched.
    if (own < 0 || black < 0 || white < 0) {
      GoTools::print("BUG 6\n");
      GoTools::print("(%i) nbSimulations %i, nbSimulationsOwn %i, nbSimulationsOwnSequence %i, "
                     "nbVictoriesForBlackForThisSequence %i, nbVictoriesForWhiteForThisSequence %i, "
                     "nbVictoriesForBlack %i, nbVictoriesForWhite %i, registered.nbVictoriesForBlack[i] %i, "
                     "registered.nbVictoriesForWhite[i] %i\n",
                     static_cast<int>(i), nbSimulations, ownAtStart, t, u, v, blackAtStart, whiteAtStart, pathBlack,
                     pathWhite);
      return;
    }
  }
  // Every count should reach exactly 0 once all paths are served.
  if (own != 0 || black != 0 || white != 0) {
    GoTools::print("BUG 7\n");
    GoTools::print("nbSimulations %i, nbSimulationsOwn %i, nbVictoriesForBlack %i, nbVictoriesForWhite %i\n",
                   nbSimulations, own, black, white);
  }
}

// ===== Simple version =========================================================================

void InnerMCGoPlayer::treatNetworkSimple(const NodeSequence& sequence)
{
  // Sends a job for this path if it can, then reads at most one result.
  sendNewComputationSimple(sequence);
  treatComingMessagesSimple();
}

// The job node is chosen as in treatNewComputations, but the skip sent is nbChildsAlreadyDone
// itself and no result is registered. The full-room counter also grows when the key already has a
// job.
void InnerMCGoPlayer::sendNewComputationSimple(const NodeSequence& sequence)
{
  ClusterCounters& c = clusterCounters;
  MachinesPool* pool = server->getMachinesPool();
  const int n = sequence.size();
  const GobanKey key = sequence[nbChildsAlreadyDone > 0 ? n - 2 : n - 1]->gobanKey();
  if (pool->isRoomLeft() && !pool->isGobanInComputation(key)) {
    int machine = -1;
    const sockaddr_in address = pool->addJob(key, nbChildsAlreadyDone, &machine);
    if (machine < 0)
      return;
    std::vector<unsigned char> job(2 + encodedGobanKeySize(static_cast<int>(key.size())));
    writeShortToMessage(nbChildsAlreadyDone, job.data());
    encodeGobanKey(key, job.data() + 2);
    server->sendMsg(reinterpret_cast<const char*>(job.data()), static_cast<int>(job.size()), address, false);
    nbMessagesSent++;
  } else if (++c.fullRoom % 2000 == 0) {
    GoTools::print("nbMessagesTimesFullRoom %lli and %i sent\n", c.fullRoom, nbMessagesSent);
  }
}

void InnerMCGoPlayer::treatComingMessagesSimple()
{
  ClusterCounters& c = clusterCounters;
  // adaptPeriod may change periodSimple from the call, miss and read counts; only calls whose
  // count is a multiple of it read.
  ClusterCounters::adaptPeriod(c.periodSimple, c.callsSimple, c.missesSimple, c.readsSimple);
  if (c.callsSimple % c.periodSimple != 0)
    return;
  if (!server->listenAndGetMessage() || server->getLastMessageType() != 1) {
    c.missesSimple++;
    if (++c.totalMissesSimple % 100000 == 0)
      GoTools::print("miss messages : %lli\n", c.totalMissesSimple);
    return;
  }
  c.readsSimple++;
  c.treated++;
  const GobanKey& key = server->getLastGobanKey();
  // treated is counted before this check, so it includes results dropped here.
  if (!server->getMachinesPool()->isGobanInComputation(key) || !server->lastSenderHoldsJob(key))
    return;
  treatResultComingMessageSimple(key, reinterpret_cast<const unsigned char*>(server->getLastMessage()),
                                 server->getLastMessageSize());
  server->removeJobOfLastMessage();
}

// Without registered paths the result only adds children and shares no wins along any path. It is
// too late once the node's visits beyond nbChildsAlreadyDone reach the treated count.
void InnerMCGoPlayer::treatResultComingMessageSimple(const std::vector<unsigned>& key, const unsigned char* payload,
                                                     int size)
{
  const int nbTreated = checkedTreatedCount(payload, size, server->getNbSimulationsByNode());
  if (nbTreated < 0) {
    server->refuseLastMessage("type-1 result whose count is negative or whose bits are missing");
    return;
  }
  GobanNode* node = playerTree.findNodeByKey(key);
  if (!node) {
    GoTools::print("BUG, key is not in the tree :'(\n");
    return;
  }
  const int own = node->numberOfSimulation() - nbChildsAlreadyDone;
  if (own >= nbTreated) {
    if (++clusterCounters.tooLateSimple % 1000 == 0)
      GoTools::print("Too Late.... %i/%i (%lli/%lli)\n", own, nbTreated, clusterCounters.tooLateSimple,
                     clusterCounters.treated);
    return;
  }
  int black = 0, white = 0;
  double mean = 0, meanSquare = 0;
  treatResultComingMessageAux(key, node, payload, nbTreated, nbChildsAlreadyDone, black, white, mean, meanSquare);
}

} // namespace Zelk
