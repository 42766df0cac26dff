// The cluster through the zelk binary: its start-up refusals, a type-3 master playing refereed moves
// with hand-made and zelk workers on loopback, and a searching master under a flood of hostile
// datagrams. Every port is one the kernel picked, every process is stopped and reaped by the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../cluster/fakepeer.h"
#include "gtpprocess.h"
#include "refereedgame.h"
#include "runzelk.h"

using namespace ZelkTest;

namespace {

std::string gnugoProgram()
{
  if (access("/usr/games/gnugo", X_OK) == 0)
    return "/usr/games/gnugo";
  return "gnugo";
}

std::vector<std::string> gnugo(int level)
{
  return {gnugoProgram(), "--mode", "gtp", "--quiet", "--chinese-rules", "--level", std::to_string(level)};
}

// A port no socket holds right now.
int freeUdpPort()
{
  FakePeer probe;
  return probe.port();
}

// The options of a type-3 master on 127.0.0.1:port, one thread, one CPU second a move.
std::vector<std::string> master(int port)
{
  return {"--9", "--nbThreads", "1", "--time", "1", "--useServer", "1", "--typeOfComputation", "3",
          "--serverPort", std::to_string(port), "--serverBindAddress", "127.0.0.1"};
}

// Its command line.
std::vector<std::string> masterCommand(int port)
{
  std::vector<std::string> argv = {ZELK_BINARY};
  const std::vector<std::string> options = master(port);
  argv.insert(argv.end(), options.begin(), options.end());
  return argv;
}

// The command line of a master of the synchronous scheme (the research defaults) of type on
// 127.0.0.1:port, with more options.
std::vector<std::string> synchronousMasterCommand(int type, int port, const std::vector<std::string>& more)
{
  std::vector<std::string> argv = {ZELK_BINARY, "--mode", "gtp", "--useServer", "1", "--typeOfComputation",
                                   std::to_string(type), "--serverPort", std::to_string(port),
                                   "--serverBindAddress", "127.0.0.1"};
  argv.insert(argv.end(), more.begin(), more.end());
  return argv;
}

// A worker played by hand: registers with the master, answers each type-3 job every 50 ms with
// count visits at every point, until the master's stop; stops by itself when destroyed.
class HandWorker
{
public:
  explicit HandWorker(int masterPort, std::uint32_t count = 2) : masterAddress(loopback(masterPort)), count(count)
  {
    thread = std::thread([this]() { run(); });
  }
  ~HandWorker()
  {
    done = true;
    thread.join();
  }
  HandWorker(const HandWorker&) = delete;
  HandWorker& operator=(const HandWorker&) = delete;

  bool isRegistered() const { return identifier.load() >= 0; }
  int jobsSeen() const { return jobs.load(); }
  FakePeer& socket() { return peer; }
  // The key bytes (count and words) of the last job of any type received; empty before.
  Bytes lastJobKey() const
  {
    std::lock_guard<std::mutex> lock(keyMutex);
    return jobKey;
  }

private:
  void run()
  {
    Bytes job; // the job being answered; empty when idle
    auto lastAnswer = std::chrono::steady_clock::now();
    auto lastRequest = lastAnswer - std::chrono::seconds(1);
    while (!done) {
      if (identifier.load() < 0 && std::chrono::steady_clock::now() - lastRequest > std::chrono::milliseconds(500)) {
        peer.send(connectionRequest(), masterAddress);
        lastRequest = std::chrono::steady_clock::now();
      }
      const Bytes datagram = peer.receive(50);
      for (const Bytes& p : payloadsOf(datagram)) {
        // Requests sent while the master was not reading are all answered: descriptions may repeat.
        if (p.size() == 8) {
          if (identifier.load() < 0)
            identifier = p[0] | (p[1] << 8);
        }
        else if (p.size() == 2 && p[0] == 0 && p[1] == 0)
          job.clear();
        else if (p.size() >= 10 && p[0] == 1 && p[1] == 0 && p.size() == 2 + 4 + 4 * std::size_t(u32At(p, 2)) + 4) {
          job = p; // s16 1, key, u32 seconds
          jobs++;
          rememberKey(p);
        } else if (p.size() >= 6 && p.size() == 2 + 4 + 4 * std::size_t(u32At(p, 2))) {
          rememberKey(p); // a job of type 1 or 2: s16, key
        }
      }
      if (!job.empty() && std::chrono::steady_clock::now() - lastAnswer > std::chrono::milliseconds(50)) {
        const std::size_t words = u32At(job, 2);
        Bytes result(job.begin() + 2, job.begin() + 2 + 4 + 4 * words);
        appendU32(result, static_cast<std::uint32_t>(identifier.load()));
        for (int k = 0; k < 121; k++)
          appendU32(result, count);
        peer.send(datagramOf({result}), masterAddress);
        lastAnswer = std::chrono::steady_clock::now();
      }
    }
  }

  void rememberKey(const Bytes& job)
  {
    std::lock_guard<std::mutex> lock(keyMutex);
    jobKey.assign(job.begin() + 2, job.begin() + 2 + 4 + 4 * std::size_t(u32At(job, 2)));
  }

  sockaddr_in masterAddress;
  mutable std::mutex keyMutex;
  Bytes jobKey; // under keyMutex
  std::uint32_t count; // visits reported at every point
  FakePeer peer;
  std::atomic<int> identifier{-1};
  std::atomic<int> jobs{0};
  std::atomic<bool> done{false};
  std::thread thread;
};

// The totals printed after each "added simulations:" line of a master's log.
std::vector<std::vector<long>> addedSimulations(const std::string& log)
{
  std::vector<std::vector<long>> all;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line))
    if (line == "added simulations:" && std::getline(in, line)) {
      std::istringstream numbers(line);
      std::vector<long> totals;
      long n;
      while (numbers >> n)
        totals.push_back(n);
      all.push_back(totals);
    }
  return all;
}

// A worker run as "zelk --mode test --9 --test client" against the master on 127.0.0.1:port, its
// standard output and error in logFile; killed and reaped when destroyed (it serves for ever).
class ZelkWorker : public BackgroundRun
{
public:
  ZelkWorker(int port, const std::string& logFile, const std::string& workDir)
      : BackgroundRun(ZELK_BINARY,
                      {"--mode", "test", "--9", "--test", "client", "--nbThreads", "1", "--serverHostName",
                       "127.0.0.1", "--serverPort", std::to_string(port)},
                      logFile, workDir)
  {
  }
};

// Occurrences of text in the file at path.
int countInFile(const std::string& path, const std::string& text)
{
  const std::string log = readWholeFile(path);
  int n = 0;
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
    n++;
  return n;
}

// Searches a few moves of a fresh game until the master's log says text, for at most three
// minutes: the master answers connection requests only while it reads its socket.
bool searchUntilLogSays(GtpProcess& engine, const std::string& log, const std::string& text)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  while (countInFile(log, text) == 0 && std::chrono::steady_clock::now() < deadline) {
    if (!gtpSuccess(engine.send("boardsize 9")) || !gtpSuccess(engine.send("clear_board")) ||
        !gtpSuccess(engine.send("play b E5")) || !gtpSuccess(engine.send("genmove w")))
      return false;
  }
  return countInFile(log, text) > 0;
}

// Whether a type-2 search of the master's log handed two root moves out.
bool twoMovesInComputation(const std::string& log)
{
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line))
    if (line == "in computation:" && std::getline(in, line)) {
      std::istringstream moves(line);
      std::string move;
      int n = 0;
      while (moves >> move)
        n++;
      if (n == 2)
        return true;
    }
  return false;
}

// Whether one move of the master's log added root visits of both of its two workers.
bool bothWorkersAdded(const std::string& log)
{
  for (const std::vector<long>& totals : addedSimulations(log))
    if (totals.size() == 2 && totals[0] > 0 && totals[1] > 0)
      return true;
  return false;
}

std::string describe(const GameRecord& game)
{
  std::string text;
  for (const std::string& m : game.moves)
    text += m + " ";
  return text + "| illegal: " + game.illegal + " | failure: " + game.failure;
}

} // namespace

TEST(Cluster, RefusedOptionsNameTheOptionAndExitOne)
{
  struct Case
  {
    std::vector<std::string> args;
    std::string option;
  };
  const std::vector<std::string> server = {"--9", "--useServer", "1", "--typeOfComputation", "3"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = server;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  const Case cases[] = {
      {with({"--serverPort", "0"}), "serverPort"},
      {with({"--serverPort", "65536"}), "serverPort"},
      {with({"--serverBindAddress", "localhost"}), "serverBindAddress"},
      {with({"--serverBindAddress", "10.0.0.300"}), "serverBindAddress"},
      {with({"--typeOfComputation", "4"}), "typeOfComputation"},
      {with({"--typeOfComputation", "0"}), "typeOfComputation"},
      {with({"--bufferSizeForEachMachine", "0"}), "bufferSizeForEachMachine"},
      {with({"--bufferSizeForEachMachine", "1000"}), "bufferSizeForEachMachine"},
      {with({"--nbSimulationsByNodeServer", "0"}), "nbSimulationsByNodeServer"},
      {with({"--nbSimulationsByNodeServer", "708"}), "nbSimulationsByNodeServer"},
      // Types 1 and 2 act inside the synchronous scheme only (the 9x9 preset uses scheme 4).
      {{"--9", "--useServer", "1"}, "typeOfComputation"},
      {{"--9", "--useServer", "1", "--typeOfComputation", "1"}, "typeOfComputation"},
  };
  const TestDirectory scratch("cluster_refused");
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args)
      shown += a + " ";
    const ZelkRun run = runZelk(c.args, "quit\n", scratch.path, 30);
    EXPECT_EQ(run.status, 1) << shown;
    EXPECT_NE(run.err.find("option " + c.option), std::string::npos) << shown << "-> " << run.err;
    EXPECT_EQ(run.out, "") << shown;
  }
  // With the synchronous scheme (the research defaults) both are accepted.
  for (const char* type : {"1", "2"}) {
    const ZelkRun run =
        runZelk({"--mode", "gtp", "--useServer", "1", "--typeOfComputation", type, "--serverPort",
                 std::to_string(freeUdpPort())},
                "quit\n", scratch.path, 30);
    EXPECT_EQ(run.status, 0) << type << ": " << run.err;
    EXPECT_NE(run.err.find("Waiting for request"), std::string::npos) << run.err;
  }
  // Without useServer the cluster options are not looked at.
  const ZelkRun run = runZelk({"--9", "--serverPort", "0", "--typeOfComputation", "7"}, "quit\n", scratch.path, 30);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("Waiting for request"), std::string::npos);
}

TEST(Cluster, MasterOnLoopbackSaysItIsNotAuthenticated)
{
  const TestDirectory scratch("cluster_start");
  const int port = freeUdpPort();
  const ZelkRun run = runZelk(master(port), "quit\n", scratch.path, 30);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("Waiting for request on port " + std::to_string(port)), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("not authenticated"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("127.0.0.1"), std::string::npos) << run.err;
}

TEST(Cluster, TypeThreeMasterAddsTheVisitsOfTwoWorkers)
{
  const TestDirectory scratch("cluster_master");
  const std::string& dir = scratch.path;
  const int port = freeUdpPort();
  GtpProcess engine(masterCommand(port), dir + "/master.err", dir);
  GtpProcess opponent(gnugo(1));
  GtpProcess referee(gnugo(0));
  ASSERT_TRUE(engine.started() && opponent.started() && referee.started());
  ASSERT_TRUE(gtpSuccess(engine.send("name"))); // the server is up
  // The master answers connection requests when it reads its socket, during its moves: the
  // workers are registered during the first moves and get jobs from the next one on.
  HandWorker w0(port), w1(port);

  const GameRecord game = playRefereedGame(engine, opponent, referee, 9, 7.5, 10);
  EXPECT_EQ(game.illegal, "") << describe(game);
  EXPECT_EQ(game.failure, "") << describe(game);
  EXPECT_TRUE(gtpSuccess(engine.send("quit")));
  EXPECT_EQ(engine.finish(), 0);

  const std::string log = readWholeFile(dir + "/master.err");
  EXPECT_NE(log.find("We have 2 machines"), std::string::npos) << log;
  EXPECT_TRUE(bothWorkersAdded(log)) << log;
  EXPECT_GT(w0.jobsSeen(), 0);
  EXPECT_GT(w1.jobsSeen(), 0);
}

namespace {

// Thousands of random, truncated and hostile datagrams reach a searching master from its
// registered workers' ports, from strangers and from newcomers that register, and hostile results
// for the jobs its workers hold come from the holders: it keeps answering GTP with legal moves
// and reports the refusals at a bounded rate. (The kernel drops what does not fit the socket's
// buffer while the master searches, so the datagrams are spread over the game.)
void fuzzSearchingMaster(const std::string& name, const std::vector<std::string>& command, int moves)
{
  const TestDirectory scratch(name);
  const std::string& dir = scratch.path;
  const int port = std::stoi(command[std::find(command.begin(), command.end(), "--serverPort") - command.begin() + 1]);
  GtpProcess engine(command, dir + "/master.err", dir);
  GtpProcess opponent(gnugo(1));
  GtpProcess referee(gnugo(0));
  ASSERT_TRUE(engine.started() && opponent.started() && referee.started());
  ASSERT_TRUE(gtpSuccess(engine.send("name")));
  HandWorker w0(port), w1(port, 0xFFFFFFFFu); // w1 reports absurd counts for the real position

  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  std::thread fuzzer([&]() {
    const sockaddr_in to = loopback(port);
    const Bytes emptyKey = keyBytes({9u | (9u << 5), 0, 0, 0, 0}); // the empty 9x9 board
    std::mt19937 random(26);
    FakePeer stranger;
    int newcomer = 2;
    while (!stop && sent < 20000) {
      FakePeer& from = (sent % 3 == 0) ? stranger : (sent % 3 == 1 ? w0.socket() : w1.socket());
      Bytes d;
      switch (random() % 12) {
      case 0: // random bytes
        d.resize(random() % 64);
        for (unsigned char& b : d)
          b = static_cast<unsigned char>(random());
        break;
      case 1: // count 0
        d = {0xD5, 0x61, 0x00, 0x00};
        break;
      case 2: // lengths 0, 1 and 65535
        d = {0xD5, 0x61, 0x01, 0x00, 0x00, 0x00, 0xAA};
        if (random() % 2)
          d[4] = 0x01;
        else
          d[4] = d[5] = 0xFF;
        break;
      case 3: { // a key of 2^30 or 21 words
        Bytes p;
        appendU32(p, random() % 2 ? 0x40000000u : 21u);
        for (int i = 0; i < 21; i++)
          appendU32(p, static_cast<std::uint32_t>(random()));
        d = datagramOf({p});
        break;
      }
      case 4: { // a result with a wrong identifier
        Bytes p = emptyKey;
        appendU32(p, 500 + random() % 500);
        for (int k = 0; k < 121; k++)
          appendU32(p, 5);
        d = datagramOf({p});
        break;
      }
      case 5: { // huge counts for another position
        Bytes p = emptyKey;
        appendU32(p, 0);
        for (int k = 0; k < 121; k++)
          appendU32(p, 0xFFFFFFFFu);
        d = datagramOf({p});
        break;
      }
      case 6: { // a truncated result
        Bytes p = emptyKey;
        appendU32(p, 0);
        d = datagramOf({p});
        d.resize(d.size() - 1 - random() % 6);
        break;
      }
      case 7: // a stop and a job sent to the master
        d = datagramOf({{0, 0}, {1, 0, 1, 2, 3}});
        break;
      case 8: { // a newcomer registers from its own address
        FakePeer fresh(newcomer++);
        fresh.send(connectionRequest(), to);
        sent++;
        continue;
      }
      case 9:
      case 10: { // a hostile answer to a job a worker holds, from that worker
        HandWorker& holder = random() % 2 ? w0 : w1;
        Bytes p = holder.lastJobKey();
        if (p.empty())
          p = emptyKey;
        switch (random() % 5) {
        case 0: // type 1: a negative count of treated moves
          appendU16(p, 0xFFFF);
          p.push_back(0xFF);
          break;
        case 1: // type 1: a count whose bits are missing
          appendU16(p, 30000);
          p.push_back(0xFF);
          break;
        case 2: // type 2: more simulations than an int holds, a mean far above 1
          appendU32(p, 0xFFFFFFFFu);
          appendU32(p, 0xFFFFFFFFu);
          break;
        case 3: // type 2: a short report
          appendU32(p, 7);
          break;
        default: // type 1: every move a black win
          appendU16(p, 81);
          for (int b = 0; b < 11; b++)
            p.push_back(0xFF);
        }
        holder.socket().send(datagramOf({p}), to);
        sent++;
        continue;
      }
      default: // the count says more messages than there are
        d = datagramOf({{1, 2}, {3}});
        d[2] = 9;
        break;
      }
      from.send(d, to);
      if (++sent % 50 == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });

  const GameRecord game = playRefereedGame(engine, opponent, referee, 9, 7.5, moves);
  stop = true;
  fuzzer.join();
  EXPECT_EQ(game.illegal, "") << name << describe(game);
  EXPECT_EQ(game.failure, "") << name << describe(game);
  EXPECT_TRUE(gtpSuccess(engine.send("quit")));
  EXPECT_EQ(engine.finish(), 0);
  const std::string log = readWholeFile(dir + "/master.err");
  EXPECT_EQ(log.find("Assertion"), std::string::npos) << log;
  int warnings = 0;
  for (std::size_t at = log.find("Warning: cluster:"); at != std::string::npos;
       at = log.find("Warning: cluster:", at + 1))
    warnings++;
  EXPECT_GT(sent.load(), 1000) << name;
  EXPECT_GT(warnings, 0) << name << ": the master read some of the hostile datagrams";
  EXPECT_LT(warnings, sent.load() / 10) << name << ": refusals are reported at a bounded rate";
}

} // namespace

TEST(Cluster, SearchingMasterSurvivesHostileDatagrams)
{
  fuzzSearchingMaster("cluster_fuzz", masterCommand(freeUdpPort()), 10);
}

// The same against the synchronous scheme's masters: type 1 holding jobs at the ends of its paths,
// type 2 holding root moves (a search of 5 seconds shares its root; the budget ends it sooner).
TEST(Cluster, SynchronousMastersSurviveHostileDatagrams)
{
  fuzzSearchingMaster("cluster_fuzz_type1", synchronousMasterCommand(1, freeUdpPort(), {"--time", "1"}), 6);
  fuzzSearchingMaster("cluster_fuzz_type2",
                      synchronousMasterCommand(2, freeUdpPort(), {"--time", "5", "--nbTotalSimulations", "5000"}), 6);
}

TEST(Cluster, WorkerModeRefusesWhatItCannotServe)
{
  struct Case
  {
    std::vector<std::string> words;
    std::string named; // on standard error
  };
  const Case cases[] = {
      {{"--serverPort", "0"}, "option serverPort"},
      {{"--serverPort", "70000"}, "option serverPort"},
      {{"--useServer", "1"}, "option useServer"},
      {{"--serverHostName", "no-such-host.invalid"}, "problem interpreting host: no-such-host.invalid"},
  };
  const TestDirectory scratch("cluster_worker_refused");
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--mode", "test", "--9", "--test", "client"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    const ZelkRun run = runZelk(args, "", scratch.path, 60);
    EXPECT_EQ(run.status, 1) << c.named;
    EXPECT_NE((run.out + run.err).find(c.named), std::string::npos) << run.out << run.err;
  }
}

// Two zelk workers join a type-3 master: once both are registered, the master's moves against
// GNU Go stay legal and the root visits of both workers are added.
TEST(Cluster, TypeThreeMasterWithTwoZelkWorkers)
{
  const TestDirectory scratch("cluster_zelk_workers");
  const std::string& dir = scratch.path;
  const int port = freeUdpPort();
  GtpProcess engine(masterCommand(port), dir + "/master.err", dir);
  ASSERT_TRUE(engine.started());
  ASSERT_TRUE(gtpSuccess(engine.send("name"))); // the server is up
  ZelkWorker w0(port, dir + "/w0.log", dir), w1(port, dir + "/w1.log", dir);
  ASSERT_TRUE(w0.started() && w1.started());

  // The master answers connection requests when it reads its socket, at the end of each searched
  // move (the first move is fixed, not searched): a few moves register both workers.
  ASSERT_TRUE(searchUntilLogSays(engine, dir + "/master.err", "We have 2 machines"))
      << readWholeFile(dir + "/w0.log") << readWholeFile(dir + "/w1.log");

  GtpProcess opponent(gnugo(1));
  GtpProcess referee(gnugo(0));
  ASSERT_TRUE(opponent.started() && referee.started());
  const GameRecord game = playRefereedGame(engine, opponent, referee, 9, 7.5, 12);
  EXPECT_EQ(game.illegal, "") << describe(game);
  EXPECT_EQ(game.failure, "") << describe(game);
  EXPECT_TRUE(gtpSuccess(engine.send("quit")));
  EXPECT_EQ(engine.finish(), 0);

  const std::string log = readWholeFile(dir + "/master.err");
  EXPECT_TRUE(bothWorkersAdded(log)) << log;
  for (const char* worker : {"/w0.log", "/w1.log"})
    EXPECT_GT(countInFile(dir + worker, "client connected to server"), 0) << readWholeFile(dir + worker);
}

// Masters of types 1 and 2 search with the synchronous scheme (the research defaults of
// "--mode gtp"), each with two zelk workers: once both are registered, the master's moves against
// GNU Go stay legal. The type-1 master adds the moves its workers computed as children; the type-2
// master hands each worker a root move of its own, and both workers report on them.
TEST(Cluster, SynchronousMastersOfTypesOneAndTwoWithTwoZelkWorkers)
{
  struct Case
  {
    int type;
    std::vector<std::string> options;
  };
  // Type 2 shares a search of 5 seconds or more; the simulation budget ends it sooner.
  const Case cases[] = {{1, {"--time", "1"}}, {2, {"--time", "5", "--nbTotalSimulations", "20000"}}};
  for (const Case& c : cases) {
    const std::string name = "cluster_sync_type" + std::to_string(c.type);
    const TestDirectory scratch(name);
    const std::string& dir = scratch.path;
    const int port = freeUdpPort();
    GtpProcess engine(synchronousMasterCommand(c.type, port, c.options), dir + "/master.err", dir);
    ASSERT_TRUE(engine.started());
    ASSERT_TRUE(gtpSuccess(engine.send("name")));
    ZelkWorker w0(port, dir + "/w0.log", dir), w1(port, dir + "/w1.log", dir);
    ASSERT_TRUE(w0.started() && w1.started());
    ASSERT_TRUE(searchUntilLogSays(engine, dir + "/master.err", "Now 2 machines"))
        << name << readWholeFile(dir + "/master.err");

    GtpProcess opponent(gnugo(1));
    GtpProcess referee(gnugo(0));
    ASSERT_TRUE(opponent.started() && referee.started());
    const GameRecord game = playRefereedGame(engine, opponent, referee, 9, 7.5, 8);
    EXPECT_EQ(game.illegal, "") << name << describe(game);
    EXPECT_EQ(game.failure, "") << name << describe(game);
    EXPECT_TRUE(gtpSuccess(engine.send("quit")));
    EXPECT_EQ(engine.finish(), 0);

    const std::string log = readWholeFile(dir + "/master.err");
    EXPECT_EQ(log.find("Assertion"), std::string::npos) << log;
    for (const char* worker : {"/w0.log", "/w1.log"})
      EXPECT_GT(countInFile(dir + worker, "typeOfComputation " + std::to_string(c.type)), 0)
          << readWholeFile(dir + worker);
    if (c.type == 1) {
      EXPECT_NE(log.find("nbAddedValues="), std::string::npos) << log;
    } else {
      EXPECT_TRUE(twoMovesInComputation(log)) << log;
      for (const char* worker : {"/w0.log", "/w1.log"})
        EXPECT_GT(countInFile(dir + worker, "try "), 0) << readWholeFile(dir + worker);
    }
  }
}
