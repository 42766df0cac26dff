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
#include <filesystem>
#include <functional>
#include <memory>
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
  // Visits to report for a job received seconds ago.
  using Pace = std::function<std::uint32_t(double seconds)>;
  // onlyAt: the one Location that gets count visits (every point when negative); pace, when
  // given, sets the count.
  explicit HandWorker(int masterPort, std::uint32_t count = 2, int onlyAt = -1, Pace pace = nullptr)
      : masterAddress(loopback(masterPort)), count(count), onlyAt(onlyAt), pace(std::move(pace))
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
  // While held, jobs are taken but not answered.
  void holdAnswers(bool hold) { held = hold; }
  int jobsSeen() const { return jobs.load(); }
  int stopsSeen() const { return stops.load(); }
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
    auto jobStart = std::chrono::steady_clock::now();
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
        else if (p.size() == 2 && p[0] == 0 && p[1] == 0) {
          job.clear();
          stops++;
        }
        else if (p.size() >= 10 && p[0] == 1 && p[1] == 0 && p.size() == 2 + 4 + 4 * std::size_t(u32At(p, 2)) + 4) {
          job = p; // s16 1, key, u32 seconds
          jobStart = std::chrono::steady_clock::now();
          jobs++;
          rememberKey(p);
        } else if (p.size() >= 6 && p.size() == 2 + 4 + 4 * std::size_t(u32At(p, 2))) {
          rememberKey(p); // a job of type 1 or 2: s16, key
        }
      }
      if (!job.empty() && !held && std::chrono::steady_clock::now() - lastAnswer > std::chrono::milliseconds(50)) {
        const std::size_t words = u32At(job, 2);
        Bytes result(job.begin() + 2, job.begin() + 2 + 4 + 4 * words);
        appendU32(result, static_cast<std::uint32_t>(identifier.load()));
        const std::uint32_t visits =
            pace ? pace(std::chrono::duration<double>(std::chrono::steady_clock::now() - jobStart).count()) : count;
        for (int k = 0; k < 121; k++)
          appendU32(result, onlyAt < 0 || k == onlyAt ? visits : 0);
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
  int onlyAt;          // the one point reported, or -1 for all
  Pace pace;           // the count by the job's age, when set
  FakePeer peer;
  std::atomic<int> identifier{-1};
  std::atomic<int> jobs{0};
  std::atomic<int> stops{0};
  std::atomic<bool> done{false};
  std::atomic<bool> held{false};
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
  ZelkWorker(int port, const std::string& logFile, const std::string& workDir,
             const std::vector<std::string>& more = {})
      : BackgroundRun(ZELK_BINARY, workerArgs(port, more), logFile, workDir)
  {
  }

private:
  static std::vector<std::string> workerArgs(int port, const std::vector<std::string>& more)
  {
    std::vector<std::string> args = {"--mode", "test", "--9", "--test", "client", "--nbThreads", "1",
                                     "--serverHostName", "127.0.0.1", "--serverPort", std::to_string(port)};
    args.insert(args.end(), more.begin(), more.end());
    return args;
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
      {with({"--masterSilence", "0.5"}), "masterSilence"},
      {with({"--masterSilence", "3601"}), "masterSilence"},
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
      {{"--masterSilence", "0.5"}, "option masterSilence"},
      {{"--masterSilence", "3601"}, "option masterSilence"},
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

// ===== Quiet when idle, heard when working, gone with the master ================================

namespace {

constexpr int cells9 = 11 * 11; // root counts of a 9x9 type-3 result

// Key of the empty 9x9 board, black to play.
Bytes emptyBoardKey() { return keyBytes({9u | (9u << 5), 0, 0, 0, 0}); }

// Key of a 9x9 board holding one black stone at point k (1..80, row by row), white to play.
Bytes oneStoneKey(int k)
{
  std::vector<std::uint32_t> key = {9u | (9u << 5) | (1u << 19), 0, 0, 0, 0};
  std::uint32_t digit = 1;
  for (int i = 0; i < (k - 1) % 20; i++)
    digit *= 3;
  key[1 + (k - 1) / 20] = digit;
  return keyBytes(key);
}

// A type-3 job: s16 1, key, u32 seconds.
Bytes typeThreeJob(const Bytes& key, std::uint32_t seconds)
{
  Bytes job = {1, 0};
  job.insert(job.end(), key.begin(), key.end());
  appendU32(job, seconds);
  return job;
}

// A master played by hand on loopback for one zelk worker: it answers connection requests with
// type-3 descriptions, sends jobs and reads the worker's results, counting requests and results.
class HandMaster
{
public:
  // On port (0: a port the kernel picks).
  explicit HandMaster(int port = 0) : peer(1, port) {}
  int port() const { return peer.port(); }

  // Reads the worker's datagrams for at most seconds until a connection request, which gets the
  // description of identifier; false when none came.
  bool registerWorker(int identifier, double seconds = 120)
  {
    return readUntil(seconds, [&](const Bytes& p) {
      if (p != Bytes{0xEF, 0x4F})
        return false;
      if (answerAs < 0)
        sendToWorker(description(identifier));
      return true;
    });
  }
  // A type-3 description: identifier, type 3, buffer size 2, one playout.
  static Bytes description(int identifier)
  {
    Bytes payload;
    for (int v : {identifier, 3, 2, 1})
      appendU16(payload, v);
    return datagramOf({payload});
  }
  // The next type-3 result within seconds (its payload), or an empty one.
  Bytes nextResult(double seconds = 120)
  {
    Bytes found;
    readUntil(seconds, [&](const Bytes& p) {
      if (!isResult(p))
        return false;
      found = p;
      return true;
    });
    return found;
  }
  // Reads until `requests` more connection requests came (within seconds, unanswered); false when
  // they did not.
  bool awaitRequests(int requests, double seconds = 120)
  {
    int seen = 0;
    return readUntil(seconds, [&](const Bytes& p) { return p == Bytes{0xEF, 0x4F} && ++seen == requests; });
  }
  // Reads and counts what is queued now.
  void drainQueued()
  {
    while (readOne(0)) {
    }
  }
  // Reads and counts for seconds.
  void listenFor(double seconds)
  {
    readUntil(seconds, [](const Bytes&) { return false; });
  }
  // The longest time between two datagrams of the worker read since the last call, the time since
  // the last one included; the count starts again from now.
  double longestSilence()
  {
    const auto now = std::chrono::steady_clock::now();
    const double longest = std::max(silence, std::chrono::duration<double>(now - lastWord).count());
    silence = 0;
    lastWord = now;
    return longest;
  }
  void sendToWorker(const Bytes& datagram) { peer.send(datagram, worker); }

  static bool isResult(const Bytes& p) { return p.size() > 8 && p.size() == 4 + 4 * std::size_t(u32At(p, 0)) + 4 + 4 * cells9; }

  int nbRequests = 0; // connection requests read
  int nbResults = 0;  // type-3 results read
  int answerAs = -1;  // when 0 or more, every request read is answered with this identifier

private:
  // Reads one datagram within ms; counts its payloads; false when none came.
  bool readOne(int ms, const std::function<bool(const Bytes&)>& stopAt = nullptr, bool* stopped = nullptr)
  {
    sockaddr_in from{};
    const Bytes d = peer.receive(ms, &from);
    if (d.empty())
      return false;
    const auto now = std::chrono::steady_clock::now();
    silence = std::max(silence, std::chrono::duration<double>(now - lastWord).count());
    lastWord = now;
    worker = from;
    for (const Bytes& p : payloadsOf(d)) {
      if (p == Bytes{0xEF, 0x4F}) {
        nbRequests++;
        if (answerAs >= 0)
          sendToWorker(description(answerAs));
      }
      else if (isResult(p))
        nbResults++;
      if (stopAt && stopped && !*stopped && stopAt(p))
        *stopped = true;
    }
    return true;
  }
  bool readUntil(double seconds, const std::function<bool(const Bytes&)>& stopAt)
  {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool stopped = false;
    while (!stopped && std::chrono::steady_clock::now() < deadline)
      readOne(200, stopAt, &stopped);
    return stopped;
  }

  FakePeer peer;
  sockaddr_in worker{};
  std::chrono::steady_clock::time_point lastWord = std::chrono::steady_clock::now(); // last datagram read
  double silence = 0; // longest time between two datagrams read, seconds
};

// Waits (at most three minutes) until the file at path holds text.
bool fileSays(const std::string& path, const std::string& text)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  while (countInFile(path, text) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return countInFile(path, text) > 0;
}

// Sum of the visit counts of a type-3 result.
long long visitsOf(const Bytes& result)
{
  const std::size_t start = 4 + 4 * std::size_t(u32At(result, 0)) + 4;
  long long visits = 0;
  for (int k = 0; k < cells9; k++)
    visits += u32At(result, start + 4 * k);
  return visits;
}

} // namespace

// The first move of the 9x9 preset is fixed, not searched: the master still ends its workers'
// jobs, so that the next, searched move gets the visits of both zelk workers, and no worker
// floods the master meanwhile.
TEST(Cluster, AMoveWithoutSearchStopsTheJobsAndTheNextMoveAddsTheWorkersVisits)
{
  const TestDirectory scratch("cluster_unsearched");
  const std::string& dir = scratch.path;
  const int port = freeUdpPort();
  std::vector<std::string> command = masterCommand(port);
  command[std::find(command.begin(), command.end(), "--time") - command.begin() + 1] = "3";
  GtpProcess engine(command, dir + "/master.err", dir);
  ASSERT_TRUE(engine.started());
  ASSERT_TRUE(gtpSuccess(engine.send("name")));
  ZelkWorker w0(port, dir + "/w0.log", dir), w1(port, dir + "/w1.log", dir);
  ASSERT_TRUE(w0.started() && w1.started());
  ASSERT_TRUE(searchUntilLogSays(engine, dir + "/master.err", "We have 2 machines"));

  ASSERT_TRUE(gtpSuccess(engine.send("clear_board")));
  // The fixed first move: its job and its stop leave at once (a worker that reads both before it
  // starts the job does not search it at all).
  EXPECT_EQ(engine.send("genmove b"), "= E5");
  // The searched moves that follow get the visits of both workers. A worker starved of processor
  // time may still be finishing the stopped job's chunk during the first of them, so it has three.
  bool bothAdded = false;
  std::vector<std::string> played = {"E5"};
  for (int move = 0; move < 3 && !bothAdded; move++) {
    std::string reply;
    for (const char* point : {"C3", "G7", "C7", "G3"})
      if (reply.empty() && std::find(played.begin(), played.end(), point) == played.end())
        reply = point;
    played.push_back(reply);
    ASSERT_TRUE(gtpSuccess(engine.send("play w " + reply)));
    const int movesBefore = int(addedSimulations(readWholeFile(dir + "/master.err")).size());
    const std::string answer = engine.send("genmove b");
    ASSERT_TRUE(gtpSuccess(answer));
    played.push_back(answer.substr(2));
    const std::vector<std::vector<long>> added = addedSimulations(readWholeFile(dir + "/master.err"));
    ASSERT_EQ(int(added.size()), movesBefore + 1);
    ASSERT_EQ(added.back().size(), 2u);
    bothAdded = added.back()[0] > 0 && added.back()[1] > 0;
  }
  EXPECT_TRUE(gtpSuccess(engine.send("quit")));
  EXPECT_EQ(engine.finish(), 0);
  EXPECT_TRUE(bothAdded) << readWholeFile(dir + "/master.err");
  // A worker prints "sentMessages" every 10 results: a few searches a wall second of each move,
  // not thousands of results.
  for (const char* worker : {"/w0.log", "/w1.log"})
    EXPECT_LT(countInFile(dir + worker, "sentMessages"), 100) << readWholeFile(dir + worker);
}

// The master's side of the same: the job of a move chosen without search is stopped with the move.
TEST(Cluster, AMoveWithoutSearchEndsTheJobsItSent)
{
  const TestDirectory scratch("cluster_unsearched_stop");
  const int port = freeUdpPort();
  GtpProcess engine(masterCommand(port), scratch.path + "/master.err", scratch.path);
  ASSERT_TRUE(engine.started());
  ASSERT_TRUE(gtpSuccess(engine.send("name")));
  HandWorker worker(port);
  ASSERT_TRUE(searchUntilLogSays(engine, scratch.path + "/master.err", "We have 1 machines"));
  ASSERT_TRUE(gtpSuccess(engine.send("clear_board")));
  const int jobs = worker.jobsSeen(), stops = worker.stopsSeen();
  EXPECT_EQ(engine.send("genmove b"), "= E5");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while ((worker.jobsSeen() == jobs || worker.stopsSeen() == stops) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GT(worker.jobsSeen(), jobs);
  EXPECT_GT(worker.stopsSeen(), stops);
  EXPECT_TRUE(gtpSuccess(engine.send("quit")));
  EXPECT_EQ(engine.finish(), 0);
}

// A zelk worker given the empty board, on which its preset would play the fixed first move,
// searches it: every result it sends carries more visits than the one before.
TEST(Cluster, AWorkerReportsOnlyWhatItSearched)
{
  const TestDirectory scratch("cluster_worker_searches");
  HandMaster master;
  ZelkWorker worker(master.port(), scratch.path + "/worker.log", scratch.path);
  ASSERT_TRUE(worker.started());
  ASSERT_TRUE(master.registerWorker(0));
  master.sendToWorker(datagramOf({typeThreeJob(emptyBoardKey(), 1)}));
  long long before = 0;
  for (int r = 0; r < 4; r++) {
    const Bytes result = master.nextResult();
    ASSERT_FALSE(result.empty()) << r << readWholeFile(scratch.path + "/worker.log");
    EXPECT_EQ(Bytes(result.begin(), result.begin() + emptyBoardKey().size()), emptyBoardKey());
    EXPECT_GT(visitsOf(result), before) << r;
    before = visitsOf(result);
  }
  master.sendToWorker(datagramOf({{0, 0}}));
}

// Jobs no master sends, from the master's own address, are refused; the next valid job is
// answered (a job taken by mistake would have swallowed it: a running job ends on the next message).
TEST(Cluster, AWorkerRefusesHostileJobsAndAnswersTheNextValidOne)
{
  struct Case
  {
    const char* what;
    Bytes datagram;
  };
  const Bytes hostileKey = oneStoneKey(40); // never answered
  Bytes manyWords = {1, 0};
  appendU32(manyWords, 0x40000000u);
  Bytes shortKey = {1, 0, 5, 0, 0, 0, 1, 2, 3};
  Bytes badWords = {1, 0};
  {
    const Bytes k = keyBytes({9u | (9u << 5), 0xFFFFFFFFu, 0, 0, 0});
    badWords.insert(badWords.end(), k.begin(), k.end());
    appendU32(badWords, 1);
  }
  Bytes tenByTen = {1, 0};
  {
    const Bytes k = keyBytes({10u | (10u << 5), 0, 0, 0, 0, 0});
    tenByTen.insert(tenByTen.end(), k.begin(), k.end());
    appendU32(tenByTen, 1);
  }
  Bytes trailing = typeThreeJob(hostileKey, 1);
  trailing.push_back(0);
  Bytes noTime = typeThreeJob(hostileKey, 1);
  noTime.resize(noTime.size() - 4);
  Bytes valueSeven = typeThreeJob(hostileKey, 1);
  valueSeven[0] = 7;
  Bytes countZero = {0xD5, 0x61, 0x00, 0x00};
  Bytes countTooHigh = datagramOf({typeThreeJob(hostileKey, 1)});
  countTooHigh[2] = 3;
  const Case cases[] = {
      {"empty payload", datagramOf({Bytes{}})},
      {"one byte", datagramOf({Bytes{1}})},
      {"datagram count 0", countZero},
      {"datagram count above its messages", countTooHigh},
      {"key of 2^30 words", datagramOf({manyWords})},
      {"key shorter than its count", datagramOf({shortKey})},
      {"key word out of range", datagramOf({badWords})},
      {"key of another board size", datagramOf({tenByTen})},
      {"time 0xFFFFFFFF", datagramOf({typeThreeJob(hostileKey, 0xFFFFFFFFu)})},
      {"time 3601", datagramOf({typeThreeJob(hostileKey, 3601)})},
      {"no time", datagramOf({noTime})},
      {"a byte after the time", datagramOf({trailing})},
      {"first word 7", datagramOf({valueSeven})},
  };
  const TestDirectory scratch("cluster_hostile_jobs");
  const std::string log = scratch.path + "/worker.log";
  HandMaster master;
  ZelkWorker worker(master.port(), log, scratch.path);
  ASSERT_TRUE(worker.started());
  ASSERT_TRUE(master.registerWorker(0));
  int point = 1;
  for (const Case& c : cases) {
    master.sendToWorker(c.datagram);
    const Bytes valid = oneStoneKey(point++);
    master.sendToWorker(datagramOf({typeThreeJob(valid, 0)}));
    Bytes result;
    // Results of the previous case's job may still come; none of the hostile one may.
    while (!(result = master.nextResult()).empty()) {
      const Bytes key(result.begin(), result.begin() + valid.size());
      EXPECT_NE(key, hostileKey) << c.what;
      if (key == valid)
        break;
    }
    EXPECT_FALSE(result.empty()) << c.what << ": the next valid job was not answered\n" << readWholeFile(log);
    master.sendToWorker(datagramOf({{0, 0}}));
  }
  EXPECT_NE(readWholeFile(log).find("Warning: cluster:"), std::string::npos);
}

// Malformed datagrams from the master's address queued before its stop are all read at the
// worker's next check, at most 2 seconds of search apart whatever the job's time: the stop ends
// the job then, not one search later per datagram.
TEST(Cluster, AWorkerSeesItsMastersStopBehindJunk)
{
  const TestDirectory scratch("cluster_stop_behind_junk");
  const std::string log = scratch.path + "/worker.log";
  HandMaster master;
  ZelkWorker worker(master.port(), log, scratch.path);
  ASSERT_TRUE(worker.started());
  ASSERT_TRUE(master.registerWorker(0));
  master.answerAs = 0; // a master alive while it searches: the worker's checks are answered
  master.sendToWorker(datagramOf({typeThreeJob(oneStoneKey(1), 3600)}));
  ASSERT_FALSE(master.nextResult().empty()) << readWholeFile(log);
  for (int i = 0; i < 200; i++)
    master.sendToWorker({0xD5, 0x61, 0x00, 0x00});
  master.sendToWorker(datagramOf({{0, 0}}));
  const Bytes next = oneStoneKey(2);
  master.sendToWorker(datagramOf({typeThreeJob(next, 0)}));
  Bytes result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < deadline) {
    result = master.nextResult(1);
    if (!result.empty() && Bytes(result.begin(), result.begin() + next.size()) == next)
      break;
    result.clear();
  }
  EXPECT_FALSE(result.empty()) << "the next job was not answered\n" << readWholeFile(log);
  EXPECT_EQ(countInFile(log, "silent for"), 0) << "a master that answers is not lost";
  master.sendToWorker(datagramOf({{0, 0}}));
}

// A worker's master goes away during a job, killed (its socket closed) or silent (it reads
// nothing): after the silence bound the worker says so once, stops searching and sending results,
// and asks to register every 3 seconds; a new master on the same port registers it and gets its
// results.
TEST(Cluster, AWorkerOutlivesItsMasterQuietlyAndJoinsTheNextOne)
{
  for (const bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed" : "silent");
    const TestDirectory scratch(killed ? "cluster_master_killed" : "cluster_master_silent");
    const std::string log = scratch.path + "/worker.log";
    auto first = std::make_unique<HandMaster>();
    const int port = first->port();
    ZelkWorker worker(port, log, scratch.path, {"--masterSilence", "2"});
    ASSERT_TRUE(worker.started());
    ASSERT_TRUE(first->registerWorker(0));
    first->sendToWorker(datagramOf({typeThreeJob(emptyBoardKey(), 1)}));
    ASSERT_FALSE(first->nextResult().empty()) << readWholeFile(log);

    if (killed)
      first.reset(); // the worker's sends now come back refused
    ASSERT_TRUE(fileSays(log, "silent for 2 seconds")) << readWholeFile(log);
    EXPECT_EQ(countInFile(log, "silent for"), 1);
    std::unique_ptr<HandMaster> next;
    if (killed) {
      next = std::make_unique<HandMaster>(port);
      ASSERT_EQ(next->port(), port);
    } else {
      next = std::move(first);
      next->drainQueued(); // what came before the line
      next->nbResults = 0;
    }
    // Two requests 3 seconds apart, and no result between them or before.
    ASSERT_TRUE(next->awaitRequests(2)) << readWholeFile(log);
    EXPECT_EQ(next->nbResults, 0);
    EXPECT_EQ(countInFile(log, "silent for"), 1);

    ASSERT_TRUE(next->registerWorker(5));
    ASSERT_TRUE(fileSays(log, "(identifier: 5)")) << readWholeFile(log);
    next->sendToWorker(datagramOf({typeThreeJob(oneStoneKey(41), 1)}));
    const Bytes result = next->nextResult();
    ASSERT_FALSE(result.empty()) << readWholeFile(log);
    EXPECT_EQ(u32At(result, oneStoneKey(41).size()), 5u); // its new identifier
    next->sendToWorker(datagramOf({{0, 0}}));
  }
}

// With nothing listening on the port, a worker and a book-generation client wait the full 3
// seconds between connection requests (a refused request is no answer) and say once that no
// server answers.
TEST(Cluster, AClientWithoutServerWaitsBetweenRequests)
{
  const std::vector<std::vector<std::string>> modes = {{"client"}, {"generateOpening3", "--isServer", "0"}};
  const TestDirectory scratch("cluster_no_server");
  for (const std::vector<std::string>& mode : modes) {
    const int port = freeUdpPort();
    std::vector<std::string> args = {"--mode", "test", "--9", "--test"};
    args.insert(args.end(), mode.begin(), mode.end());
    for (const char* word : {"--serverHostName", "127.0.0.1", "--serverPort"})
      args.push_back(word);
    args.push_back(std::to_string(port));
    const auto start = std::chrono::steady_clock::now();
    // Watched until its third request, or 60 seconds.
    const ZelkRun run = runZelk(args, "", scratch.path, 60, StopWhen{"client send connection message", 3});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int requests = occurrencesOf(run.out + run.err, "client send connection message");
    EXPECT_GE(requests, 1) << mode[0] << run.out << run.err;
    // Two full waits before the third request.
    EXPECT_LE(requests, 1 + int(seconds / 3)) << mode[0] << " in " << seconds << " s";
    EXPECT_LT((run.out + run.err).size(), 5000u) << mode[0];
    if (requests >= 2) {
      EXPECT_EQ(occurrencesOf(run.err, "no server answers at 127.0.0.1:" + std::to_string(port)), 1) << run.err;
    }
  }
}

// 2,000 junk datagrams reach a type-3 master while it searches: it reads them as they come, so
// that the results of its worker still arrive and count.
TEST(Cluster, AMasterFloodedWithJunkStillCountsItsWorkersResults)
{
  const TestDirectory scratch("cluster_junk_flood");
  const std::string& dir = scratch.path;
  const int port = freeUdpPort();
  std::vector<std::string> command = masterCommand(port);
  command[std::find(command.begin(), command.end(), "--time") - command.begin() + 1] = "3";
  GtpProcess engine(command, dir + "/master.err", dir);
  ASSERT_TRUE(engine.started());
  ASSERT_TRUE(gtpSuccess(engine.send("name")));
  HandWorker worker(port, 7);
  ASSERT_TRUE(searchUntilLogSays(engine, dir + "/master.err", "We have 1 machines"));
  ASSERT_TRUE(gtpSuccess(engine.send("clear_board")));
  ASSERT_TRUE(gtpSuccess(engine.send("play b E5")));

  // The junk leaves as soon as the move's job has reached the worker, while the master searches;
  // the worker's results follow it.
  std::atomic<int> sent{0};
  const int jobsBefore = worker.jobsSeen();
  worker.holdAnswers(true);
  std::thread flood([&]() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (worker.jobsSeen() == jobsBefore && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    FakePeer stranger;
    Bytes junk = datagramOf({Bytes(200, 0x5A)});
    for (int i = 0; i < 2000; i++, sent++)
      stranger.send(junk, loopback(port));
    worker.holdAnswers(false);
  });
  const int movesBefore = int(addedSimulations(readWholeFile(dir + "/master.err")).size());
  const std::string reply = engine.send("genmove w", 180);
  flood.join();
  ASSERT_TRUE(gtpSuccess(reply));
  EXPECT_EQ(sent.load(), 2000);
  EXPECT_TRUE(gtpSuccess(engine.send("quit")));
  EXPECT_EQ(engine.finish(), 0);

  const std::string log = readWholeFile(dir + "/master.err");
  const std::vector<std::vector<long>> added = addedSimulations(log);
  ASSERT_EQ(int(added.size()), movesBefore + 1) << log;
  ASSERT_EQ(added.back().size(), 1u);
  EXPECT_GT(added.back()[0], 0) << log;
  EXPECT_NE(log.find("message from an unregistered address"), std::string::npos) << log;
}

// ===== A live master is kept, stale jobs are skipped, results and registrations are bounded =====

namespace {

// Key of a 9x9 board that black fills but for the eyes at points 0 and 2, white to play: a
// worker's search of it ends early (the position is decided), so its pace wait is long.
Bytes decidedBoardKey()
{
  const std::uint32_t allBlack = 1743392200u; // twenty digits 1: (3^20 - 1) / 2
  return keyBytes({9u | (9u << 5) | (1u << 19), allBlack - 3u, allBlack, allBlack, allBlack});
}

// The key bytes at the start of a result.
Bytes keyOfResult(const Bytes& result) { return Bytes(result.begin(), result.begin() + 4 + 4 * u32At(result, 0)); }

} // namespace

// With a silence bound of 1 second and searches that end well before their 2-second pace, the
// master's answer to a probe is read long before the next check: it still proves the master
// alive, and the job goes on, result after result.
TEST(Cluster, AWorkerWhoseMasterAnswersItsProbesKeepsItsJob)
{
  const TestDirectory scratch("cluster_silence_one");
  const std::string log = scratch.path + "/worker.log";
  HandMaster master;
  ZelkWorker worker(master.port(), log, scratch.path, {"--masterSilence", "1"});
  ASSERT_TRUE(worker.started());
  ASSERT_TRUE(master.registerWorker(0));
  master.answerAs = 0; // every probe is answered at once
  master.sendToWorker(datagramOf({typeThreeJob(decidedBoardKey(), 3600)}));
  // Six results take about 12 seconds; a worker that takes its master for dead gives up after 6.
  for (int r = 0; r < 6; r++) {
    const Bytes result = master.nextResult(60);
    ASSERT_FALSE(result.empty()) << "result " << r << "\n" << readWholeFile(log);
    ASSERT_EQ(countInFile(log, "silent for"), 0) << readWholeFile(log);
  }
  EXPECT_GT(master.nbRequests, 1) << "the worker asked whether its master was alive";
  master.sendToWorker(datagramOf({{0, 0}}));
}

// A worker stopped (SIGSTOP) during a job, while its master sends the jobs and stops of many
// moves, searches only the newest job when it resumes: its first result is for that job.
TEST(Cluster, AResumedWorkerSkipsTheStaleJobsQueuedWhileItWasStopped)
{
  const TestDirectory scratch("cluster_paused_worker");
  const std::string log = scratch.path + "/worker.log";
  HandMaster master;
  ZelkWorker worker(master.port(), log, scratch.path);
  ASSERT_TRUE(worker.started());
  ASSERT_TRUE(master.registerWorker(0));
  master.sendToWorker(datagramOf({typeThreeJob(oneStoneKey(1), 1)}));
  ASSERT_FALSE(master.nextResult().empty()) << readWholeFile(log);

  worker.signal(SIGSTOP);
  master.drainQueued();
  master.sendToWorker(datagramOf({{0, 0}}));
  for (int k = 2; k <= 40; k++) {
    master.sendToWorker(datagramOf({typeThreeJob(oneStoneKey(k), 1)}));
    master.sendToWorker(datagramOf({{0, 0}}));
  }
  const Bytes current = oneStoneKey(60);
  master.sendToWorker(datagramOf({typeThreeJob(current, 1)}));
  worker.signal(SIGCONT);

  const Bytes first = master.nextResult();
  ASSERT_FALSE(first.empty()) << readWholeFile(log);
  EXPECT_EQ(keyOfResult(first), current) << "the first result after resuming is for the current job";
  master.sendToWorker(datagramOf({{0, 0}}));
  // Queued jobs that a stop ended were never started.
  EXPECT_LE(countInFile(log, "gobanKey received"), 2) << readWholeFile(log);
}

// The same for a worker that was idle when stopped: it reads everything queued before it takes
// a job, and searches only the newest one.
TEST(Cluster, AResumedIdleWorkerSearchesOnlyTheNewestJob)
{
  const TestDirectory scratch("cluster_paused_idle_worker");
  const std::string log = scratch.path + "/worker.log";
  HandMaster master;
  ZelkWorker worker(master.port(), log, scratch.path);
  ASSERT_TRUE(worker.started());
  ASSERT_TRUE(master.registerWorker(0));
  ASSERT_TRUE(fileSays(log, "client connected to server")) << readWholeFile(log);

  worker.signal(SIGSTOP);
  for (int k = 1; k <= 20; k++) {
    master.sendToWorker(datagramOf({typeThreeJob(oneStoneKey(k), 1)}));
    master.sendToWorker(datagramOf({{0, 0}}));
  }
  const Bytes current = oneStoneKey(60);
  master.sendToWorker(datagramOf({typeThreeJob(current, 1)}));
  worker.signal(SIGCONT);

  const Bytes first = master.nextResult();
  ASSERT_FALSE(first.empty()) << readWholeFile(log);
  EXPECT_EQ(keyOfResult(first), current);
  master.sendToWorker(datagramOf({{0, 0}}));
  EXPECT_EQ(countInFile(log, "gobanKey received"), 1) << "a stale job was started\n" << readWholeFile(log);
}

// A worker keeps its tree from one job to the next: given the same position again, it reports
// only what it searched for the new job, not the visits its tree held before. Each of its searches
// is 400 simulations: each result adds one search's visits to the one before, and the first of
// the second job holds one search. (The second job follows a new registration, which ends the
// first: its results carry the new identifier.)
TEST(Cluster, AWorkerReportsWhatItSearchedForThisJobOnly)
{
  const TestDirectory scratch("cluster_job_visits");
  const std::string log = scratch.path + "/worker.log";
  const long long search = 400;
  HandMaster master;
  ZelkWorker worker(master.port(), log, scratch.path, {"--nbTotalSimulations", std::to_string(search)});
  ASSERT_TRUE(worker.started());
  ASSERT_TRUE(master.registerWorker(0));
  const Bytes position = oneStoneKey(41);
  master.sendToWorker(datagramOf({typeThreeJob(position, 1)}));
  long long before = 0;
  for (int r = 0; r < 6; r++) {
    const Bytes result = master.nextResult();
    ASSERT_FALSE(result.empty()) << r << readWholeFile(log);
    const long long visits = visitsOf(result);
    EXPECT_GT(visits, before) << r;
    EXPECT_LE(visits - before, search + 1) << "result " << r << " adds more than one search";
    before = visits;
  }
  master.sendToWorker(HandMaster::description(1));
  master.sendToWorker(datagramOf({typeThreeJob(position, 1)}));
  Bytes first;
  while (!(first = master.nextResult()).empty() && u32At(first, position.size()) != 1) {
  }
  ASSERT_FALSE(first.empty()) << readWholeFile(log);
  master.sendToWorker(datagramOf({{0, 0}}));
  EXPECT_GT(visitsOf(first), 0);
  EXPECT_LE(visitsOf(first), search + 1) << "the tree's visits of the first job were reported again";
}

// A master playing fast: each job is stopped and followed by the next within 0.2 seconds, before
// the worker's first search of it (2 seconds) ends, so the worker reports nothing. It still tells
// its master it is alive, within its silence bound of 1 second (a master drops a worker silent
// for three), and the job left to run is answered as usual: the master's answers to its words do
// not end it.
TEST(Cluster, AWorkerWhoseJobsEndBeforeItsFirstSearchStillSpeaksEveryBound)
{
  const TestDirectory scratch("cluster_short_jobs");
  const std::string log = scratch.path + "/worker.log";
  HandMaster master;
  ZelkWorker worker(master.port(), log, scratch.path, {"--masterSilence", "1"});
  ASSERT_TRUE(worker.started());
  ASSERT_TRUE(master.registerWorker(0));
  ASSERT_TRUE(fileSays(log, "client connected to server")) << readWholeFile(log);
  master.answerAs = 0; // a live master answers each request with the description
  master.sendToWorker(datagramOf({typeThreeJob(oneStoneKey(1), 3600)}));
  master.longestSilence();
  for (int k = 2; k <= 22; k++) {
    master.listenFor(0.2);
    master.sendToWorker(datagramOf({{0, 0}, typeThreeJob(oneStoneKey(k), 3600)}));
  }
  master.listenFor(0.2);
  const double silence = master.longestSilence();
  EXPECT_LT(silence, 3) << "the master would have dropped the worker\n" << readWholeFile(log);
  EXPECT_GT(master.nbRequests, 2);

  master.sendToWorker(datagramOf({{0, 0}, typeThreeJob(oneStoneKey(60), 3600)}));
  Bytes result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < deadline) {
    result = master.nextResult(1);
    if (!result.empty() && keyOfResult(result) == oneStoneKey(60))
      break;
    result.clear();
  }
  EXPECT_FALSE(result.empty()) << "the last job was not answered\n" << readWholeFile(log);
  master.sendToWorker(datagramOf({{0, 0}}));
}

// A registered peer reports 2^30 - 1 visits at A9, far more than a worker searches in a second:
// the master refuses the result (counted in its warning) and plays its own move.
TEST(Cluster, AResultWithMoreVisitsThanAWorkerSearchesIsRefused)
{
  const TestDirectory scratch("cluster_oversized_result");
  const std::string& dir = scratch.path;
  const int port = freeUdpPort();
  GtpProcess engine(masterCommand(port), dir + "/master.err", dir);
  ASSERT_TRUE(engine.started());
  ASSERT_TRUE(gtpSuccess(engine.send("name")));
  HandWorker liar(port, (1u << 30) - 1, 12); // Location 12: A9
  ASSERT_TRUE(searchUntilLogSays(engine, dir + "/master.err", "We have 1 machines"));
  ASSERT_TRUE(gtpSuccess(engine.send("clear_board")));
  ASSERT_TRUE(gtpSuccess(engine.send("play b E5")));
  const int movesBefore = int(addedSimulations(readWholeFile(dir + "/master.err")).size());
  const int jobsBefore = liar.jobsSeen();
  const std::string reply = engine.send("genmove w", 120);
  EXPECT_TRUE(gtpSuccess(engine.send("quit")));
  EXPECT_EQ(engine.finish(), 0);
  EXPECT_GT(liar.jobsSeen(), jobsBefore);
  EXPECT_NE(reply, "= A9");
  EXPECT_TRUE(gtpSuccess(reply) && reply != "= resign" && reply != "= PASS") << reply;
  const std::string log = readWholeFile(dir + "/master.err");
  const std::vector<std::vector<long>> added = addedSimulations(log);
  ASSERT_EQ(int(added.size()), movesBefore + 1) << log;
  ASSERT_EQ(added.back().size(), 1u) << log;
  EXPECT_EQ(added.back()[0], 0) << log;
  EXPECT_NE(log.find("more visits than a worker searches"), std::string::npos) << log;
}

namespace {

// Connection requests from sockets closed at once fill the master's 1,000 places while it plays
// moves of one position; a real worker started then asks in vain until the dead registrations
// expire (three silence bounds of 1 second without a word), then joins, and is kept through the
// moves that follow (its reports, or its requests while idle, are words).
void deadRegistrationsExpire(const std::string& name, const std::vector<std::string>& command)
{
  const TestDirectory scratch(name);
  const std::string& dir = scratch.path;
  const int port = std::stoi(command[std::find(command.begin(), command.end(), "--serverPort") - command.begin() + 1]);
  GtpProcess engine(command, dir + "/master.err", dir);
  ASSERT_TRUE(engine.started());
  ASSERT_TRUE(gtpSuccess(engine.send("name")));
  auto move = [&]() {
    return gtpSuccess(engine.send("clear_board")) && gtpSuccess(engine.send("play b E5")) &&
           gtpSuccess(engine.send("genmove w", 120));
  };

  // The master reads while it searches: the requests leave in small bursts until it has them all.
  // The first ones expire after 3 seconds: the bursts bring a thousand well within that time, also
  // when this thread's sleeps last longer than asked on a busy processor.
  std::atomic<bool> stop{false};
  std::thread registrations([&]() {
    for (int i = 0; i < 20000 && !stop; i++) {
      { FakePeer gone(2 + i % 200); gone.send(connectionRequest(), loopback(port)); }
      if (i % 50 == 49)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  const bool full = searchUntilLogSays(engine, dir + "/master.err", "Now 1000 machines");
  stop = true;
  registrations.join();
  ASSERT_TRUE(full) << "the places filled";

  ZelkWorker worker(port, dir + "/worker.log", dir, {"--masterSilence", "1"});
  ASSERT_TRUE(worker.started());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  while (countInFile(dir + "/worker.log", "client connected to server") == 0 &&
         std::chrono::steady_clock::now() < deadline)
    ASSERT_TRUE(move());
  const bool joined = countInFile(dir + "/worker.log", "client connected to server") > 0;
  // Moves over more than twice the expiry: the worker stays.
  const auto joinedAt = std::chrono::steady_clock::now();
  while (joined && std::chrono::steady_clock::now() - joinedAt < std::chrono::seconds(8))
    ASSERT_TRUE(move());
  EXPECT_TRUE(gtpSuccess(engine.send("quit")));
  EXPECT_EQ(engine.finish(), 0);
  const std::string log = readWholeFile(dir + "/master.err");
  EXPECT_TRUE(joined) << readWholeFile(dir + "/worker.log");
  EXPECT_NE(log.find("sent nothing for 3 seconds"), std::string::npos);
  EXPECT_LT(countInFile(dir + "/master.err", "sent nothing for"), 200) << "bounded lines";
  EXPECT_EQ(log.find("worker 127.0.0.1:"), std::string::npos) << "the live worker was dropped\n" << log;
}

// The options of a master on port with a silence bound of 1 second (registrations expire after 3).
std::vector<std::string> withSilenceOfOneSecond(std::vector<std::string> command)
{
  command.insert(command.end(), {"--masterSilence", "1"});
  return command;
}

} // namespace

TEST(Cluster, DeadRegistrationsExpireUnderATypeOneMaster)
{
  deadRegistrationsExpire("cluster_expire_type1",
                          withSilenceOfOneSecond(synchronousMasterCommand(1, freeUdpPort(), {"--time", "1"})));
}

TEST(Cluster, DeadRegistrationsExpireUnderATypeTwoMaster)
{
  deadRegistrationsExpire("cluster_expire_type2",
                          withSilenceOfOneSecond(synchronousMasterCommand(2, freeUdpPort(), {"--time", "1"})));
}

// Moves of 0.3 seconds: no move is long enough for every worker to report in it.
TEST(Cluster, DeadRegistrationsExpireUnderATypeThreeMasterPlayingFast)
{
  std::vector<std::string> command = masterCommand(freeUdpPort());
  command[std::find(command.begin(), command.end(), "--time") - command.begin() + 1] = "0.3";
  deadRegistrationsExpire("cluster_expire_type3", withSilenceOfOneSecond(command));
}

namespace {

// The master's own simulations per CPU second in the last line of its log that says so; 0 without.
double lastGamesPerSecond(const std::string& log)
{
  const std::size_t at = log.rfind(" games/sec)");
  if (at == std::string::npos)
    return 0;
  std::size_t from = log.rfind('(', at);
  return from == std::string::npos ? 0 : std::atof(log.c_str() + from + 1);
}

} // namespace

// A one-thread master that is stopped for 2 seconds during each move searches its CPU second
// over 3 wall seconds or more. A worker of eight threads each as fast as the master's reports,
// at every moment, what it searched for the job so far: its results are never refused and its
// visits are added. (A result of 2^30 visits still is refused: the test above.)
TEST(Cluster, AnEightThreadWorkerBesideAStarvedMasterIsNeverRefused)
{
  const TestDirectory scratch("cluster_starved_master");
  const std::string& dir = scratch.path;
  const int port = freeUdpPort();
  GtpProcess engine(masterCommand(port), dir + "/master.err", dir);
  ASSERT_TRUE(engine.started());
  ASSERT_TRUE(gtpSuccess(engine.send("name")));
  std::atomic<double> rate{0}; // the master's simulations per CPU second, from its last move
  // Its visits spread over the 121 points (the root's children get theirs).
  HandWorker worker(port, 0, -1, [&rate](double seconds) {
    return static_cast<std::uint32_t>(8 * rate.load() * seconds / 121);
  });
  ASSERT_TRUE(searchUntilLogSays(engine, dir + "/master.err", "We have 1 machines"));

  const char* stones[] = {"E5", "D4", "F6", "D6", "F4"};
  for (const char* stone : stones) {
    rate = lastGamesPerSecond(readWholeFile(dir + "/master.err"));
    ASSERT_GT(rate.load(), 0);
    ASSERT_TRUE(gtpSuccess(engine.send("clear_board")));
    ASSERT_TRUE(gtpSuccess(engine.send("play b " + std::string(stone))));
    const int jobs = worker.jobsSeen();
    std::thread starve([&]() {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
      while (worker.jobsSeen() == jobs && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      kill(engine.processId(), SIGSTOP);
      std::this_thread::sleep_for(std::chrono::seconds(2));
      kill(engine.processId(), SIGCONT);
    });
    const int movesBefore = int(addedSimulations(readWholeFile(dir + "/master.err")).size());
    const std::string reply = engine.send("genmove w", 180);
    starve.join();
    ASSERT_TRUE(gtpSuccess(reply)) << stone;
    const std::vector<std::vector<long>> added = addedSimulations(readWholeFile(dir + "/master.err"));
    ASSERT_EQ(int(added.size()), movesBefore + 1) << stone;
    ASSERT_EQ(added.back().size(), 1u);
    EXPECT_GT(added.back()[0], 0) << stone;
  }
  EXPECT_TRUE(gtpSuccess(engine.send("quit")));
  EXPECT_EQ(engine.finish(), 0);
  const std::string log = readWholeFile(dir + "/master.err");
  EXPECT_EQ(log.find("more visits than a worker searches"), std::string::npos) << log;
}

namespace {

// The options of a fast 9x9 opening-generation process on 127.0.0.1:port.
std::vector<std::string> bookProcess(int port, const std::vector<std::string>& more)
{
  std::vector<std::string> args = {"--mode", "test", "--9", "--test", "generateOpening3", "--serverPort",
                                   std::to_string(port), "--nbThreads", "1", "--nbTotalSimulations", "60",
                                   "--time", "0.1", "--display", "0"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

} // namespace

// A book-generation client whose server is killed and started again on the same port registers
// with the new server.
TEST(Cluster, ABookClientJoinsARestartedServer)
{
  const TestDirectory scratch("cluster_book_restart");
  const std::string& dir = scratch.path;
  const int port = freeUdpPort();
  for (const char* sub : {"/first", "/second", "/client"})
    std::filesystem::create_directories(dir + sub);
  auto server = std::make_unique<BackgroundRun>(ZELK_BINARY, bookProcess(port, {}), dir + "/first.log", dir + "/first");
  ASSERT_TRUE(server->started());
  ASSERT_TRUE(waitUntil([&]() { return countInFile(dir + "/first.log", "Waiting for request") > 0; }, 60));
  BackgroundRun client(ZELK_BINARY, bookProcess(port, {"--isServer", "0", "--serverHostName", "127.0.0.1"}),
                       dir + "/client.log", dir + "/client");
  ASSERT_TRUE(client.started());
  ASSERT_TRUE(waitUntil([&]() { return countInFile(dir + "/first.log", "new machine arrives") > 0; }, 120))
      << readWholeFile(dir + "/client.log");
  server.reset();
  server = std::make_unique<BackgroundRun>(ZELK_BINARY, bookProcess(port, {}), dir + "/second.log", dir + "/second");
  ASSERT_TRUE(server->started());
  EXPECT_TRUE(waitUntil([&]() { return countInFile(dir + "/second.log", "new machine arrives") > 0; }, 120))
      << readWholeFile(dir + "/client.log").substr(0, 3000);
  EXPECT_LE(countInFile(dir + "/client.log", "asking to register again"), 3);
}

// The prediction accuracy of the opening generation is printed only once a game had a prediction.
TEST(Cluster, TheBookGenerationPrintsNoAccuracyOfNoPrediction)
{
  const TestDirectory scratch("cluster_book_accuracy");
  const ZelkRun run = runZelk(bookProcess(freeUdpPort(), {}), "", scratch.path, 300,
                              StopWhen{"The score for black is", 2});
  EXPECT_GE(occurrencesOf(run.out, "The score for black is"), 2) << run.out << run.err;
  EXPECT_EQ(run.out.find("Prediction accuracy : 0/0"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("nan"), std::string::npos) << run.out;
}
