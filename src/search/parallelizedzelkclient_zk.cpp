// ZelkClient: handshake, message taking and sending, the job loop and the three kinds of jobs.
#include "search/parallelizedzelkclient_zk.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "board/goban_zk.h"
#include "board/gobanlocation_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/cputimer_zk.h"
#include "foundations/gotools_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"

namespace Zelk {

namespace {

// The connection request's payload.
constexpr char connectionRequestPayload[2] = {static_cast<char>(0xEF), static_cast<char>(0x4F)};

// While it lives, a thread of its own tells the master that the worker is alive: a connection
// request, in a datagram of its own, whenever nothing was sent to the master for interval, however
// long the search on the worker's thread takes.
class AliveSignal
{
public:
  using Clock = std::chrono::steady_clock;
  AliveSignal(int socketId, std::atomic<Clock::time_point>& lastSent, Clock::duration interval)
      : socketId(socketId), lastSent(lastSent), interval(interval)
  {
    ZelkBufferOut request;
    request.addMessage(connectionRequestPayload, 2);
    datagram.assign(request.getBuffer(), request.getBuffer() + request.getSize());
    thread = std::thread([this]() { run(); });
  }
  ~AliveSignal()
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    wake.notify_one();
    thread.join();
  }
  AliveSignal(const AliveSignal&) = delete;
  AliveSignal& operator=(const AliveSignal&) = delete;

private:
  void run()
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
      const Clock::time_point due = lastSent.load() + interval;
      if (Clock::now() < due) {
        wake.wait_until(lock, due);
        continue;
      }
      // A refused send comes back to the worker's next read; its silence checks judge the master.
      send(socketId, datagram.data(), datagram.size(), MSG_DONTWAIT);
      lastSent.store(Clock::now());
    }
  }

  int socketId;                               // the worker's socket, connected to its master
  std::atomic<Clock::time_point>& lastSent;   // the worker's; written by both threads
  Clock::duration interval;                   // the longest silence
  std::vector<unsigned char> datagram;        // one connection request
  std::mutex mutex;                           // guards stopping
  std::condition_variable wake;               // wakes the thread to stop
  bool stopping = false;
  std::thread thread;
};

} // namespace

ZelkClient::ZelkClient(const std::string& hostIn, int portIn, double thresholdIn, int randomModeIn,
                       int nbMovesByJobIn, InnerMCGoPlayer* playerIn)
    : lastMessageSize(0), threshold(thresholdIn), randomMode(randomModeIn), host(hostIn), port(portIn), socketId(-1),
      receiveBuffer(maxDatagramSize + 1, 0), identifier(-1), nbSimulationsByNodeServer(1), player(playerIn),
      typeOfComputation(-1), nbMovesByJob(nbMovesByJobIn), nbSentMessages(0), masterSilence(masterSilenceDefault),
      lastHeard(std::chrono::steady_clock::now()), lastSent(lastHeard), masterLost(false)
{
  std::memset(&serverAddress, 0, sizeof serverAddress);
  if (player)
    player->setKeepTreeIfPossible(1);
}

ZelkClient::~ZelkClient()
{
  if (socketId >= 0)
    close(socketId);
}

// ===== Connection =============================================================================

bool ZelkClient::takeDescription(const unsigned char* payload)
{
  const int newIdentifier = readShortFromMessage(payload);
  const int newType = readShortFromMessage(payload + 2);
  const int newBufferSize = readShortFromMessage(payload + 4);
  const int newPlayouts = readShortFromMessage(payload + 6);
  const char* why = nullptr;
  if (newIdentifier < 0 || newIdentifier >= maxRegisteredMachines)
    why = "machine description refused: identifier outside 0..999";
  else if (newBufferSize < 0 || newBufferSize > maxBufferSizeForEachMachine)
    why = "machine description refused: bufferSizeForEachMachine outside 0..999";
  else if (newType < 1 || newType > 3)
    why = "machine description refused: typeOfComputation outside 1..3";
  else if (!playoutCountFitsOneAnswer(newPlayouts, GobanLocation::height, GobanLocation::width))
    why = "machine description refused: nbSimulationsByNodeServer below 1 or its answer too long";
  if (why) {
    refusals.refuse(why, &serverAddress);
    return false;
  }
  identifier = newIdentifier;
  typeOfComputation = newType;
  bufferSizeForEachMachine = newBufferSize;
  nbSimulationsByNodeServer = newPlayouts;
  return true;
}

bool ZelkClient::connectToServer(bool quiet)
{
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    GoTools::print("problem interpreting host: %s\n", host.c_str());
    return false;
  }
  std::memcpy(&serverAddress, found->ai_addr, sizeof serverAddress);
  freeaddrinfo(found);
  serverAddress.sin_port = htons(static_cast<std::uint16_t>(port));

  if (socketId >= 0)
    close(socketId);
  // A connected socket only receives the master's datagrams.
  socketId = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socketId < 0 ||
      connect(socketId, reinterpret_cast<const sockaddr*>(&serverAddress), sizeof serverAddress) != 0) {
    GoTools::print("cannot create socket\n");
    if (socketId >= 0)
      close(socketId);
    socketId = -1;
    return false;
  }
  in.clear();
  out.clear();
  refusedByServer = false;
  nbSilentExchanges = 0;

  bool toldNoAnswer = false;
  for (;;) {
    GoTools::print("client send connection message\n");
    sendConnectionRequest();
    // The whole interval is waited whatever the socket reports: a refused request (nothing
    // listening) is an error at once, not an answer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(handshakeWaitMs);
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0)
        break;
      if (!readMessage(static_cast<int>(left), false) || lastMessageSize != machineDescriptionSize)
        continue;
      if (takeDescription(receiveBuffer.data())) {
        GoTools::print("client connected to server (identifier: %i) (typeOfComputation %i) "
                       "(bufferSizeForEachMachine %i)\n",
                       identifier, typeOfComputation, bufferSizeForEachMachine);
        return true;
      }
    }
    if (!toldNoAnswer && !quiet) {
      std::fprintf(stderr, "Warning: no server answers at %s; asking again every %i seconds\n",
                   addressText(serverAddress).c_str(), handshakeWaitMs / 1000);
      std::fflush(stderr);
      toldNoAnswer = true;
    }
  }
}

void ZelkClient::sendConnectionRequest() { sendMsg(connectionRequestPayload, 2, true); }

bool ZelkClient::isSameRegistration(const unsigned char* payload)
{
  const int before = identifier;
  if (!takeDescription(payload) || identifier == before)
    return true;
  GoTools::print("client connected to server (identifier: %i) (typeOfComputation %i) "
                 "(bufferSizeForEachMachine %i)\n",
                 identifier, typeOfComputation, bufferSizeForEachMachine);
  return false;
}

bool ZelkClient::isServerGone()
{
  const bool heard = nbHeard != nbHeardAtCheck;
  nbHeardAtCheck = nbHeard;
  nbSilentExchanges = heard ? 0 : nbSilentExchanges + 1;
  const bool gone = refusedByServer || nbSilentExchanges >= maxSilentExchanges;
  if (gone) {
    refusedByServer = false;
    nbSilentExchanges = 0;
  }
  return gone;
}

bool ZelkClient::masterIsSilent() const
{
  return std::chrono::steady_clock::now() - lastHeard > std::chrono::duration<double>(masterSilence);
}

std::chrono::steady_clock::duration ZelkClient::aliveInterval() const
{
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(masterSilence / 2));
}

// ===== Messages ===============================================================================

bool ZelkClient::listenAndGetMessage(int ms) { return readMessage(ms, true); }

bool ZelkClient::readMessage(int ms, bool report)
{
  constexpr int maxRefusalsPerRead = 1000; // datagrams one read passes over
  constexpr int maxErrorsPerRead = 100;    // failed reads before the rest of the wait is slept
  lastMessageSize = 0;
  if (socketId < 0)
    return false;
  if (in.hasPendingMessage()) {
    lastMessageSize = in.takeMessage(receiveBuffer.data());
    return true;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(ms, 0));
  auto msLeft = [&]() {
    return static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count()));
  };
  int refused = 0, errors = 0;
  while (refused < maxRefusalsPerRead) {
    const int wait = msLeft();
    const int size = receiveDatagram(socketId, wait, receiveBuffer.data(), nullptr);
    if (size == 0) {
      if (msLeft() <= 0)
        return false;
      continue;
    }
    if (size == -1) {
      if (errno == ECONNREFUSED)
        refusedByServer = true;
      // A refused send to a master that is gone comes back here; the datagrams behind it are
      // still read.
      if (report)
        refusals.refuse("didn't get response from server?", &serverAddress);
      if (++errors >= maxErrorsPerRead) {
        std::this_thread::sleep_for(std::chrono::milliseconds(msLeft()));
        return false;
      }
      continue;
    }
    refused++;
    if (size == -2) {
      refusals.refuse("empty or oversized datagram", &serverAddress);
      continue;
    }
    if (const char* why = in.acceptDatagram(receiveBuffer.data(), size)) {
      refusals.refuse(why, &serverAddress);
      continue;
    }
    lastHeard = std::chrono::steady_clock::now();
    nbHeard++;
    lastMessageSize = in.takeMessage(receiveBuffer.data());
    return true;
  }
  return false;
}

bool ZelkClient::sendMsg(const char* payload, int size, bool force)
{
  if (socketId < 0)
    return false;
  if (!out.hasRoomFor(size) && out.getNbMessages() > 0)
    flush();
  if (!out.addMessage(payload, size))
    return false;
  if (!isTimeToSend(out.getNbMessages(), force))
    return false;
  return flush();
}

bool ZelkClient::flush()
{
  lastSent.store(std::chrono::steady_clock::now());
  const ssize_t sent = send(socketId, out.getBuffer(), out.getSize(), MSG_DONTWAIT);
  const bool ok = sent == out.getSize();
  if (!ok) {
    if (errno == ECONNREFUSED)
      refusedByServer = true;
    refusals.refuse("cannot send data", &serverAddress);
  }
  out.clear();
  return ok;
}

// ===== Job loop ===============================================================================

bool ZelkClient::start()
{
  if (!connectToServer())
    return false;
  CPUTimer waiting, working;
  working.pause();
  double waitingTotal = 0, workingTotal = 0;
  int nbWaits = 0, nbMessages = 0;
  auto nextRequest = std::chrono::steady_clock::now();
  for (;;) {
    bool taken = false;
    if (!nextJob.empty()) {
      taken = true; // a job found while draining the socket
    } else if (masterLost) {
      // Idle in poll; a connection request every 3 seconds until a master answers.
      const auto now = std::chrono::steady_clock::now();
      if (now >= nextRequest) {
        sendConnectionRequest();
        nextRequest = now + std::chrono::milliseconds(handshakeWaitMs);
      }
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextRequest - now).count();
      taken = readMessage(static_cast<int>(std::max<long long>(wait, 0)), false);
    } else {
      // An idle worker speaks at least once per half silence bound, so that its master keeps its
      // registration: a master that dropped it registers it again, one that knows it repeats its
      // description.
      const auto now = std::chrono::steady_clock::now();
      auto due = lastSent.load() + aliveInterval();
      if (now >= due) {
        sendConnectionRequest();
        due = now + aliveInterval();
      }
      const auto untilDue = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1;
      taken = listenAndGetMessage(static_cast<int>(std::clamp<long long>(untilDue, 1, idleWaitMs)));
    }
    if (!taken) {
      nbWaits++;
      if (waiting.getTime() > 1) {
        waitingTotal += waiting.getTime();
        waiting = CPUTimer();
        GoTools::print("client waits %f/%f %i/%i\n", waitingTotal, workingTotal, nbWaits, nbMessages);
      }
      continue;
    }
    if (nextJob.empty()) {
      if (lastMessageSize == machineDescriptionSize) {
        // An answer to a connection request: the master is there (a new one gave a new identifier).
        const bool wasLost = masterLost;
        if (isSameRegistration(receiveBuffer.data()) && wasLost)
          GoTools::print("client connected to server (identifier: %i) (typeOfComputation %i) "
                         "(bufferSizeForEachMachine %i)\n",
                         identifier, typeOfComputation, bufferSizeForEachMachine);
        masterLost = false;
        continue;
      }
      masterLost = false;
      if (typeOfComputation == 2 || typeOfComputation == 3) {
        // Only the newest job that no later message ends is searched: stale jobs queued while the
        // worker was away cost nothing.
        takeForNextJob();
        drainForNextJob();
        if (nextJob.empty())
          continue;
      }
    }
    std::vector<unsigned char> job;
    job.swap(nextJob);
    const char* payload = job.empty() ? getLastMessage() : reinterpret_cast<const char*>(job.data());
    const int size = job.empty() ? lastMessageSize : static_cast<int>(job.size());
    waiting.pause();
    working.resume();
    nbMessages++;
    if (!treatMessage(payload, size))
      refusals.refuse("job refused: not a job of this worker's kind, or out of bounds", &serverAddress);
    if (working.getTime() > 1) {
      workingTotal += working.getTime();
      working = CPUTimer();
    }
    working.pause();
    waiting.resume();
  }
}

bool ZelkClient::isSearchJob(const unsigned char* payload, int size) const
{
  std::vector<std::uint32_t> key;
  int keyBytes = 0;
  if (size < 2 || readShortFromMessage(payload) != 1 || !decodeGobanKey(payload + 2, size - 2, key, &keyBytes))
    return false;
  if (typeOfComputation == 2)
    return size == 2 + keyBytes;
  return size == 2 + keyBytes + 4 && readIntFromMessage(payload + 2 + keyBytes) <= std::uint32_t(maxJobSeconds);
}

bool ZelkClient::takeForNextJob()
{
  const unsigned char* payload = receiveBuffer.data();
  const int size = lastMessageSize;
  if (size == machineDescriptionSize) {
    if (isSameRegistration(payload))
      return false;
    nextJob.clear(); // a new master: the old one's jobs are void
    return true;
  }
  if (size == 2 && readShortFromMessage(payload) == 0) {
    nextJob.clear();
    return true;
  }
  if (!isSearchJob(payload, size)) {
    refusals.refuse("job refused: not a job of this worker's kind, or out of bounds", &serverAddress);
    return false;
  }
  nextJob.assign(payload, payload + size);
  return true;
}

bool ZelkClient::drainForNextJob()
{
  bool ended = false;
  for (int n = 0; n < maxDrainedMessages && readMessage(0, true); n++)
    ended = takeForNextJob() || ended;
  return ended;
}

bool ZelkClient::treatMessage(const char* payload, int size)
{
  switch (typeOfComputation) {
  case 1:
    return treatMessageType1(payload, size);
  case 2:
    return treatMessageType2(payload, size);
  case 3:
    return treatMessageType3(payload, size);
  default:
    return false;
  }
}

// ===== Type 1: playouts of the next useful moves ==============================================

int ZelkClient::playoutBit(const Goban& goban, int move)
{
  Goban copy(goban);
  copy.playMoveOnGoban(move);
  const int limit = 2 * goban.heightOfGoban * goban.widthOfGoban;
  int passes = 0;
  for (int played = 0; played < limit; played++) {
    passes = copy.playOneRandomMove(randomMode, thresholdSelfAtari) == 0 ? passes + 1 : 0;
    if (passes == 2)
      return copy.score() > threshold ? 1 : 0;
  }
  return 0;
}

bool ZelkClient::treatMessageType1(const char* payloadIn, int size)
{
  const unsigned char* payload = reinterpret_cast<const unsigned char*>(payloadIn);
  std::vector<std::uint32_t> key;
  if (size < 2 || !decodeGobanKey(payload + 2, size - 2, key, nullptr))
    return false;
  const int skip = readShortFromMessage(payload);
  const Goban goban(key);
  const int toTreat = std::max(skip - 15, 0) / 2 + std::max(nbMovesByJob, 0);

  std::vector<unsigned char> answer(maxPayloadSize, 0);
  const int keyBytes = encodeGobanKey(key, answer.data());
  const int bitsStart = keyBytes + 2;
  int number = 0, treated = 0, bit = 0;
  for (int row = 0; row < goban.heightOfGoban && treated < toTreat; row++)
    for (int column = 0; column < goban.widthOfGoban && treated < toTreat; column++) {
      const Location move = goban.indexOnArray(row, column);
      if (!goban.isNotUseless(move) || ++number <= skip)
        continue;
      treated++;
      for (int k = 0; k < nbSimulationsByNodeServer; k++, bit++)
        if (playoutBit(goban, move))
          answer[bitsStart + bit / 8] |= static_cast<unsigned char>(1u << (bit % 8));
    }
  writeShortToMessage(treated, answer.data() + keyBytes);
  sendMsg(reinterpret_cast<const char*>(answer.data()), bitsStart + bit / 8 + 1, false);
  if (++nbSentMessages % 500 == 0)
    GoTools::print("sentMessages %i\n", nbSentMessages);
  return true;
}

// ===== Types 2 and 3: searches of the player ==================================================

template <class Report>
void ZelkClient::searchUntilMessage(const Goban& goban, double seconds, Report report)
{
  using Clock = std::chrono::steady_clock;
  const double chunk = std::min(seconds, maxChunkSeconds);
  const auto pace = std::chrono::duration<double>(chunk / std::max(1, SearchSettings::nbThreads));
  // Chunks may end after the job did and report nothing, or take long on a busy processor: the
  // master hears from this worker all the same.
  const AliveSignal alive(socketId, lastSent, aliveInterval());
  bool probing = false;
  Clock::time_point probeSent;
  for (;;) {
    const Clock::time_point started = Clock::now();
    // The job's position is searched whatever the book or the first-move rule would answer.
    const std::vector<int> added = player->searchForMaster(goban, chunk);
    // What came during the search is read first: a job that ended meanwhile (a worker stopped and
    // resumed) reports nothing.
    if (drainForNextJob())
      return;
    if (!added.empty())
      report(added);
    // A search that ended early waits out its pace for a message: reports stay paced and a stop
    // is seen at once. Every waiting datagram is read; a description only says the master is there.
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(started + pace - Clock::now()).count();
      if (!listenAndGetMessage(static_cast<int>(std::max<long long>(left, 0))))
        break;
      if (takeForNextJob()) {
        drainForNextJob();
        return;
      }
    }
    if (!masterIsSilent()) {
      probing = false;
      continue;
    }
    // Silent since the last word read: a probe answered then (whenever it was read) proves the
    // master alive, and the silence since is asked about anew.
    if (probing && lastHeard >= probeSent)
      probing = false;
    if (!probing) {
      sendConnectionRequest();
      probing = true;
      probeSent = Clock::now();
    } else if (Clock::now() - probeSent > std::chrono::milliseconds(handshakeWaitMs)) {
      masterLost = true;
      std::fprintf(stderr,
                   "Warning: master %s silent for %g seconds: job ended; asking to register again every %i "
                   "seconds\n",
                   addressText(serverAddress).c_str(), masterSilence, handshakeWaitMs / 1000);
      std::fflush(stderr);
      return;
    }
  }
}

int ZelkClient::readSearchJob(const unsigned char* payload, int size, std::vector<std::uint32_t>& key,
                              int& keyBytes) const
{
  ZK_ASSERT(player);
  if (size < 2)
    return -1;
  const int value = readShortFromMessage(payload);
  if (value == 0)
    return 0;
  if (value != 1 || !decodeGobanKey(payload + 2, size - 2, key, &keyBytes))
    return -1;
  return 1;
}

bool ZelkClient::treatMessageType2(const char* payloadIn, int size)
{
  std::vector<std::uint32_t> key;
  int keyBytes = 0;
  const int kind = readSearchJob(reinterpret_cast<const unsigned char*>(payloadIn), size, key, keyBytes);
  if (kind <= 0 || (kind == 1 && size != 2 + keyBytes))
    return kind == 0;
  const Goban goban(key);
  goban.textModeShowGoban();
  GoTools::setDontDisplay(true);

  std::vector<unsigned char> answer(keyBytes + 8);
  encodeGobanKey(key, answer.data());
  searchUntilMessage(goban, 0.5, [&](const std::vector<int>&) {
    double sum = 0;
    int n = 0;
    if (!player->getValueAndNbSimulations(key, sum, n) || n <= 0)
      return false;
    const double mean = std::clamp(sum / n, 0.0, 1.0);
    const std::uint32_t scaled = static_cast<std::uint32_t>(mean * 1073741824.0);
    GoTools::print("try %f in %i (%f/%i)\n", mean, static_cast<int>(scaled), mean, n);
    writeIntToMessage(static_cast<std::uint32_t>(n), answer.data() + keyBytes);
    writeIntToMessage(scaled, answer.data() + keyBytes + 4);
    sendMsg(reinterpret_cast<const char*>(answer.data()), static_cast<int>(answer.size()), false);
    if (++nbSentMessages % 100 == 0)
      GoTools::print("sentMessages %i\n", nbSentMessages);
    return true;
  });
  return true;
}

bool ZelkClient::treatMessageType3(const char* payloadIn, int size)
{
  const unsigned char* payload = reinterpret_cast<const unsigned char*>(payloadIn);
  std::vector<std::uint32_t> key;
  int keyBytes = 0;
  const int kind = readSearchJob(payload, size, key, keyBytes);
  if (kind <= 0 || size != 2 + keyBytes + 4)
    return kind == 0;
  // No master sends more than maxJobSeconds: a larger time is not a job.
  const std::uint32_t time = readIntFromMessage(payload + 2 + keyBytes);
  if (time > static_cast<std::uint32_t>(maxJobSeconds))
    return false;
  const int seconds = static_cast<int>(time);
  GoTools::print("gobanKey received:\n");
  GoTools::printVector(key);
  GoTools::print("time : %i\n", seconds);
  const Goban goban(key);
  goban.textModeShowGoban();
  GoTools::setDontDisplay(true);

  const int cells = (goban.heightOfGoban + 2) * (goban.widthOfGoban + 2);
  std::vector<unsigned char> answer(keyBytes + 4 + 4 * cells);
  encodeGobanKey(key, answer.data());
  writeIntToMessage(static_cast<std::uint32_t>(identifier), answer.data() + keyBytes);
  // What this job searched, chunk after chunk, whatever the kept tree held before it.
  std::vector<long long> counts(cells, 0);
  searchUntilMessage(goban, seconds * 0.1 + 0.2, [&](const std::vector<int>& added) {
    if (static_cast<int>(added.size()) != cells)
      return false;
    for (int k = 0; k < cells; k++) {
      counts[k] = std::min<long long>(counts[k] + added[k], INT32_MAX);
      writeIntToMessage(static_cast<std::uint32_t>(counts[k]), answer.data() + keyBytes + 4 + 4 * k);
    }
    sendMsg(reinterpret_cast<const char*>(answer.data()), static_cast<int>(answer.size()), false);
    if (++nbSentMessages % 10 == 0)
      GoTools::print("sentMessages %i\n", nbSentMessages);
    return true;
  });
  return true;
}

} // namespace Zelk
