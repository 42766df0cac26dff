// The cluster datagram format shared by the master (ZelkServer) and its workers (ZelkClient):
// little-endian integers, datagrams of counted messages, position keys inside messages, the
// outgoing datagram under construction (ZelkBufferOut), the checked queue of received messages
// (ZelkBufferIn), the bounded report of refused input and the small socket helpers.
// Every object belongs to one server or client, which one thread uses at a time.
//
// Datagram: D5 61, s16 message count (>= 1), then the messages; at most 100,000 bytes.
// Message: s16 length (payload size + 2), then the payload (at most 31,999 bytes).
// Position key: u32 word count n, then the n words as u32. No message carries a type tag: the
// master tells results apart by its typeOfComputation, a worker its jobs by the one it was told.
//   connection request  worker  EF 4F
//   machine description master  s16 identifier, s16 typeOfComputation, s16 bufferSizeForEachMachine,
//                                s16 nbSimulationsByNodeServer
//   job type 1          master  s16 skip count, key
//   job type 2          master  s16 1, key
//   job type 3          master  s16 1, key, u32 seconds
//   stop                master  s16 0
//   result type 1       worker  key, s16 moves treated, nbSimulationsByNodeServer bits per move
//   result type 2       worker  key, u32 simulations, u32 mean value x 2^30
//   result type 3       worker  key, u32 identifier, (H+2)(W+2) u32 visits the job has added so
//                                far to the root children, by Location
// A type-3 master also carries messages without key (the game messages of the opening
// generation); they reach the master's reader whole.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace Zelk {

// ===== Limits and constants ===================================================================

constexpr int clusterDefaultPort = 2304;
constexpr int maxDatagramSize = 100000;       // bytes of one datagram, header included
constexpr int maxPayloadSize = 31999;         // bytes of one message's payload
constexpr int maxRegisteredMachines = 1000;   // workers of one master; identifiers 0..999
constexpr int maxBufferSizeForEachMachine = 999;
constexpr int maxJobSeconds = 3600;           // longest type-3 job time a master sends; a worker refuses more
constexpr int connectionRequestWord = 0x4FEF; // payload EF 4F
constexpr int machineDescriptionSize = 8;     // bytes of a machine description
constexpr int maxGobanKeyWords = 20;          // words of the longest key (19x19: 19)

// Jobs a master gives one worker at most, and the divisor of the sending rule (a datagram leaves
// once it holds bufferSizeForEachMachine / 3 messages, or when forced). Set by the server's
// constructor on a master and by the machine description on a worker; main thread only.
inline int bufferSizeForEachMachine = 2;

// ===== Integers and keys ======================================================================

// The low 16 bits of value at out, low byte first.
void writeShortToMessage(int value, unsigned char* out);
// The 32 bits of value at out, low byte first.
void writeIntToMessage(std::uint32_t value, unsigned char* out);
// Two bytes as a signed 16-bit value, sign-extended.
int readShortFromMessage(const unsigned char* in);
// Four bytes as an unsigned 32-bit value.
std::uint32_t readIntFromMessage(const unsigned char* in);

// Bytes of a key of n words in a message: 4 + 4n.
inline int encodedGobanKeySize(int nbWords) { return 4 + 4 * nbWords; }
// Writes the word count and the words at out; returns the bytes written, 4 + 4n.
int encodeGobanKey(const std::vector<std::uint32_t>& key, unsigned char* out);
// Reads a key from the first size bytes of in. It must hold n <= 20 words, n equal to the key
// size of the board in force (Goban::gobanKeySize), its 4 + 4n bytes, and describe a position of
// that board (Goban::isValidGobanKey, checked silently). On success fills key, stores 4 + 4n in
// *bytesRead when given and returns true; otherwise key is emptied, *bytesRead untouched, false.
bool decodeGobanKey(const unsigned char* in, int size, std::vector<std::uint32_t>& key, int* bytesRead);

// Bytes of a type-1 result of a key of keyWords words treating nbMoves moves with nbPlayouts
// playouts each: key, s16 count, (nbMoves x nbPlayouts) / 8 + 1 bytes of bits.
int resultType1Size(int keyWords, int nbMoves, int nbPlayouts);
// Whether every type-1 result of a board of height x width fits one payload with nbPlayouts
// playouts per move (nbPlayouts >= 1).
bool playoutCountFitsOneAnswer(int nbPlayouts, int height, int width);

// ===== Outgoing datagram ======================================================================

class ZelkBufferOut
{
public:
  // The empty datagram D5 61 00 00.
  ZelkBufferOut();
  // Appends one message. A payload above 31,999 bytes, or one that would carry the datagram past
  // 99,999 bytes, is refused with a "BUG ZelkBufferOut::addMessage" line: false, nothing changes.
  bool addMessage(const char* payload, int size);
  // Whether a payload of size bytes can still be appended.
  bool hasRoomFor(int size) const;
  const unsigned char* getBuffer() const { return buffer.data(); }
  int getSize() const { return outEndOfLastMessageInBuffer; }
  int getNbMessages() const { return nbMessages; }
  // Count 0, write position 4; the leading bytes stay.
  void clear();

private:
  std::vector<unsigned char> buffer; // 100,004 bytes: D5 61, s16 count, the messages
  int outEndOfLastMessageInBuffer;   // bytes of the datagram built so far; 4 when empty
  int nbMessages;                    // messages appended since the last clear
};

// Whether a datagram holding nbMessages messages is sent now: forced, or at least
// bufferSizeForEachMachine / 3 messages.
bool isTimeToSend(int nbMessages, bool force);

// ===== Received messages ======================================================================

// Messages of the last accepted datagram not yet taken. A datagram is checked whole before any of
// its messages is queued, and only one datagram is held at a time.
class ZelkBufferIn
{
public:
  ZelkBufferIn();
  // Queues the messages of a datagram of size bytes when it is well formed: at least 4 bytes,
  // leading D5 61, a count of at least 1 equal to the messages it holds, each length in
  // [2, bytes left], nothing after the last message. Returns null when queued, else why it was
  // refused (nothing queued). Requires that nothing is pending.
  const char* acceptDatagram(const unsigned char* datagram, int size);
  bool hasPendingMessage() const { return nbPendingMessages > 0; }
  // Copies the next pending message's payload to out (room for maxPayloadSize + 2 bytes, as a
  // length field allows) and returns its size; -1 when nothing is pending.
  int takeMessage(unsigned char* out);
  // Drops everything pending.
  void clear();

private:
  std::vector<unsigned char> pendingArea; // the accepted datagram's messages, from offset 4
  int endOfLastMessageInBuffer;           // bytes held in pendingArea
  int readPosition;                       // start of the next message in pendingArea
  int nbPendingMessages;                  // messages not yet taken
};

// ===== Bounded report of refused input ========================================================

// Counts refused datagrams, messages and results, and failed socket calls; prints at most one
// "Warning: cluster: ..." line a second, naming the last event and how many came since the
// previous line.
class ZelkRefusalReport
{
public:
  // Counts one event: what happened and the peer concerned (may be null).
  void refuse(const char* what, const sockaddr_in* from);
  long long getNbRefused() const { return nbRefused; }

private:
  long long nbRefused = 0;     // refusals since the object was made
  long long nbUnreported = 0;  // refusals since the last printed line
  std::chrono::steady_clock::time_point lastLine{}; // when the last line was printed
  bool anyLine = false;        // a line was printed already
};

// ===== Sockets ================================================================================

// "a.b.c.d:port".
std::string addressText(const sockaddr_in& address);
// Same IPv4 address and port.
bool sameAddress(const sockaddr_in& a, const sockaddr_in& b);
// Waits at most waitMs milliseconds (0: no wait) for a datagram on socket and reads it into
// buffer (maxDatagramSize + 1 bytes), its sender into from when given. Returns its size; 0 when
// none came; -1 when the read failed (errno kept); -2 for a datagram that is empty or longer than
// maxDatagramSize (read and dropped). A signal that interrupts the wait counts as no datagram.
int receiveDatagram(int socket, int waitMs, unsigned char* buffer, sockaddr_in* from);

} // namespace Zelk
