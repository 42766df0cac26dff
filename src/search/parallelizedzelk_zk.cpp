// The cluster datagram format: integers, keys, the outgoing datagram, the checked queue of
// received messages, the bounded refusal report and the socket helpers.
#include "search/parallelizedzelk_zk.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "board/goban_zk.h"
#include "board/gobanlocation_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {
// Encodes and checks the cluster's datagrams: little-endian 16- and 32-bit fields, position keys
// with a word count, and a datagram of a 4-byte header followed by messages that each carry their
// own length. ZelkBufferOut builds one datagram in place, and its header count is rewritten on
// every append. ZelkBufferIn checks a received datagram whole before it queues any message, then
// hands the messages out in order. ZelkRefusalReport counts refused input and prints at most one
// line a second. The socket helpers wait with poll and read with recvfrom, so that too-long
// datagrams are seen and dropped.
constexpr unsigned char magic0 = 0xD5;
constexpr unsigned char magic1 = 0x61;
// Two leading bytes plus the s16 message count; the first message always starts at offset 4.
constexpr int headerSize = 4;
} // namespace

// ===== Integers and keys ======================================================================

void writeShortToMessage(int value, unsigned char* out)
{
  out[0] = static_cast<unsigned char>(value & 0xFF);
  out[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

void writeIntToMessage(std::uint32_t value, unsigned char* out)
{
  for (int i = 0; i < 4; i++)
    out[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

int readShortFromMessage(const unsigned char* in)
{
  // Going through uint16 and then int16 sign-extends, so FF FF reads as -1 and any length or count
  // of 0x8000 or more comes back negative.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(in[0] | (in[1] << 8)));
}

std::uint32_t readIntFromMessage(const unsigned char* in)
{
  std::uint32_t value = 0;
  // Starts from the highest byte so the first byte ends lowest: 01 00 00 00 reads as 1.
  for (int i = 3; i >= 0; i--)
    value = (value << 8) | in[i];
  return value;
}

int encodeGobanKey(const std::vector<std::uint32_t>& key, unsigned char* out)
{
  writeIntToMessage(static_cast<std::uint32_t>(key.size()), out);
  for (std::size_t i = 0; i < key.size(); i++)
    writeIntToMessage(key[i], out + 4 + 4 * i);
  // For a 19-word key: 4 + 76 = 80 bytes.
  return encodedGobanKeySize(static_cast<int>(key.size()));
}

bool decodeGobanKey(const unsigned char* in, int size, std::vector<std::uint32_t>& key, int* bytesRead)
{
  key.clear();
  if (size < 4 || GobanLocation::height <= 0)
    return false;
  const std::uint32_t n = readIntFromMessage(in);
  // n is checked against 20 first, so the casts to int and 4 + 4n below cannot overflow for a huge
  // count.
  if (n > static_cast<std::uint32_t>(maxGobanKeyWords) ||
      static_cast<int>(n) != Goban::gobanKeySize(GobanLocation::height, GobanLocation::width) ||
      size < encodedGobanKeySize(static_cast<int>(n)))
    return false;
  // Words go into a local vector and are swapped in only after the position check, so key stays
  // empty on every failure.
  std::vector<std::uint32_t> read(n);
  for (std::uint32_t i = 0; i < n; i++)
    read[i] = readIntFromMessage(in + 4 + 4 * i);
  if (Goban::gobanKeyProblem(read) != nullptr)
    return false;
  key.swap(read);
  if (bytesRead)
    *bytesRead = encodedGobanKeySize(static_cast<int>(n));
  return true;
}

int resultType1Size(int keyWords, int nbMoves, int nbPlayouts)
{
  // Example: 19 words, 10 moves, 4 playouts give 80 + 2 + 40/8 + 1 = 88 bytes. The extra byte
  // holds a partial last byte of bits, and matches what treatMessageType1 sends.
  return encodedGobanKeySize(keyWords) + 2 + static_cast<int>((static_cast<long long>(nbMoves) * nbPlayouts) / 8) + 1;
}

bool playoutCountFitsOneAnswer(int nbPlayouts, int height, int width)
{
  if (nbPlayouts < 1)
    return false;
  // long long keeps height x width x playouts from overflowing. For 19x19 at 1000 playouts there
  // are 361,000 bits, or 45,125 bytes, so the check fails.
  const long long bits = static_cast<long long>(height) * width * nbPlayouts;
  return encodedGobanKeySize(Goban::gobanKeySize(height, width)) + 2 + bits / 8 + 1 <= maxPayloadSize;
}

// ===== Outgoing datagram ======================================================================

ZelkBufferOut::ZelkBufferOut() : buffer(maxDatagramSize + headerSize, 0), outEndOfLastMessageInBuffer(headerSize),
                                 nbMessages(0)
{
  buffer[0] = magic0;
  buffer[1] = magic1;
}

bool ZelkBufferOut::hasRoomFor(int size) const
{
  // The 2 is the length field. The datagram must stay at or below 99,999 bytes; an empty one
  // holding a full 31,999-byte payload reaches 32,005.
  return size >= 0 && size <= maxPayloadSize && outEndOfLastMessageInBuffer + size + 2 <= maxDatagramSize - 1;
}

bool ZelkBufferOut::addMessage(const char* payload, int size)
{
  if (size < 0 || size > maxPayloadSize) {
    GoTools::print("BUG ZelkBufferOut::addMessage %i\n", size);
    return false;
  }
  if (!hasRoomFor(size)) {
    GoTools::print("BUG ZelkBufferOut::addMessage outEndOfLastMessageInBuffer %i\n",
                   outEndOfLastMessageInBuffer + size + 2);
    return false;
  }
  // The length counts its own two bytes, so an empty payload writes 2.
  writeShortToMessage(size + 2, &buffer[outEndOfLastMessageInBuffer]);
  if (size > 0)
    std::memcpy(&buffer[outEndOfLastMessageInBuffer + 2], payload, size);
  outEndOfLastMessageInBuffer += size + 2;
  nbMessages++;
  // The count is rewritten after each append, so the first getSize() bytes always form a complete
  // datagram.
  writeShortToMessage(nbMessages, &buffer[2]);
  return true;
}

void ZelkBufferOut::clear()
{
  nbMessages = 0;
  outEndOfLastMessageInBuffer = headerSize;
  // Only the count and the write position are reset; older bytes stay behind the write position
  // but are not sent.
  writeShortToMessage(0, &buffer[2]);
}

// Integer division: a size of 2 gives 0, so every message is sent at once; a size of 9 waits for
// 3.
bool isTimeToSend(int nbMessages, bool force) { return force || nbMessages >= bufferSizeForEachMachine / 3; }

// ===== Received messages ======================================================================

ZelkBufferIn::ZelkBufferIn() : pendingArea(maxDatagramSize, 0), endOfLastMessageInBuffer(0), readPosition(0),
                               nbPendingMessages(0)
{
}

const char* ZelkBufferIn::acceptDatagram(const unsigned char* datagram, int size)
{
  if (size < headerSize)
    return "shorter than 4 bytes";
  if (size > maxDatagramSize)
    return "longer than 100000 bytes";
  if (datagram[0] != magic0 || datagram[1] != magic1)
    return "wrong leading bytes";
  const int count = readShortFromMessage(datagram + 2);
  if (count < 1)
    return "message count below 1";
  int position = headerSize;
  // Walks the length fields. Example: a 10-byte datagram with count 1 and length 6 ends at
  // position 10, equal to size, and is accepted.
  for (int m = 0; m < count; m++) {
    if (size - position < 2)
      return "fewer messages than counted";
    const int length = readShortFromMessage(datagram + position);
    // A length of at least 2 makes the walk advance on every message, and the upper bound keeps
    // each message inside the datagram.
    if (length < 2 || length > size - position)
      return "message length outside its datagram";
    position += length;
  }
  if (position != size)
    return "bytes after the counted messages";
  // The header is dropped, so offsets in pendingArea are datagram offsets minus 4. Anything still
  // pending is overwritten.
  std::memcpy(pendingArea.data(), datagram + headerSize, size - headerSize);
  endOfLastMessageInBuffer = size - headerSize;
  readPosition = 0;
  nbPendingMessages = count;
  return nullptr;
}

int ZelkBufferIn::takeMessage(unsigned char* out)
{
  if (nbPendingMessages <= 0)
    return -1;
  // Lengths were checked when the datagram was accepted.
  const int length = readShortFromMessage(&pendingArea[readPosition]);
  // A 2-byte message copies nothing and returns 0.
  if (length > 2)
    std::memcpy(out, &pendingArea[readPosition + 2], length - 2);
  readPosition += length;
  nbPendingMessages--;
  // Taking the last message resets every position for the next datagram.
  if (nbPendingMessages == 0)
    clear();
  return length - 2;
}

void ZelkBufferIn::clear()
{
  endOfLastMessageInBuffer = 0;
  readPosition = 0;
  nbPendingMessages = 0;
}

// ===== Bounded report of refused input ========================================================

void ZelkRefusalReport::refuse(const char* what, const sockaddr_in* from)
{
  nbRefused++;
  nbUnreported++;
  const auto now = std::chrono::steady_clock::now();
  // The first event always prints; later ones inside the second are only counted.
  if (anyLine && now - lastLine < std::chrono::seconds(1))
    return;
  const std::string sender = from ? addressText(*from) : std::string("-");
  GoTools::print("Warning: cluster: %s (%s); %lld such events since the last line, %lld in all\n", what,
                 sender.c_str(), nbUnreported, nbRefused);
  nbUnreported = 0;
  lastLine = now;
  anyLine = true;
}

// ===== Sockets ================================================================================

std::string addressText(const sockaddr_in& address)
{
  char text[INET_ADDRSTRLEN] = "?";
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

bool sameAddress(const sockaddr_in& a, const sockaddr_in& b)
{
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

int receiveDatagram(int socket, int waitMs, unsigned char* buffer, sockaddr_in* from)
{
  pollfd p{socket, POLLIN, 0};
  // A negative wait becomes 0, a check that does not block.
  const int ready = poll(&p, 1, waitMs < 0 ? 0 : waitMs);
  if (ready < 0)
    return errno == EINTR ? 0 : -1;
  if (ready == 0)
    return 0;
  sockaddr_in sender{};
  socklen_t length = sizeof sender;
  // With MSG_TRUNC, Linux returns the real length of a longer datagram, so reading one byte past
  // the limit is enough to detect an oversized one.
  const ssize_t size = recvfrom(socket, buffer, maxDatagramSize + 1, MSG_DONTWAIT | MSG_TRUNC,
                                reinterpret_cast<sockaddr*>(&sender), &length);
  if (size < 0)
    return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
  // The sender is stored even for a -2 result, so the caller can name the peer that sent the bad
  // datagram.
  if (from)
    *from = sender;
  // The dropped datagram has already been taken off the socket.
  if (size == 0 || size > maxDatagramSize)
    return -2;
  return static_cast<int>(size);
}

} // namespace Zelk
