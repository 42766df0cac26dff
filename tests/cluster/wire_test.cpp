// The cluster on the wire, with hand-made peers on loopback: the master's handshake and reading,
// a worker's handshake and type-3 job, the type-3 collection of the master's player, and its
// type-2 root split and type-1 remote expansion inside the synchronous scheme.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "../search/classic_helpers.h"
#include "fakepeer.h"
#include "foundations/cputimer_zk.h"
#include "search/parallelizedzelkclient_zk.h"
#include "search/parallelizedzelkserver_zk.h"

namespace ZelkTest {

namespace {

constexpr int waitMs = 5000; // generous: a loaded machine delivers loopback datagrams late

// Polls the server until it hands out a message, for at most waitMs.
bool nextServerMessage(ZelkServer& server)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (server.listenAndGetMessage())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Registers peer with the server; returns the description it got.
Bytes registerPeer(ZelkServer& server, const FakePeer& peer)
{
  peer.send(connectionRequest(), loopback(server.getPort()));
  EXPECT_TRUE(nextServerMessage(server));
  EXPECT_EQ(server.getLastMessageType(), 0);
  const std::vector<Bytes> payloads = payloadsOf(peer.receive(waitMs));
  return payloads.size() == 1 ? payloads[0] : Bytes{};
}

class ClusterWire : public SearchTest
{
protected:
  void SetUp() override
  {
    SearchTest::SetUp();
    savedBuffer = bufferSizeForEachMachine;
  }
  void TearDown() override { bufferSizeForEachMachine = savedBuffer; }
  int savedBuffer = 2;
};

} // namespace

TEST_F(ClusterWire, MasterRegistersWorkersInOrderAndAnswersARepeatedRequest)
{
  MachinesPool pool;
  ZelkServer server(0, &pool, 0, 2, 1, 2);
  ASSERT_TRUE(server.isSocketOpen());
  FakePeer a, b, c;
  EXPECT_EQ(registerPeer(server, a), (Bytes{0, 0, 2, 0, 2, 0, 1, 0}));
  EXPECT_EQ(registerPeer(server, b), (Bytes{1, 0, 2, 0, 2, 0, 1, 0}));
  // The third worker of a type-2 master with buffer 2 and one playout per move.
  EXPECT_EQ(registerPeer(server, c), (Bytes{2, 0, 2, 0, 2, 0, 1, 0}));
  // a's first answer was lost: it asks again and gets its own identifier.
  EXPECT_EQ(registerPeer(server, a), (Bytes{0, 0, 2, 0, 2, 0, 1, 0}));
  EXPECT_EQ(pool.getNbMachinesAlive(), 3);
  EXPECT_EQ(pool.findMachine(b.address()), 1);
}

TEST_F(ClusterWire, MasterRegistersAThousandWorkersAtMost)
{
  MachinesPool pool;
  ZelkServer server(0, &pool, 0, 2, 1, 3);
  const long long refusedBefore = server.getNbRefused();
  const auto handled = [&]() { return pool.getNbMachinesAlive() + (server.getNbRefused() - refusedBefore); };
  // Newcomers from 1100 addresses, in batches the socket's buffer holds.
  for (int first = 0; first < 1100; first += 50) {
    for (int h = first; h < first + 50; h++) {
      FakePeer newcomer(h + 2);
      newcomer.send(connectionRequest(), loopback(server.getPort()));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (handled() < first + 50 && std::chrono::steady_clock::now() < deadline)
      if (!server.listenAndGetMessage())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(pool.getNbMachinesAlive(), maxRegisteredMachines);
  EXPECT_EQ(server.getNbRefused() - refusedBefore, 100);
}

// With an expiry of one second, registrations that say nothing more are dropped once a read finds
// nothing waiting, and their places go to the next newcomers; a worker whose words are read before
// each such check is kept, also after a pause of the master longer than the expiry (its word
// came during the pause: a master that read nothing drops nobody for it).
TEST_F(ClusterWire, SilentRegistrationsExpireAndTalkingWorkersStay)
{
  MachinesPool pool;
  ZelkServer server(0, &pool, 0, 2, 1, 1);
  const sockaddr_in master = loopback(server.getPort());
  FakePeer live;
  registerPeer(server, live);
  ASSERT_EQ(pool.findMachine(live.address()), 0);
  std::vector<std::unique_ptr<FakePeer>> dead;
  for (int h = 2; h < 22; h++) {
    dead.push_back(std::make_unique<FakePeer>(h));
    registerPeer(server, *dead.back());
  }
  dead.clear(); // their sockets closed at once
  ASSERT_EQ(pool.getNbMachinesAlive(), 21);
  server.setRegistrationExpiry(1.0);
  auto readAll = [&]() {
    while (server.listenAndGetMessage()) {
    }
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (pool.getNbMachinesAlive() > 1 && std::chrono::steady_clock::now() < deadline) {
    live.send(connectionRequest(), master);
    ASSERT_TRUE(nextServerMessage(server));
    readAll();
    ASSERT_EQ(pool.findMachine(live.address()), 0);
    live.drain(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(pool.getNbMachinesAlive(), 1);
  FakePeer newcomer(30);
  EXPECT_EQ(registerPeer(server, newcomer), (Bytes{1, 0, 1, 0, 2, 0, 1, 0})) << "the first free place";

  // The master reads nothing for longer than the expiry; the worker speaks meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  live.send(connectionRequest(), master);
  ASSERT_TRUE(nextServerMessage(server));
  readAll();
  EXPECT_EQ(pool.findMachine(live.address()), 0);
  EXPECT_EQ(pool.findMachine(newcomer.address()), -1);
  EXPECT_EQ(pool.getNbMachinesAlive(), 1);
}

TEST_F(ClusterWire, MasterTakesResultsFromRegisteredWorkersOnly)
{
  MachinesPool pool;
  ZelkServer server(0, &pool, 0, 2, 1, 2);
  FakePeer worker, stranger;
  registerPeer(server, worker);
  const std::vector<std::uint32_t> key = Goban(9, 9).getGobanKey();
  Bytes result = keyBytes(key);
  appendU32(result, 200);
  appendU32(result, 0x20000000u); // 0.5

  stranger.send(datagramOf({result}), loopback(server.getPort()));
  stranger.send(Bytes{0xD5, 0x61, 0x00, 0x00}, loopback(server.getPort()));
  worker.send(datagramOf({result}), loopback(server.getPort()));
  ASSERT_TRUE(nextServerMessage(server)); // the stranger's and the junk are passed over
  EXPECT_EQ(server.getLastMessageType(), 2);
  EXPECT_EQ(server.getLastSenderIndex(), 0);
  EXPECT_EQ(server.getLastGobanKey(), key);
  ASSERT_EQ(server.getLastMessageSize(), 8);
  EXPECT_EQ(u32At(Bytes(server.getLastMessage(), server.getLastMessage() + 8), 4), 0x20000000u);
  EXPECT_EQ(server.getNbRefused(), 2);

  // Nothing leaves for an unregistered address.
  const char stop[2] = {0, 0};
  EXPECT_FALSE(server.sendMsg(stop, 2, stranger.address(), true));
  EXPECT_TRUE(stranger.receive(100).empty());
  EXPECT_TRUE(server.sendMsg(stop, 2, worker.address(), true));
  EXPECT_EQ(payloadsOf(worker.receive(waitMs)), (std::vector<Bytes>{{0, 0}}));
}

TEST_F(ClusterWire, TypeOneResultsCountOnlyFromTheJobsHolder)
{
  MachinesPool pool;
  ZelkServer server(0, &pool, 0, 2, 1, 1);
  FakePeer holder, other;
  registerPeer(server, holder);
  registerPeer(server, other);
  const std::vector<std::uint32_t> key = Goban(9, 9).getGobanKey();
  int machine = -1;
  pool.addJob(key, 0, &machine);
  ASSERT_EQ(machine, 0);
  Bytes result = keyBytes(key);
  appendU16(result, 1);
  result.push_back(1);
  Bytes noKey = {1, 2, 3, 4};
  other.send(datagramOf({result}), loopback(server.getPort()));
  holder.send(datagramOf({noKey, result}), loopback(server.getPort()));
  ASSERT_TRUE(nextServerMessage(server));
  EXPECT_EQ(server.getLastMessageType(), 1);
  EXPECT_EQ(server.getLastSenderIndex(), 0);
  EXPECT_EQ(server.getLastMessageSize(), 3);
  server.removeJobOfLastMessage();
  EXPECT_FALSE(pool.isGobanInComputation(key));
  EXPECT_EQ(server.getNbRefused(), 2);
}

TEST_F(ClusterWire, TypeThreeMessagesWithoutKeyComeWhole)
{
  MachinesPool pool;
  ZelkServer server(0, &pool, 0, 1, 1, 3);
  FakePeer worker;
  registerPeer(server, worker);
  const Bytes game = {0x2A, 0x00, 0x00, 0x00, 0xB8, 0x01, 0x01, 0x00};
  worker.send(datagramOf({game}), loopback(server.getPort()));
  ASSERT_TRUE(nextServerMessage(server));
  EXPECT_EQ(server.getLastMessageType(), 3);
  EXPECT_TRUE(server.getLastGobanKey().empty());
  ASSERT_EQ(server.getLastMessageSize(), int(game.size()));
  EXPECT_EQ(Bytes(server.getLastMessage(), server.getLastMessage() + game.size()), game);
}

TEST_F(ClusterWire, AMasterOnLoopbackHearsNothingSentToAnotherAddress)
{
  MachinesPool pool;
  ZelkServer server(0, &pool, 0, 2, 1, 3, "127.0.0.1");
  FakePeer peer;
  peer.send(connectionRequest(), loopback(server.getPort(), 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(server.listenAndGetMessage());
  EXPECT_EQ(pool.getNbMachinesAlive(), 0);
  EXPECT_TRUE(peer.receive(100).empty());
}

TEST_F(ClusterWire, AServerThatCannotBindSaysSoAndStaysClosed)
{
  MachinesPool pool, otherPool;
  ZelkServer first(0, &pool, 0, 2, 1, 3);
  ZelkServer second(first.getPort(), &otherPool, 0, 2, 1, 3);
  EXPECT_FALSE(second.isSocketOpen());
  EXPECT_FALSE(second.listenAndGetMessage());
  EXPECT_EQ(second.getPort(), 0);
}

// ===== The worker ===============================================================================

// The worker runs on the test's thread (its player searches there, as in the worker mode); the
// master is played by hand on a second thread.
TEST_F(ClusterWire, WorkerJoinsSearchesATypeThreeJobAndStopsOnItsMastersWord)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  goban.playMoveOnGoban(goban.indexOnArray(4, 4));
  auto player = strategies.player(goban);
  FakePeer master, stranger;
  ZelkClient client("127.0.0.1", master.port(), 7.5, 2015445, 10, player.get());
  const std::vector<std::uint32_t> key = goban.getGobanKey();
  const Bytes keyPart = keyBytes(key);

  std::vector<Bytes> requests, results;
  std::atomic<bool> firstJobEnded{false};
  std::thread masterThread([&]() {
    // The first request gets a description the worker must not take (identifier 1000); after its
    // 3-second wait it asks again and takes the good one.
    sockaddr_in workerAddress{};
    const Bytes first = master.receive(60000, &workerAddress);
    requests.push_back(first);
    master.send(datagramOf({{0xE8, 0x03, 3, 0, 2, 0, 1, 0}}), workerAddress);
    requests.push_back(master.receive(60000));
    master.send(datagramOf({{7, 0, 3, 0, 2, 0, 1, 0}}), workerAddress);

    Bytes job = {1, 0};
    job.insert(job.end(), keyPart.begin(), keyPart.end());
    appendU32(job, 0); // searches of 0.2 s
    stranger.send(datagramOf({job}), workerAddress);
    master.send(datagramOf({job}), workerAddress);
    // The first result; a worker starved of processor time may say it is alive before.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (results.empty() && std::chrono::steady_clock::now() < deadline) {
      const Bytes d = master.receive(waitMs);
      if (!d.empty() && d != connectionRequest())
        results = payloadsOf(d);
    }
    master.send(datagramOf({{0, 0}}), workerAddress); // stop
    // Once the job has ended: a stop taken as a job, nothing to do.
    while (!firstJobEnded && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    master.send(datagramOf({{0, 0}}), workerAddress);
  });

  client.setMasterSilence(3600); // the master says nothing while the job runs
  const bool connected = client.connectToServer();
  int jobsTreated = 0;
  while (jobsTreated < 2 && client.listenAndGetMessage(120000))
    if (client.treatMessage(client.getLastMessage(), client.lastMessageSize))
      firstJobEnded = ++jobsTreated >= 1;
  masterThread.join();

  EXPECT_TRUE(connected);
  ASSERT_EQ(requests.size(), 2u);
  for (const Bytes& request : requests)
    EXPECT_EQ(request, connectionRequest());
  EXPECT_EQ(client.getIdentifier(), 7);
  EXPECT_EQ(client.getTypeOfComputation(), 3);
  EXPECT_EQ(jobsTreated, 2); // the stop ended the job, the next message was the next job

  ASSERT_EQ(results.size(), 1u);
  const Bytes& r = results[0];
  const int cells = 11 * 11;
  ASSERT_EQ(int(r.size()), int(keyPart.size()) + 4 + 4 * cells);
  EXPECT_EQ(Bytes(r.begin(), r.begin() + keyPart.size()), keyPart);
  EXPECT_EQ(u32At(r, keyPart.size()), 7u);
  long long visits = 0;
  for (int k = 0; k < cells; k++) {
    const std::uint32_t count = u32At(r, keyPart.size() + 4 + 4 * k);
    if (count > 0) {
      EXPECT_TRUE(k == 0 || goban.isLegal(k)) << "visits reported for an unplayable point " << k;
    }
    visits += count;
  }
  EXPECT_GT(visits, 0);
  player->clearTree();
}

TEST_F(ClusterWire, WorkerTypeOneJobTreatsTheFirstUsefulMoves)
{
  FakePeer master;
  ZelkClient client("127.0.0.1", master.port(), 7.5, 2015445, 3, nullptr);
  const std::vector<std::uint32_t> key = Goban(9, 9).getGobanKey();
  const Bytes keyPart = keyBytes(key);
  std::vector<Bytes> results;
  std::thread masterThread([&]() {
    sockaddr_in workerAddress{};
    master.receive(60000, &workerAddress);
    master.send(datagramOf({{0, 0, 1, 0, 2, 0, 1, 0}}), workerAddress);
    Bytes job = {0, 0}; // skip 0
    job.insert(job.end(), keyPart.begin(), keyPart.end());
    master.send(datagramOf({job}), workerAddress);
    // A repeated request (the description came late) is passed over.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (results.empty() && std::chrono::steady_clock::now() < deadline) {
      const Bytes d = master.receive(waitMs);
      if (!d.empty() && d != connectionRequest())
        results = payloadsOf(d);
    }
  });
  ASSERT_TRUE(client.connectToServer());
  if (client.listenAndGetMessage(60000))
    client.treatMessage(client.getLastMessage(), client.lastMessageSize);
  masterThread.join();
  ASSERT_EQ(results.size(), 1u);
  const Bytes& r = results[0];
  // The key, 3 moves treated, one byte of three bits.
  ASSERT_EQ(r.size(), keyPart.size() + 2 + 1);
  EXPECT_EQ(Bytes(r.begin(), r.begin() + keyPart.size()), keyPart);
  EXPECT_EQ(r[keyPart.size()], 3);
  EXPECT_EQ(r[keyPart.size() + 1], 0);
  EXPECT_EQ(r.back() & ~0x07, 0);
}

// ===== The master's player, type 3 ===============================================================

TEST_F(ClusterWire, MasterAddsEachWorkersLastValidCountsAndStopsThem)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(500);
  MachinesPool pool;
  ZelkServer server(0, &pool, 0, 2, 1, 3);
  player->setServer(&server);
  FakePeer w0, w1, stranger;
  registerPeer(server, w0);
  registerPeer(server, w1);

  player->initiateNetwork(goban, 12.7, -1);
  const std::vector<std::uint32_t> key = goban.getGobanKey();
  for (FakePeer* w : {&w0, &w1}) {
    const std::vector<Bytes> jobs = payloadsOf(w->receive(waitMs));
    ASSERT_EQ(jobs.size(), 1u);
    Bytes expected = {1, 0};
    const Bytes keyPart = keyBytes(key);
    expected.insert(expected.end(), keyPart.begin(), keyPart.end());
    appendU32(expected, 12);
    EXPECT_EQ(jobs[0], expected);
  }

  FastBoard::initiateReferenceBoard(goban);
  ASSERT_TRUE(player->selfTrainMultithreads(goban, 1000000000, 0.0));
  GobanNode* root = player->getTree().rootNode();
  ASSERT_GT(root->childNode().size(), 0);
  GobanNode* child = root->childNode()[0];
  const int move = root->childMove()[0];
  child->setNumberOfSimulation(50);
  child->setValueAt(1, 30);
  child->setValueAt(2, 30);

  auto result = [&](std::uint32_t identifier, int count) {
    Bytes r = keyBytes(key);
    appendU32(r, identifier);
    for (int k = 0; k < 121; k++)
      appendU32(r, k == move ? static_cast<std::uint32_t>(count) : 0u);
    return r;
  };
  const int port = server.getPort();
  Bytes truncated = result(0, 999);
  truncated.pop_back();
  w0.send(Bytes{0xD5, 0x61, 0x01}, loopback(port));           // junk
  w1.send(datagramOf({result(0, 999)}), loopback(port));       // w1 claims w0's identifier
  stranger.send(datagramOf({result(0, 999)}), loopback(port)); // not a worker
  w0.send(datagramOf({truncated}), loopback(port));            // wrong size
  w0.send(datagramOf({result(0, 60)}), loopback(port));
  w0.send(datagramOf({result(0, 100)}), loopback(port));       // the last one counts
  w1.send(datagramOf({result(1, 40)}), loopback(port)); // on loopback, queued when sendto returns

  player->finalizeNetwork(goban);
  EXPECT_EQ(child->numberOfSimulation(), 190);
  EXPECT_FLOAT_EQ(child->valueAt(1), 114);
  for (FakePeer* w : {&w0, &w1})
    EXPECT_EQ(payloadsOf(w->receive(waitMs)), (std::vector<Bytes>{{0, 0}}));
  EXPECT_TRUE(stranger.receive(100).empty());
  player->setServer(nullptr);
  player->clearTree();
}

// A master takes a worker's result only when it holds no more visits than 8 threads, each twice
// as fast as one of the master's own (its root visits per CPU second of the move), search in the
// time since the job left plus one second. Beside a search of known size, one worker reports three
// times that bound and is refused; the other reports a third of it and is added. (Both figures
// allow for the master's clocks having run on a little when it looks.)
TEST_F(ClusterWire, AResultJustOverTheBoundIsRefusedAndOneJustUnderIsAdded)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  player->setNbTotalSimulations(3000);
  MachinesPool pool;
  ZelkServer server(0, &pool, 0, 2, 1, 3);
  player->setServer(&server);
  FakePeer over, under;
  registerPeer(server, over);
  registerPeer(server, under);

  const auto wallStart = std::chrono::steady_clock::now();
  const std::int64_t cpuStart = CPUTimer::clockTicks();
  player->initiateNetwork(goban, 1.0, -1);
  for (FakePeer* w : {&over, &under})
    ASSERT_EQ(payloadsOf(w->receive(waitMs)).size(), 1u); // the job
  FastBoard::initiateReferenceBoard(goban);
  ASSERT_TRUE(player->selfTrainMultithreads(goban, 1000000000, 0.0));
  GobanNode* root = player->getTree().rootNode();
  ASSERT_GE(root->childNode().size(), 2);
  const double cpu = (CPUTimer::clockTicks() - cpuStart) * 1e-6;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const double perSecond = 8 * 2 * root->numberOfSimulation() / cpu; // the bound's rate
  const long long tooMany = static_cast<long long>(3 * perSecond * (wall + 1));
  const long long allowed = static_cast<long long>(perSecond / 3);
  ASSERT_GT(allowed, 0);
  ASSERT_LT(tooMany, ZelkRootCollection::maxAddedVisits);

  GobanNode* refusedChild = root->childNode()[0];
  GobanNode* addedChild = root->childNode()[1];
  const int refusedBefore = refusedChild->numberOfSimulation();
  const int addedBefore = addedChild->numberOfSimulation();
  const std::vector<std::uint32_t> key = goban.getGobanKey();
  auto result = [&](std::uint32_t identifier, int move, long long count) {
    Bytes r = keyBytes(key);
    appendU32(r, identifier);
    for (int k = 0; k < 121; k++)
      appendU32(r, k == move ? static_cast<std::uint32_t>(count) : 0u);
    return datagramOf({r});
  };
  const long long refusedBeforeMove = server.getNbRefused();
  over.send(result(0, root->childMove()[0], tooMany), loopback(server.getPort()));
  under.send(result(1, root->childMove()[1], allowed), loopback(server.getPort()));
  player->finalizeNetwork(goban);

  EXPECT_EQ(refusedChild->numberOfSimulation(), refusedBefore) << tooMany << " visits were taken";
  EXPECT_EQ(addedChild->numberOfSimulation(), addedBefore + allowed) << allowed << " visits were not added";
  EXPECT_EQ(server.getNbRefused() - refusedBeforeMove, 1);
  player->setServer(nullptr);
  player->clearTree();
}

TEST_F(ClusterWire, WithoutWorkersTheMasterSendsNothing)
{
  PresetStrategies strategies(9);
  Goban goban(9, 9);
  auto player = strategies.player(goban);
  MachinesPool pool;
  ZelkServer server(0, &pool, 0, 2, 1, 3);
  player->setServer(&server);
  player->initiateNetwork(goban, 5.0, 30000);
  EXPECT_EQ(pool.getNbJobs(), 0);
  player->finalizeNetwork(goban);
  player->setServer(nullptr);
}

// ===== The master's player, types 1 and 2 (synchronous scheme) ===================================

namespace {

// A scheme-0 player (MoveSelector1, Goban playouts, one worker) of the empty 9x9 board.
struct SchemeZeroMaster
{
  SchemeZeroMaster() : strategies((classicSettings(0, 1), 0))
  {
    SearchSettings::useFastBoard = 0;
    SearchSettings::exitTreeNbSimulations = 0;
    player = strategies.player(goban);
  }
  ~SchemeZeroMaster() { player->setServer(nullptr); }
  ClassicStrategies strategies;
  const Goban goban{9, 9};
  std::unique_ptr<InnerMCGoPlayer> player;
};

// payload: s16 value, then key.
Bytes jobOf(int value, const std::vector<std::uint32_t>& key)
{
  Bytes job;
  appendU16(job, value);
  const Bytes k = keyBytes(key);
  job.insert(job.end(), k.begin(), k.end());
  return job;
}

std::vector<std::uint32_t> keyAfterMove(const Goban& goban, int move)
{
  Goban next(goban);
  next.playMoveOnGoban(move);
  return next.getGobanKey();
}

} // namespace

TEST_F(ClusterWire, TypeTwoMasterSplitsTheRootAndTakesItsHoldersReports)
{
  SchemeZeroMaster m;
  InnerMCGoPlayer& player = *m.player;
  player.setNbTotalSimulations(200);
  MachinesPool pool;
  ZelkServer server(0, &pool, 0, 2, 1, 2);
  player.setServer(&server);
  FakePeer w0, w1, stranger;
  registerPeer(server, w0);
  registerPeer(server, w1);

  player.treatInitializationOfServerType2(m.goban, 1000, 4.9); // too short to share
  EXPECT_TRUE(player.firstSimulatedMoves.empty());
  EXPECT_EQ(player.getTree().rootNode()->numberOfSimulation(), 0);
  player.treatInitializationOfServerType2(m.goban, 1000, 5.0);
  EXPECT_EQ(player.getTree().rootNode()->numberOfSimulation(), 21); // goes on while 200 / 10 >= k
  ASSERT_EQ(player.firstSimulatedMoves.size(), 2u);
  FakePeer* workers[2] = {&w0, &w1};
  for (int i = 0; i < 2; i++)
    EXPECT_EQ(payloadsOf(workers[i]->receive(waitMs)),
              (std::vector<Bytes>{jobOf(1, keyAfterMove(m.goban, player.firstSimulatedMoves[i]))}));

  // The master's own simulations keep out of the handed-out moves.
  player.forbidMovesInComputation();
  for (int move : player.firstSimulatedMoves)
    EXPECT_TRUE(player.treeSelector->isForbiddenMove(move));
  player.allowMovesInComputation();
  EXPECT_EQ(player.treeSelector->forbiddenMoves().size(), 0);

  const std::vector<std::uint32_t> key1 = keyAfterMove(m.goban, player.firstSimulatedMoves[1]);
  auto report = [&](std::uint32_t n, std::uint32_t v) {
    Bytes r = keyBytes(key1);
    appendU32(r, n);
    appendU32(r, v);
    return datagramOf({r});
  };
  const sockaddr_in master = loopback(server.getPort());
  w1.send(report(200, 0x20000000u), master);      // 200 simulations of mean 0.5
  w0.send(report(999, 0x20000000u), master);      // not the position's holder
  stranger.send(report(777, 0x20000000u), master); // not a worker
  w1.send(report(0x80000000u, 0), master);         // more simulations than an int holds
  w1.send(report(300, 0x40000001u), master);       // a mean above 1
  for (int call = 0; call < 200; call++)
    player.treatNetwork(0, NodeSequence(), {}, 0.0, 7.5);
  const GobanNode* node = player.getTree().findNodeByKey(key1);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->numberOfSimulation(), 200);
  EXPECT_FLOAT_EQ(node->valueAt(1), 100);
  EXPECT_FLOAT_EQ(node->valueAt(2), 100);

  player.treateEndOfServerType2();
  for (FakePeer* w : workers)
    EXPECT_EQ(payloadsOf(w->receive(waitMs)), (std::vector<Bytes>{{0, 0}}));
  EXPECT_TRUE(stranger.receive(100).empty());
}

TEST_F(ClusterWire, TypeOneMasterSendsAPathsEndAndAddsTheAnsweredMoves)
{
  SchemeZeroMaster m;
  InnerMCGoPlayer& player = *m.player;
  MachinesPool pool;
  ZelkServer server(0, &pool, 0, 2, 1, 1);
  player.setServer(&server);
  player.setServerParameters(2, 0, false, false); // two result moves become children
  FakePeer w0, w1;
  registerPeer(server, w0);
  registerPeer(server, w1);

  std::string log;
  Bytes job;
  {
    GoTools::TextCapture capture(log);
    for (int s = 0; s < 1000 && job.empty(); s++) {
      player.selfTrainOneGame(m.goban, 0);
      const std::vector<Bytes> jobs = payloadsOf(w0.receive(0));
      if (!jobs.empty())
        job = jobs[0];
    }
  }
  ASSERT_FALSE(job.empty()) << log;
  EXPECT_EQ(log.find("BUG"), std::string::npos) << log;
  // The job is the end of the path, a leaf: nothing to skip.
  std::vector<std::uint32_t> key;
  ASSERT_TRUE(decodeGobanKey(job.data() + 2, static_cast<int>(job.size()) - 2, key, nullptr));
  EXPECT_EQ(job[0] | (job[1] << 8), 0);
  GobanNode* node = player.getTree().findNodeByKey(key);
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->numberOfSimulation(), 1);
  ASSERT_EQ(node->childNode().size(), 0);
  ASSERT_TRUE(pool.isGobanInComputation(key));
  const int rootVisits = player.getTree().rootNode()->numberOfSimulation();

  // Three treated moves, one playout each: a black win, a loss, a black win.
  Bytes answer = keyBytes(key);
  appendU16(answer, 3);
  answer.push_back(0x05);
  const sockaddr_in master = loopback(server.getPort());
  w1.send(datagramOf({answer}), master); // w1 does not hold the job
  w0.send(datagramOf({answer}), master);
  for (int call = 0; call < 3; call++)
    player.treatComingMessages();

  EXPECT_EQ(pool.getNbJobs(), 0);
  const Goban position(key);
  std::vector<int> useful;
  for (int row = 0; row < 9; row++)
    for (int column = 0; column < 9 && useful.size() < 3; column++)
      if (position.isNotUseless(position.indexOnArray(row, column)))
        useful.push_back(position.indexOnArray(row, column));
  ASSERT_EQ(useful.size(), 3u);
  ASSERT_TRUE(node->hasChildMove(useful[0]) && node->hasChildMove(useful[1]));
  EXPECT_FALSE(node->hasChildMove(useful[2]));
  EXPECT_EQ(node->childOfMove(useful[0])->numberOfSimulation(), 1);
  EXPECT_EQ(node->childOfMove(useful[1])->numberOfSimulation(), 1);
  // The third move's value waits for the playout that reaches its position.
  EXPECT_EQ(player.nbAlreadyComputedGobans, 1);
  double value = 0;
  EXPECT_TRUE(player.takeAlreadyComputedGoban(keyAfterMove(position, useful[2]), value));
  EXPECT_EQ(value, 1 - 10000);
  // The two remote playouts of the new children reach the path the master took to the node.
  EXPECT_EQ(node->numberOfSimulation(), 3);
  EXPECT_EQ(player.getTree().rootNode()->numberOfSimulation(), rootVisits + 2);
}

TEST_F(ClusterWire, TypeOneMasterWithoutRoomComputesFirstChildrenItself)
{
  SchemeZeroMaster m;
  InnerMCGoPlayer& player = *m.player;
  MachinesPool pool;
  ZelkServer server(0, &pool, 0, 2, 1, 1); // no worker: never any room
  player.setServer(&server);
  player.setServerParameters(2, 0, false, false);
  std::string log;
  {
    GoTools::TextCapture capture(log);
    for (int s = 0; s < 300; s++)
      player.selfTrainOneGame(m.goban, 0);
  }
  EXPECT_EQ(log.find("BUG"), std::string::npos) << log;
  // Each simulation that reached a ready position added up to two children backed up by a
  // local playout each.
  EXPECT_GT(player.getTree().rootNode()->numberOfSimulation(), 300);
  EXPECT_GT(player.getTree().size(), 301);
}

} // namespace ZelkTest
