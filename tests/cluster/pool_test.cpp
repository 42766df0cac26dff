// The master's register of workers and jobs, and the checked merge of a batch of remote results
// along a path.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "../search/search_helpers.h"
#include "fakepeer.h"
#include "search/parallelizedzelkserver_zk.h"
#include "tree/gogametree_zk.h"
#include "tree/uctparallelizedupdator_zk.h"

namespace ZelkTest {

namespace {

// Each test in this fixture starts with three workers registered on loopback ports 4000 to 4002.
// With a buffer of two jobs per worker, six jobs fill the pool.
class MachinesPoolTest : public SearchTest
{
protected:
  void SetUp() override
  {
    SearchTest::SetUp();
    // bufferSizeForEachMachine is a global, so it is saved here and restored in TearDown. Without
    // that, the value 2 set below would leak into later tests.
    savedBuffer = bufferSizeForEachMachine;
    bufferSizeForEachMachine = 2;
    for (int i = 0; i < 3; i++)
      pool.addMachine(loopback(4000 + i));
  }
  void TearDown() override { bufferSizeForEachMachine = savedBuffer; }
  // Only the first word changes with n, so each distinct n gives a distinct position key.
  static GobanKey key(std::uint32_t n) { return {n, 1, 2}; }

  MachinesPool pool;
  int savedBuffer = 2;
};

} // namespace

// Workers last heard at 0 s, 20 s and 29 s, with an expiry of 30 s: each is dropped, with its
// jobs, only once a drain finds it silent for more than 30 s; the others keep their places and
// identifiers, and the next registration takes the first free place.
TEST_F(MachinesPoolTest, ASilentWorkerIsDroppedAndItsPlaceReused)
{
  const ClusterClock::time_point t0 = ClusterClock::now();
  // Converts an offset in seconds from t0 into a clock time point. The cast is needed because
  // ClusterClock's duration need not be a double count of seconds.
  auto at = [&](double seconds) {
    return t0 + std::chrono::duration_cast<ClusterClock::duration>(std::chrono::duration<double>(seconds));
  };
  MachinesPool silent;
  for (int i = 0; i < 3; i++)
    silent.addMachine(loopback(4000 + i), at(0));
  silent.heardFrom(1, at(20));
  silent.heardFrom(2, at(29));
  int machine = -1;
  // The first job goes to worker 0, so the drop of worker 0 at 30.5 s must also remove this job.
  silent.addJob(key(0), 0, &machine);
  ASSERT_EQ(machine, 0);
  struct Drain
  {
    double at;
    int dropped;
    int alive;
  };
  // Worked trace: worker 0 was last heard at 0 s, so at 30 s its silence is exactly 30 and it
  // stays, but at 30.5 s it is dropped. Worker 1 (20 s) goes at 50.5 s. Worker 2 (29 s) is still
  // kept at 59 s, with a silence of 30.
  const Drain drains[] = {{10, 0, 3}, {30, 0, 3}, {30.5, 1, 2}, {50, 0, 2}, {50.5, 1, 1}, {59, 0, 1}};
  for (const Drain& d : drains) {
    EXPECT_EQ(silent.dropSilent(at(d.at), 30), d.dropped) << d.at;
    EXPECT_EQ(silent.getNbMachinesAlive(), d.alive) << d.at;
  }
  EXPECT_FALSE(silent.isAlive(0));
  EXPECT_EQ(silent.findMachine(loopback(4000)), -1);
  EXPECT_EQ(silent.findMachine(loopback(4002)), 2);
  EXPECT_EQ(silent.getNbJobs(), 0);
  EXPECT_FALSE(silent.isGobanInComputation(key(0)));
  EXPECT_TRUE(silent.isConsistent());
  // A word restarts the silence; a new registration is heard when made.
  silent.heardFrom(2, at(59));
  // Places 0 and 1 are free while worker 2 keeps place 2, so the newcomers take 0 and 1 and the
  // list stays at three entries.
  EXPECT_EQ(silent.addMachine(loopback(4100), at(70)), 0);
  EXPECT_EQ(silent.addMachine(loopback(4101), at(70)), 1);
  EXPECT_EQ(silent.getMachines().size(), 3u);
  EXPECT_EQ(silent.dropSilent(at(88.9), 30), 0);
  // At 88.9 s worker 2's silence is 29.9, so nobody goes. At 100.5 s the silences are 41.5, 30.5
  // and 30.5, all above 30, so all three are dropped.
  EXPECT_EQ(silent.dropSilent(at(100.5), 30), 3);
  EXPECT_EQ(silent.getNbMachinesAlive(), 0);
}

TEST_F(MachinesPoolTest, JobsGoToTheLeastBusyWorkerUpToTheBuffer)
{
  std::vector<int> chosen;
  for (std::uint32_t k = 0; k < 6; k++) {
    EXPECT_TRUE(pool.isRoomLeft());
    int machine = -1;
    const sockaddr_in address = pool.addJob(key(k), 0, &machine);
    EXPECT_TRUE(sameAddress(address, pool.getMachines()[machine]));
    chosen.push_back(machine);
  }
  // Each job goes to the worker with the fewest jobs, the lowest place winning a tie, which gives
  // a round robin over the three workers.
  EXPECT_EQ(chosen, (std::vector<int>{0, 1, 2, 0, 1, 2}));
  EXPECT_FALSE(pool.isRoomLeft());
  int machine = -1;
  // Once every buffer is full, a job is refused: the returned address is all zero and the
  // out-parameter keeps its -1.
  const sockaddr_in none = pool.addJob(key(6), 0, &machine);
  EXPECT_EQ(none.sin_addr.s_addr, 0u);
  EXPECT_EQ(none.sin_port, 0);
  EXPECT_EQ(machine, -1);
  EXPECT_TRUE(pool.isConsistent());

  // removeJob finds the job by worker address and key, while removeJob2 finds it by key alone.
  // key(1) sat on worker 1 and key(5) on worker 2, so four of the six jobs remain.
  pool.removeJob(loopback(4001), key(1));
  EXPECT_FALSE(pool.isGobanInComputation(key(1)));
  EXPECT_TRUE(pool.isRoomLeft());
  pool.removeJob2(key(5));
  EXPECT_FALSE(pool.holdsJob(2, key(5)));
  EXPECT_TRUE(pool.holdsJob(2, key(2)));
  EXPECT_EQ(pool.getNbJobs(), 4);
  EXPECT_TRUE(pool.isConsistent());

  pool.removeAllJobs();
  EXPECT_EQ(pool.getNbJobs(), 0);
  EXPECT_TRUE(pool.isRoomLeft());
  EXPECT_TRUE(pool.isConsistent());
}

TEST_F(MachinesPoolTest, APositionIsInComputationOnce)
{
  // The 3 is stored as nbChildsBeforeComputation. The second addJob of the same key is refused and
  // leaves that value as it was.
  pool.addJob(key(1), 3);
  int machine = -1;
  pool.addJob(key(1), 0, &machine);
  EXPECT_EQ(machine, -1);
  EXPECT_EQ(pool.getNbJobs(), 1);
  EXPECT_EQ(pool.getRegisteredGobanSimulations(key(1)).nbChildsBeforeComputation, 3);
  // A key that was never added yields a record with no sequences rather than an error.
  EXPECT_TRUE(pool.getRegisteredGobanSimulations(key(9)).sequences.empty());
}

TEST_F(MachinesPoolTest, OwnSimulationsAreRegisteredByPath)
{
  Goban goban(9, 9);
  GoGameTree tree(goban);
  GobanNode* root = tree.rootNode();
  Goban a(goban), b(goban);
  a.playMoveOnGoban(a.indexOnArray(4, 4));
  b.playMoveOnGoban(b.indexOnArray(2, 2));
  root->allocateChildArrays();
  GobanNode* childA = tree.addChildToNodeFromGoban(root, a.indexOnArray(4, 4), a);
  GobanNode* childB = tree.addChildToNodeFromGoban(root, b.indexOnArray(2, 2), b);
  NodeSequence throughA, throughB;
  // The second argument is the child's index under the previous node, with -1 for the root; the
  // two paths differ only at that index.
  throughA.push_back(root, -1, 0);
  throughA.push_back(childA, 0, 0);
  throughB.push_back(root, -1, 0);
  throughB.push_back(childB, 1, 0);

  const GobanKey k = root->gobanKey();
  pool.addJob(k, 0);
  pool.addResultForGoban(k, throughA, 1, -9999.25, 7.5); // a value of 0.75: a black win
  pool.addResultForGoban(k, throughB, 1, 7.5, 7.5);      // equal to the komi: a white win
  RegisteredGobanSimulations& record = pool.getRegisteredGobanSimulations(k);
  ASSERT_EQ(record.sequences.size(), 1u); // both start with the root, the one-node prefix
  EXPECT_EQ(record.nbVictoriesForBlack[0], 1);
  EXPECT_EQ(record.nbVictoriesForWhite[0], 1);
  EXPECT_DOUBLE_EQ(record.sumOfValues[0], 0.75);
  EXPECT_DOUBLE_EQ(record.sumOfSquaredValues[0], 0.5625);

  // For a job on the child, the prefix is two nodes long. throughA and throughB part at the second
  // node, so they fill two separate sequences.
  const GobanKey kA = childA->gobanKey();
  pool.addJob(kA, 0);
  // Against a komi of 7.5, 20 counts as a black win and 0 as a white win. throughA therefore gets
  // one of each and throughB one black win.
  pool.addResultForGoban(kA, throughA, 2, 20, 7.5);
  pool.addResultForGoban(kA, throughA, 2, 0, 7.5);
  pool.addResultForGoban(kA, throughB, 2, 20, 7.5);
  RegisteredGobanSimulations& two = pool.getRegisteredGobanSimulations(kA);
  ASSERT_EQ(two.sequences.size(), 2u);
  EXPECT_EQ(two.nbVictoriesForBlack, (std::vector<int>{1, 1}));
  EXPECT_EQ(two.nbVictoriesForWhite, (std::vector<int>{1, 0}));
  EXPECT_EQ(two.sequences[1][1], childB);
  tree.deleteAllNodes();
}

// ===== Batch back-up of remote results ========================================================

namespace {

// The path runs root to child. root is black to play, so it takes the black sums, and child takes
// the white ones.
class BatchTest : public SearchTest
{
protected:
  // A root (black to play) and one child (white to play) with the given counts and sums.
  void SetUp() override
  {
    SearchTest::SetUp();
    Goban goban(9, 9);
    tree = std::make_unique<GoGameTree>(goban);
    root = tree->rootNode();
    Goban after(goban);
    after.playMoveOnGoban(after.indexOnArray(4, 4));
    root->allocateChildArrays();
    child = tree->addChildToNodeFromGoban(root, after.indexOnArray(4, 4), after);
    path.push_back(root, -1, 0);
    path.push_back(child, 0, 0);
  }
  void TearDown() override { tree->deleteAllNodes(); }
  // Writes n as the simulation count, s into value slot 1 (the sum) and q into value slot 2 (the
  // sum of squares).
  static void set(GobanNode* node, int n, float s, float q)
  {
    node->setNumberOfSimulation(n);
    node->setValueAt(1, s);
    node->setValueAt(2, q);
  }

  std::unique_ptr<GoGameTree> tree;
  GobanNode* root = nullptr;
  GobanNode* child = nullptr;
  NodeSequence path;
};

} // namespace

TEST_F(BatchTest, ABatchAddsCountsAndTheSumsOfTheColourToPlay)
{
  ASSERT_TRUE(root->isBlackToPlay);
  ASSERT_FALSE(child->isBlackToPlay);
  set(root, 0, 0, 0); // fresh: 0/0 passes the check
  set(child, 0, 0, 0);
  UCTParallelizedUpdator updator(1, 2);
  // The arguments are black sum, white sum, black squares, white squares and count. Traced: both
  // nodes gain 4 simulations, root takes the black 3 and 3, and child takes the white 1 and 1.
  updator.init(3, 1, 3, 1, 4);
  EXPECT_TRUE(updator.updateFromBatch(path));
  EXPECT_EQ(root->numberOfSimulation(), 4);
  EXPECT_EQ(child->numberOfSimulation(), 4);
  EXPECT_FLOAT_EQ(root->valueAt(1), 3);
  EXPECT_FLOAT_EQ(child->valueAt(1), 1);
  EXPECT_FLOAT_EQ(root->valueAt(2), 3);
  EXPECT_FLOAT_EQ(child->valueAt(2), 1);
}

TEST_F(BatchTest, AnInconsistentBatchLeavesThePathUnchanged)
{
  struct Case
  {
    const char* what;
    int childN;
    float childS, childQ;
    double blackSum, whiteSum, blackSquares, whiteSquares;
    int count;
  };
  // Second case: the child would hold n 4, sum 4 and squares 1, and 1 is below 4*4/4. Third case:
  // a white sum of -2 would take the child's sum to -1.
  const Case cases[] = {
      {"child has 2 simulations and a sum of 3", 2, 3, 3, 1, 1, 1, 1, 2},
      {"child's square sum would fall below S*S/n", 4, 2, 1, 0, 2, 0, 0, 0},
      {"a negative sum would remain", 4, 1, 1, 0, -2, 0, 0, 0},
      {"a path left without simulations", 0, 0, 0, 0, 0, 0, 0, 0},
  };
  // Every case resets root to 10/5/5, so a refused batch must leave exactly these values.
  for (const Case& c : cases) {
    set(root, 10, 5, 5);
    set(child, c.childN, c.childS, c.childQ);
    UCTParallelizedUpdator updator(1, 2);
    updator.init(c.blackSum, c.whiteSum, c.blackSquares, c.whiteSquares, c.count);
    EXPECT_FALSE(updator.updateFromBatch(path)) << c.what;
    EXPECT_EQ(root->numberOfSimulation(), 10) << c.what;
    EXPECT_FLOAT_EQ(root->valueAt(1), 5) << c.what;
    EXPECT_EQ(child->numberOfSimulation(), c.childN) << c.what;
    EXPECT_FLOAT_EQ(child->valueAt(1), c.childS) << c.what;
    EXPECT_FLOAT_EQ(child->valueAt(2), c.childQ) << c.what;
  }
}

TEST_F(BatchTest, TheLastNodeKeepsItsLargerValueArray)
{
  // The child's value array is grown past its usual size, and slot 50 holds a marker. Both must
  // survive the update untouched.
  child->growValueArray(3 + 11 * 11);
  child->setValueAt(50, 7);
  set(child, 1, 1, 1);
  set(root, 1, 0, 0);
  UCTParallelizedUpdator updator(1, 2);
  updator.init(1, 0, 1, 0, 1);
  EXPECT_TRUE(updator.updateFromBatch(path));
  EXPECT_EQ(child->nodeValue().size(), 3 + 11 * 11);
  EXPECT_FLOAT_EQ(child->valueAt(50), 7);
  // clone carries over the batch totals. The copy belongs to the caller, who deletes it.
  UCTParallelizedUpdator* copy = updator.clone();
  EXPECT_EQ(copy->nbSimulations, 1);
  EXPECT_EQ(copy->resultSumBlack, 1);
  delete copy;
}

} // namespace ZelkTest
