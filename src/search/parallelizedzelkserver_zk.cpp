// ZelkServer: the master's socket, the handshake, the checked reading of results and the sending
// of jobs.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "search/parallelizedzelkserver_zk.h"

namespace Zelk {

// An empty string means the value is accepted; 0 is refused here even though the constructor would
// bind a port chosen by the kernel for it.
std::string ZelkServer::portError(int port)
{
  return port < 1 || port > 65535 ? GoExperiments::refusal("serverPort", "must be from 1 to 65535") : "";
}

std::string ZelkServer::bindAddressError(const std::string& bindAddress)
{
  in_addr parsed;
  if (inet_pton(AF_INET, bindAddress.c_str(), &parsed) == 1)
    return "";
  return GoExperiments::refusal("serverBindAddress",
                                "must be a dotted IPv4 address (127.0.0.1, 0.0.0.0 or one interface's)");
}

ZelkServer::ZelkServer(int port, MachinesPool* poolIn, int nbChildsAlreadyDoneIn, int bufferSize,
                       int nbSimulationsByNodeServerIn, int typeOfComputationIn, const std::string& bindAddress)
    : socketId(-1), boundPort(0), receiveBuffer(maxDatagramSize + 1, 0), lastMessageSize(0), lastMessageType(-1),
      lastSenderIndex(-1), pool(poolIn), offsetAfterKey(0), nbChildsAlreadyDone(nbChildsAlreadyDoneIn),
      nbSimulationsByNodeServer(nbSimulationsByNodeServerIn), typeOfComputation(typeOfComputationIn)
{
  std::memset(&senderAddress, 0, sizeof senderAddress);
  // This is a program-wide setting, not a member, and it is assigned before the socket is opened,
  // so it holds even when the socket fails.
  bufferSizeForEachMachine = bufferSize;
  // The pool points at this server even if the socket cannot be opened below.
  pool->server = this;

  // SOCK_CLOEXEC keeps the descriptor from being inherited across an exec.
  socketId = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socketId < 0) {
    GoTools::print("cannot create listen socket at port %i\n", port);
    return;
  }
  sockaddr_in own;
  std::memset(&own, 0, sizeof own);
  own.sin_family = AF_INET;
  own.sin_port = htons(static_cast<std::uint16_t>(port));
  // A bind address that does not parse and a failed bind take the same path: the socket is closed
  // and socketId goes back to -1, so every later receive or send returns false at once.
  if (inet_pton(AF_INET, bindAddress.c_str(), &own.sin_addr) != 1 ||
      bind(socketId, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0) {
    GoTools::print("cannot bind socket at port %i\n", port);
    close(socketId);
    socketId = -1;
    return;
  }
  // The address is read back so that boundPort holds the real port: for port 0 the kernel picks a
  // free one, and that port is the one printed and returned by getPort.
  socklen_t length = sizeof own;
  getsockname(socketId, reinterpret_cast<sockaddr*>(&own), &length);
  boundPort = ntohs(own.sin_port);
  GoTools::print("Waiting for request on port %i\n", boundPort);
  GoTools::print("Warning: cluster datagrams are not authenticated: any host that can reach %s:%i can join "
                 "this search as a worker and send it results\n",
                 bindAddress.c_str(), boundPort);
}

ZelkServer::~ZelkServer()
{
  if (socketId >= 0)
    close(socketId);
}

// ===== Receiving ==============================================================================

bool ZelkServer::readLastKey()
{
  int bytes = 0;
  // decodeGobanKey reports in bytes how much of the payload the key used; offsetAfterKey moves
  // only on success, so a failed decode leaves the payload whole at offset 0.
  if (!decodeGobanKey(receiveBuffer.data(), lastMessageSize, lastGobanKey, &bytes))
    return false;
  offsetAfterKey = bytes;
  return true;
}

bool ZelkServer::listenAndGetMessage()
{
  if (socketId < 0)
    return false;
  // Each refused input costs one turn, so a run of bad datagrams holds this call for at most
  // maxRefusalsPerCall of them before it returns false.
  for (int refused = 0; refused < maxRefusalsPerCall; refused++) {
    // The previous message's state is cleared first, so a refusal or an empty read never leaves a
    // stale type, key or offset behind.
    lastMessageSize = 0;
    lastMessageType = -1;
    lastGobanKey.clear();
    offsetAfterKey = 0;
    // A datagram may carry several messages; while some remain, the next one is taken without
    // reading the socket, and senderAddress still names that datagram's sender.
    if (!in.hasPendingMessage()) {
      // A size of 0 means nothing is waiting, -1 a failed receive (errno says why), and -2 an
      // empty or oversized datagram.
      const int size = receiveDatagram(socketId, 0, receiveBuffer.data(), &senderAddress);
      if (size == 0) {
        dropSilentWorkers();
        return false;
      }
      if (size == -1) {
        refusals.refuse(std::strerror(errno), nullptr);
        continue;
      }
      if (size == -2) {
        refusals.refuse("empty or oversized datagram", &senderAddress);
        continue;
      }
      if (const char* why = in.acceptDatagram(receiveBuffer.data(), size)) {
        refusals.refuse(why, &senderAddress);
        continue;
      }
    }
    // takeMessage puts the next message's payload at the start of receiveBuffer, which is where
    // getLastMessage reads it.
    lastMessageSize = in.takeMessage(receiveBuffer.data());
    lastSenderIndex = pool->findMachine(senderAddress);
    // Every message counts as a sign of life, even one refused below; an unregistered sender's -1
    // is ignored by heardFrom.
    pool->heardFrom(lastSenderIndex, ClusterClock::now());
    if (lastMessageSize < 2) {
      refusals.refuse("payload shorter than 2 bytes", &senderAddress);
      continue;
    }
    // A connection request is recognised before the registration check, because its sender is
    // normally not registered yet.
    if (receiveBuffer[0] == 0xEF && receiveBuffer[1] == 0x4F) {
      lastMessageType = 0;
      treatNewMachine();
      // The sender is looked up again because treatNewMachine may just have registered it, or
      // removed it after a failed send.
      lastSenderIndex = pool->findMachine(senderAddress);
      return true;
    }
    if (lastSenderIndex < 0) {
      refusals.refuse("message from an unregistered address", &senderAddress);
      continue;
    }
    if (typeOfComputation == 1) {
      if (!readLastKey()) {
        refusals.refuse("type-1 result without a valid position key", &senderAddress);
        continue;
      }
      // A key not in computation passes this check; a key that is in computation must belong to a
      // job this sender holds.
      if (pool->isGobanInComputation(lastGobanKey) && !pool->holdsJob(lastSenderIndex, lastGobanKey)) {
        refusals.refuse("type-1 result for a job the sender does not hold", &senderAddress);
        continue;
      }
      lastMessageType = 1;
      return true;
    }
    lastMessageType = typeOfComputation;
    readLastKey(); // a message without key comes whole
    return true;
  }
  return false;
}

void ZelkServer::dropSilentWorkers()
{
  if (registrationExpiry <= 0)
    return;
  // Everything that had arrived was read: a live worker's last word is no older than its silence.
  const ClusterClock::time_point drained = ClusterClock::now();
  if (drained - lastExpiryCheck < std::chrono::duration<double>(registrationExpiry / 10))
    return;
  lastExpiryCheck = drained;
  pool->dropSilent(drained, registrationExpiry);
}

bool ZelkServer::lastSenderHoldsJob(const GobanKey& key) const { return pool->holdsJob(lastSenderIndex, key); }

// ===== Sending ================================================================================

bool ZelkServer::sendDescription(int identifier, const sockaddr_in& address)
{
  unsigned char description[machineDescriptionSize];
  writeShortToMessage(identifier, description);
  writeShortToMessage(typeOfComputation, description + 2);
  writeShortToMessage(bufferSizeForEachMachine, description + 4);
  writeShortToMessage(nbSimulationsByNodeServer, description + 6);
  ZelkBufferOut datagram;
  datagram.addMessage(reinterpret_cast<const char*>(description), machineDescriptionSize);
  const ssize_t sent = sendto(socketId, datagram.getBuffer(), datagram.getSize(), MSG_DONTWAIT,
                              reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (sent != datagram.getSize()) {
    refusals.refuse("cannot send data", &address);
    return false;
  }
  return true;
}

bool ZelkServer::treatNewMachine()
{
  const int known = pool->findMachine(senderAddress);
  if (known >= 0) {
    // The first answer may have been lost: the worker asks again.
    sendDescription(known, senderAddress);
    // false tells the caller that no new worker was registered.
    return false;
  }
  // The cap counts live workers, so places freed by dropped workers make room again.
  if (pool->getNbMachinesAlive() >= maxRegisteredMachines) {
    refusals.refuse("connection request past the 1000 registered workers", &senderAddress);
    return false;
  }
  const int n = pool->addMachine(senderAddress, ClusterClock::now());
  const std::string from = addressText(senderAddress);
  GoTools::print("new machine arrives. Now %i machines\n", pool->getNbMachinesAlive());
  GoTools::print("From %s\n", from.c_str());
  if (n >= static_cast<int>(outBuffers.size()))
    outBuffers.resize(n + 1);
  outBuffers[n].clear();
  // A worker that could not be sent its identifier is removed again instead of staying registered
  // without it.
  if (!sendDescription(n, senderAddress)) {
    pool->removeMachine(n);
    return false;
  }
  return true;
}

bool ZelkServer::flush(int index)
{
  ZelkBufferOut& out = outBuffers[index];
  const sockaddr_in& address = pool->getMachines()[index];
  const ssize_t sent = sendto(socketId, out.getBuffer(), out.getSize(), MSG_DONTWAIT,
                              reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const bool ok = sent == out.getSize();
  if (!ok)
    refusals.refuse("cannot send data", &address);
  // The buffer is emptied even after a failed send, so its messages are dropped rather than
  // retried in the next datagram.
  out.clear();
  return ok;
}

bool ZelkServer::sendMsg(const char* payload, int size, const sockaddr_in& address, bool force)
{
  if (socketId < 0)
    return false;
  const int index = pool->findMachine(address);
  // Datagrams are queued by worker index, so only a registered address that has an outgoing buffer
  // can be sent to.
  if (index < 0 || index >= static_cast<int>(outBuffers.size())) {
    refusals.refuse("no datagram to an unregistered address", &address);
    return false;
  }
  ZelkBufferOut& out = outBuffers[index];
  // A buffer that already holds messages and has no room is sent first; for an empty buffer,
  // addMessage alone decides whether the message fits.
  if (!out.hasRoomFor(size) && out.getNbMessages() > 0)
    flush(index);
  if (!out.addMessage(payload, size))
    return false;
  // false here means the message waits in the buffer for a later send; it is not lost.
  if (!isTimeToSend(out.getNbMessages(), force))
    return false;
  return flush(index);
}

// ===== Jobs ===================================================================================

void ZelkServer::removeJobOfLastMessage() { pool->removeJob(senderAddress, lastGobanKey); }

void ZelkServer::clearJobs()
{
  pool->removeAllJobs();
  // The outgoing buffers are emptied too, so messages queued for the removed jobs do not leave
  // with a later send.
  for (ZelkBufferOut& out : outBuffers)
    out.clear();
}

} // namespace Zelk
