// The master's reading of its socket while it searches: ZelkServerListener is a thread that takes
// the server's messages as they arrive (blocked in poll between datagrams) and hands each to a
// handler; ZelkRootCollection keeps, per worker, the root counts of its last valid type-3 result
// of one move. Owned by the tree-search player; between the listener's start and its stop the
// server and the handler's data are the listener thread's alone.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace Zelk {

class ZelkServer;

class ZelkServerListener
{
public:
  // Starts the thread: each message the server takes (ZelkServer::listenAndGetMessage, which also
  // answers connection requests and refuses malformed input) goes to handler. A server whose
  // socket is closed starts no thread.
  ZelkServerListener(ZelkServer& server, std::function<void(ZelkServer&)> handler);
  // stop().
  ~ZelkServerListener();
  ZelkServerListener(const ZelkServerListener&) = delete;
  ZelkServerListener& operator=(const ZelkServerListener&) = delete;

  // Wakes the thread and joins it; the server and the handler's data are the caller's again.
  // Idempotent.
  void stop();

  static constexpr int maxMessagesPerWake = 4096; // messages taken before the thread polls again

private:
  void run();

  ZelkServer& server;                          // not owned
  std::function<void(ZelkServer&)> handler;    // called on the listener thread
  std::atomic<bool> stopping{false};           // set by stop()
  int wakeFd = -1;                             // eventfd that wakes the thread's poll
  std::thread thread;                          // the listener; not joinable when not started
};

// The type-3 results of one move: per registered worker, the root visit counts (by Location) of
// its last valid result for the move's position. One thread at a time.
class ZelkRootCollection
{
public:
  // key: the move's position; cells: (H+2)(W+2) of its board.
  ZelkRootCollection(const std::vector<std::uint32_t>& key, int cells);

  // Takes the server's last message when it is a type-3 result of the position: it counts when it
  // has the expected size and comes from the worker that holds the job of the key extended by its
  // identifier. The first refusal of each kind prints "The size of the message is %i, expected %i"
  // or "wrong identifier %i". Anything else is passed over.
  void take(ZelkServer& server);
  // Counts of worker w (all 0 when it sent no valid result), w below the registered workers.
  std::vector<int> countsOf(int worker) const;
  // Visits of worker w's last valid result in all, and the seconds from the collection's start
  // (the jobs' sending) to its arrival; 0 and 0 without one.
  long long visitsOf(int worker) const;
  double arrivalOf(int worker) const;
  // Wall seconds since the collection's start, and the process's CPU seconds since then.
  double secondsSinceStart() const;
  double cpuSecondsSinceStart() const;
  // Valid results taken, and refused ones.
  int getNbTaken() const { return nbTaken; }
  int getNbRefused() const { return nbRefused; }

  static constexpr int maxAddedVisits = 1 << 30; // a count above this is read as this

private:
  std::vector<std::uint32_t> key;          // the move's position
  int cells;                               // counts of one result
  std::vector<std::vector<int>> counts;    // per worker; grows as workers send
  std::vector<double> arrivals;            // per worker: seconds from start to its last valid result
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(); // jobs sent
  std::int64_t cpuStart;                   // process CPU clock then, microseconds
  int nbTaken = 0;                         // valid results
  int nbRefused = 0;                       // refused results of the position
};

// The type-3 job of worker i: the position's key and one word holding i.
std::vector<std::uint32_t> rootJobKey(const std::vector<std::uint32_t>& key, int machine);

} // namespace Zelk
