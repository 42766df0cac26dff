// Concurrency tests of the cluster's types 1 and 2 inside the synchronous scheme: several search
// workers send, read and merge while hand-made workers on loopback answer every job (under
// ThreadSanitizer in CI).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../search/classic_helpers.h"
#include "fakepeer.h"
#include "search/parallelizedzelkserver_zk.h"

namespace ZelkTest {

namespace {

// A hand-made worker: registers, then answers each job with what its type asks (type 1: every
// treated move of nbMoves a black win; type 2: 100 simulations of mean 0.5, every few
// milliseconds until the stop) until destroyed.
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
      if (!held.empty()) {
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
  std::atomic<int> nbAnswers{0};
  std::atomic<bool> done{false};
  std::thread thread;
};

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
    EXPECT_GT(w0.answers() + w1.answers(), 0);
    if (type == 2) {
      EXPECT_EQ(player->firstSimulatedMoves.size(), 2u); // one root move each
    }
    player->setServer(nullptr);
  }
  presetSettings(1);
}

} // namespace ZelkTest
