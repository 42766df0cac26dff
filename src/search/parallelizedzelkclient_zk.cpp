// ZelkClient: handshake, message taking and sending, the job loop and the three kinds of jobs.
#include "search/parallelizedzelkclient_zk.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "board/goban_zk.h"
#include "board/gobanlocation_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/cputimer_zk.h"
#include "foundations/gotools_zk.h"
#include "search/innermcgoplayer_zk.h"

namespace Zelk {

ZelkClient::ZelkClient(const std::string& hostIn, int portIn, double thresholdIn, int randomModeIn,
                       int nbMovesByJobIn, InnerMCGoPlayer* playerIn)
    : lastMessageSize(0), threshold(thresholdIn), randomMode(randomModeIn), host(hostIn), port(portIn), socketId(-1),
      receiveBuffer(maxDatagramSize + 1, 0), identifier(-1), nbSimulationsByNodeServer(1), player(playerIn),
      typeOfComputation(-1), nbMovesByJob(nbMovesByJobIn), nbSentMessages(0)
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

bool ZelkClient::connectToServer()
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

  const char request[2] = {static_cast<char>(0xEF), static_cast<char>(0x4F)};
  for (;;) {
    GoTools::print("client send connection message\n");
    sendMsg(request, 2, true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(handshakeWaitMs);
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0 || !listenAndGetMessage(static_cast<int>(left)))
        break;
      if (lastMessageSize != machineDescriptionSize)
        break;
      if (takeDescription(receiveBuffer.data())) {
        GoTools::print("client connected to server (identifier: %i) (typeOfComputation %i) "
                       "(bufferSizeForEachMachine %i)\n",
                       identifier, typeOfComputation, bufferSizeForEachMachine);
        return true;
      }
    }
  }
}

// ===== Messages ===============================================================================

bool ZelkClient::listenAndGetMessage(int ms)
{
  lastMessageSize = 0;
  if (socketId < 0)
    return false;
  if (!in.hasPendingMessage()) {
    const int size = receiveDatagram(socketId, ms, receiveBuffer.data(), nullptr);
    if (size == 0)
      return false;
    if (size == -1) {
      refusals.refuse("didn't get response from server?", &serverAddress);
      return false;
    }
    if (size == -2) {
      refusals.refuse("empty or oversized datagram", &serverAddress);
      return false;
    }
    if (const char* why = in.acceptDatagram(receiveBuffer.data(), size)) {
      refusals.refuse(why, &serverAddress);
      return false;
    }
  }
  lastMessageSize = in.takeMessage(receiveBuffer.data());
  return true;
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
  const ssize_t sent = send(socketId, out.getBuffer(), out.getSize(), MSG_DONTWAIT);
  const bool ok = sent == out.getSize();
  if (!ok)
    refusals.refuse("cannot send data", &serverAddress);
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
  for (;;) {
    while (!listenAndGetMessage(idleWaitMs)) {
      nbWaits++;
      if (waiting.getTime() > 1) {
        waitingTotal += waiting.getTime();
        waiting = CPUTimer();
        GoTools::print("client waits %f/%f %i/%i\n", waitingTotal, workingTotal, nbWaits, nbMessages);
      }
    }
    waiting.pause();
    working.resume();
    nbMessages++;
    treatMessage(getLastMessage(), lastMessageSize);
    if (working.getTime() > 1) {
      workingTotal += working.getTime();
      working = CPUTimer();
    }
    working.pause();
    waiting.resume();
  }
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
  const std::vector<std::uint32_t>& key = goban.getGobanKey();
  while (!listenAndGetMessage(0)) {
    player->generateOneMove(goban, seconds);
    GobanNode* root = player->getTree().rootNode();
    // A move found without a search (an opening-book move) leaves the tree elsewhere: nothing to
    // report, and the next try waits instead of spinning.
    if (!root || root->gobanKey() != key || !report()) {
      if (listenAndGetMessage(static_cast<int>(seconds * 1000)))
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
  if (kind <= 0)
    return kind == 0;
  const Goban goban(key);
  goban.textModeShowGoban();
  GoTools::setDontDisplay(true);

  std::vector<unsigned char> answer(keyBytes + 8);
  encodeGobanKey(key, answer.data());
  searchUntilMessage(goban, 0.5, [&]() {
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
  if (kind <= 0 || size < 2 + keyBytes + 4)
    return kind == 0;
  const int seconds =
      static_cast<int>(std::min<std::uint32_t>(readIntFromMessage(payload + 2 + keyBytes), maxJobSeconds));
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
  searchUntilMessage(goban, seconds * 0.1 + 0.2, [&]() {
    const std::vector<int> counts = player->getNbSimulationsAtRoot();
    if (static_cast<int>(counts.size()) != cells)
      return false;
    for (int k = 0; k < cells; k++)
      writeIntToMessage(static_cast<std::uint32_t>(counts[k]), answer.data() + keyBytes + 4 + 4 * k);
    sendMsg(reinterpret_cast<const char*>(answer.data()), static_cast<int>(answer.size()), false);
    if (++nbSentMessages % 10 == 0)
      GoTools::print("sentMessages %i\n", nbSentMessages);
    return true;
  });
  return true;
}

} // namespace Zelk
