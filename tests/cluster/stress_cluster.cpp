// Concurrency tests of the cluster's types 1 and 2 inside the synchronous scheme: several search
// workers send, read and merge while hand-made workers on loopback answer every job (under
// ThreadSanitizer in CI).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "../search/classic_helpers.h"
#include "fakepeer.h"
#include "search/parallelizedzelkclient_zk.h"
#include "search/parallelizedzelkserver_zk.h"

namespace ZelkTest {

namespace {

// A hand-made worker: registers, then answers each job with what its type asks (type 1: every
// treated move of nbMoves a black win; type 2: 100 simulations of mean 0.5; type 3: 3 visits at
// every point; types 2 and 3 every few milliseconds until the stop) until destroyed.
class AnsweringWorker
{
public:
  AnsweringWorker(int masterPort, int type, int nbMoves) : master(loopback(masterPort)), type(type), nbMoves(nbMoves)
  {
    peer.send(connectionRequest(), master);
    thread = std::thread([this]() { run(); });
  }
  ~AnsweringWorker()
  {
    done = true;
    thread.join();
  }
  AnsweringWorker(const AnsweringWorker&) = delete;
  AnsweringWorker& operator=(const AnsweringWorker&) = delete;
  int answers() const { return nbAnswers.load(); }

private:
  void run()
  {
    Bytes held; // type 2: the key of the job being answered
    while (!done) {
      for (const Bytes& p : payloadsOf(peer.receive(5))) {
        if (p == Bytes{0, 0})
          held.clear(); // the stop
        if (p.size() == 8)
          identifier = p[0] | (p[1] << 8);
        if (type == 3 && p.size() >= 10 && p.size() == 2 + 4 + 4 * std::size_t(u32At(p, 2)) + 4) {
          held.assign(p.begin() + 2, p.end() - 4); // s16 1, key, u32 seconds
          continue;
        }
        if (p.size() < 6 || p.size() != 2 + 4 + 4 * std::size_t(u32At(p, 2)))
          continue; // a description or a stop
        Bytes key(p.begin() + 2, p.end());
        if (type == 2) {
          held = key;
          continue;
        }
        appendU16(key, nbMoves);
        for (int b = 0; b <= nbMoves / 8; b++)
          key.push_back(0xFF);
        peer.send(datagramOf({key}), master);
        nbAnswers++;
      }
      if (!held.empty() && type == 3) {
        Bytes report = held;
        appendU32(report, static_cast<std::uint32_t>(identifier));
        for (int k = 0; k < 121; k++)
          appendU32(report, 3);
        peer.send(datagramOf({report}), master);
        nbAnswers++;
      } else if (!held.empty()) {
        Bytes report = held;
        appendU32(report, 100);
        appendU32(report, 0x20000000u);
        peer.send(datagramOf({report}), master);
        nbAnswers++;
      }
    }
  }

  sockaddr_in master;
  int type;
  int nbMoves;
  FakePeer peer;
  int identifier = 0; // from the description
  std::atomic<int> nbAnswers{0};
  std::atomic<bool> done{false};
  std::thread thread;
};

// Whether done() holds within two minutes, looked at every few milliseconds: a hand-made
// worker's thread may get little of a busy processor.
template <class Done>
bool within(Done done)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!done() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return done();
}

} // namespace

// Four search workers of scheme 0 with a type-1 master (remote children, local first children
// when no worker has room, the computed-positions table read by the playouts) and with a type-2
// master (its initial search, root moves kept apart, reports merged): a legal move each time.
TEST(StressCluster, SynchronousMastersWithFourSearchWorkers)
{
  for (int type : {1, 2}) {
    SCOPED_TRACE(type);
    startUp(9);
    classicSettings(0, 4);
    SearchSettings::useFastBoard = 0;
    SearchSettings::exitTreeNbSimulations = 0;
    ClassicStrategies strategies(0);
    const Goban goban = middleGame();
    auto player = strategies.player(goban);
    player->setServerParameters(3, 1, false, false);
    player->setNbTotalSimulations(type == 1 ? 300 : 800);
    MachinesPool pool;
    ZelkServer server(0, &pool, 0, 1, 1, type);
    ASSERT_TRUE(server.isSocketOpen());
    player->setServer(&server);
    AnsweringWorker w0(server.getPort(), type, 5), w1(server.getPort(), type, 5);
    // Registered while a first search reads the socket.
    for (int tries = 0; tries < 50 && pool.getNbMachinesAlive() < 2; tries++)
      player->generateOneMove(goban, 0.0);
    ASSERT_EQ(pool.getNbMachinesAlive(), 2);

    // Type 2 shares searches of 5 seconds or more; the simulation budget ends them sooner.
    for (int move = 0; move < 3; move++)
      EXPECT_TRUE(goban.isLegal(player->generateOneMove(goban, type == 2 ? 5.0 : 0.0)));
    // The jobs went out during the moves; the workers answer them when they run.
    EXPECT_TRUE(within([&]() { return w0.answers() + w1.answers() > 0; }));
    if (type == 2) {
      EXPECT_EQ(player->firstSimulatedMoves.size(), 2u); // one root move each
    }
    player->setServer(nullptr);
  }
  presetSettings(1);
}

// A type-3 master searching with four threads while its receiving thread takes the results of two
// workers, junk from a stranger and the requests of newcomers: a legal move each time, and the
// newcomers registered during the searches.
TEST(StressCluster, TypeThreeMasterReadsWhileFourThreadsSearch)
{
  startUp(9);
  presetSettings(4);
  PresetStrategies strategies(9);
  const Goban goban = middleGame();
  auto player = strategies.player(goban);
  MachinesPool pool;
  ZelkServer server(0, &pool, 0, 2, 1, 3);
  ASSERT_TRUE(server.isSocketOpen());
  player->setServer(&server);
  AnsweringWorker w0(server.getPort(), 3, 0), w1(server.getPort(), 3, 0);
  for (int tries = 0; tries < 50 && pool.getNbMachinesAlive() < 2; tries++)
    player->generateOneMove(goban, 0.2);
  ASSERT_EQ(pool.getNbMachinesAlive(), 2);

  std::atomic<bool> stop{false};
  std::atomic<int> newcomersSent{0};
  std::thread noise([&]() {
    FakePeer stranger;
    std::vector<std::unique_ptr<FakePeer>> newcomers;
    for (int i = 0; !stop; i++) {
      stranger.send(datagramOf({Bytes(64, static_cast<unsigned char>(i))}), loopback(server.getPort()));
      if (i % 200 == 0 && newcomers.size() < 4) {
        newcomers.push_back(std::make_unique<FakePeer>());
        newcomers.back()->send(connectionRequest(), loopback(server.getPort()));
        newcomersSent++;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  for (int move = 0; move < 3; move++)
    EXPECT_TRUE(goban.isLegal(player->generateOneMove(goban, 2.0)));
  // A noise thread that got little of a busy processor: the newcomers' requests are read by the
  // searches that follow them.
  EXPECT_TRUE(within([&]() { return newcomersSent.load() > 0; }));
  for (int move = 0; move < 20 && pool.getNbMachinesAlive() <= 2; move++)
    EXPECT_TRUE(goban.isLegal(player->generateOneMove(goban, 0.2)));
  stop = true;
  noise.join();
  EXPECT_TRUE(within([&]() { return w0.answers() + w1.answers() > 0; }));
  EXPECT_GT(pool.getNbMachinesAlive(), 2);
  player->setServer(nullptr);
  presetSettings(1);
}

// A worker searching a job in chunks of 2 seconds, its silence bound 1 second: while its thread
// searches and sends results, a thread of its own says it is alive, before the first chunk has
// ended; the master's answers to those words do not end the job, its stop does.
TEST(StressCluster, AWorkerSaysItIsAliveWhileItSearches)
{
  startUp(9);
  presetSettings(2);
  PlayerSettings::earlyCut = 0; // each chunk lasts its 2 seconds
  PresetStrategies strategies(9);
  const Goban goban = middleGame();
  auto player = strategies.player(goban);
  FakePeer master;
  ZelkClient client("127.0.0.1", master.port(), 7.5, 2015445, 10, player.get());
  client.setMasterSilence(1);
  const Bytes keyPart = keyBytes(goban.getGobanKey());
  int requests = 0, results = 0, requestsBeforeResult = 0;
  std::thread masterThread([&]() {
    sockaddr_in workerAddress{};
    master.receive(60000, &workerAddress);
    const Bytes description = datagramOf({{0, 0, 3, 0, 2, 0, 1, 0}});
    master.send(description, workerAddress);
    Bytes job = {1, 0};
    job.insert(job.end(), keyPart.begin(), keyPart.end());
    appendU32(job, 3600);
    master.send(datagramOf({job}), workerAddress);
    // Until the worker has said it is alive twice and sent a result, answering as a master does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while ((requests < 2 || results < 1) && std::chrono::steady_clock::now() < deadline) {
      const Bytes d = master.receive(100);
      if (d.empty())
        continue;
      if (d == connectionRequest()) {
        requests++;
        master.send(description, workerAddress);
      } else {
        if (results++ == 0)
          requestsBeforeResult = requests;
      }
    }
    master.send(datagramOf({{0, 0}}), workerAddress);
  });
  ASSERT_TRUE(client.connectToServer());
  bool treated = false;
  if (client.listenAndGetMessage(120000))
    treated = client.treatMessage(client.getLastMessage(), client.lastMessageSize);
  masterThread.join();
  EXPECT_TRUE(treated);
  EXPECT_GE(requests, 2);
  EXPECT_GE(results, 1);
  EXPECT_GE(requestsBeforeResult, 1) << "silent while its first chunk ran";
  player->clearTree();
  presetSettings(1);
}

} // namespace ZelkTest
