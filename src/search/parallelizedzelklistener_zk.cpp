// The master's receiving thread and the collection of one move's type-3 results.
#include "search/parallelizedzelklistener_zk.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "foundations/cputimer_zk.h"
#include "foundations/gotools_zk.h"
#include "search/parallelizedzelk_zk.h"
#include "search/parallelizedzelkserver_zk.h"

namespace Zelk {

// ===== Receiving thread =======================================================================

ZelkServerListener::ZelkServerListener(ZelkServer& serverIn, std::function<void(ZelkServer&)> handlerIn)
    : server(serverIn), handler(std::move(handlerIn))
{
  // A server whose socket is closed leaves wakeFd at -1 and starts no thread. stop() then only
  // sets the flag and finds nothing to join.
  if (!server.isSocketOpen())
    return;
  // The eventfd is run()'s second poll descriptor. run() waits with no timeout, so stop() writes
  // to it to make poll return even when no datagram comes.
  wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd < 0) {
    GoTools::print("Warning: cluster: no receiving thread (eventfd failed); results are read after the search\n");
    return;
  }
  // The thread starts last, once wakeFd holds its final value, since run() polls it from its first
  // turn.
  thread = std::thread([this]() { run(); });
}

ZelkServerListener::~ZelkServerListener()
{
  stop();
  if (wakeFd >= 0)
    close(wakeFd);
}

void ZelkServerListener::stop()
{
  // Set before the wake so that run(), once poll returns, sees it in both its outer and inner loop
  // tests.
  stopping.store(true, std::memory_order_release);
  if (wakeFd >= 0) {
    const std::uint64_t one = 1;
    if (write(wakeFd, &one, sizeof one) < 0) {
      // The counter is far from full: a failed write still leaves the thread to its next wake.
    }
  }
  // Not joinable when no thread was started or when stop() already ran, which makes a second call
  // do nothing.
  if (thread.joinable())
    thread.join();
}

void ZelkServerListener::run()
{
  while (!stopping.load(std::memory_order_acquire)) {
    // Rebuilt on every turn so that revents start cleared. The timeout of -1 blocks until a
    // datagram arrives or the wake.
    pollfd fds[2] = {{server.getSocket(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0)
      continue; // EINTR
    // An event on the eventfd ends the thread even when datagrams are waiting; they stay in the
    // socket for the caller.
    if (fds[1].revents != 0)
      break;
    // Every waiting datagram is taken (refused ones included), a bounded number per wake.
    for (int taken = 0; taken < maxMessagesPerWake && !stopping.load(std::memory_order_acquire); taken++) {
      if (!server.listenAndGetMessage())
        break;
      handler(server);
    }
  }
}

// ===== Type-3 results of one move =============================================================

std::vector<std::uint32_t> rootJobKey(const std::vector<std::uint32_t>& key, int machine)
{
  std::vector<std::uint32_t> jobKey = key;
  jobKey.push_back(static_cast<std::uint32_t>(machine));
  return jobKey;
}

ZelkRootCollection::ZelkRootCollection(const std::vector<std::uint32_t>& keyIn, int cellsIn)
    : key(keyIn), cells(cellsIn), cpuStart(CPUTimer::clockTicks())
{
}

void ZelkRootCollection::take(ZelkServer& server)
{
  // Other message types, and results for another position, are passed over without counting as
  // refused.
  if (server.getLastMessageType() != 3 || server.getLastGobanKey() != key)
    return;
  const unsigned char* payload = reinterpret_cast<const unsigned char*>(server.getLastMessage());
  const int size = server.getLastMessageSize();
  // 4 bytes of identifier, then one 32-bit count per cell: a 9x9 board has cells = 11 x 11 = 121,
  // so 4 + 484 = 488 bytes.
  const int expectedSize = 4 + 4 * cells;
  if (size != expectedSize) {
    // One counter serves both kinds of refusal, and the post-increment tests 0, so only the first
    // refusal of either kind prints.
    if (nbRefused++ == 0)
      GoTools::print("The size of the message is %i, expected %i\n", size, expectedSize);
    return;
  }
  const int sender = server.getLastSenderIndex();
  const std::uint32_t identifier = readIntFromMessage(payload);
  // The payload's identifier must equal the sender's index, and that sender must still hold the
  // job keyed by the position plus its index. A result from a worker whose job was removed is
  // refused.
  if (sender < 0 || identifier != static_cast<std::uint32_t>(sender) ||
      !server.lastSenderHoldsJob(rootJobKey(key, sender))) {
    if (nbRefused++ == 0)
      GoTools::print("wrong identifier %i\n", static_cast<int>(identifier));
    return;
  }
  // Both vectors grow to the highest sender seen. Workers in between keep empty counts and an
  // arrival of 0.
  if (static_cast<int>(counts.size()) <= sender) {
    counts.resize(sender + 1);
    arrivals.resize(sender + 1, 0.0);
  }
  // Only a worker's latest valid result is kept: a later one overwrites the earlier, it does not
  // add to it.
  arrivals[sender] = secondsSinceStart();
  std::vector<int>& mine = counts[sender];
  mine.resize(cells);
  for (int k = 0; k < cells; k++)
    mine[k] = static_cast<int>(std::min<std::uint32_t>(readIntFromMessage(payload + 4 + 4 * k), maxAddedVisits));
  nbTaken++;
}

double ZelkRootCollection::secondsSinceStart() const
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// cpuStart holds microseconds, hence the factor 1e-6.
double ZelkRootCollection::cpuSecondsSinceStart() const { return (CPUTimer::clockTicks() - cpuStart) * 1e-6; }

long long ZelkRootCollection::visitsOf(int worker) const
{
  long long visits = 0;
  if (worker >= 0 && worker < static_cast<int>(counts.size()))
    for (int count : counts[worker])
      visits += count;
  return visits;
}

double ZelkRootCollection::arrivalOf(int worker) const
{
  return worker >= 0 && worker < static_cast<int>(arrivals.size()) ? arrivals[worker] : 0.0;
}

std::vector<int> ZelkRootCollection::countsOf(int worker) const
{
  // A worker without a valid result gets cells zeros, so callers can index every cell.
  if (worker < 0 || worker >= static_cast<int>(counts.size()) || counts[worker].empty())
    return std::vector<int>(cells, 0);
  return counts[worker];
}

} // namespace Zelk
