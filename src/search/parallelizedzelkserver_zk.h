// The master side of the cluster: ZelkServer owns the master's UDP socket (answers connection
// requests, hands out the checked messages of incoming datagrams one at a time, keeps one
// outgoing datagram per registered worker); MachinesPool is the register of workers, the jobs each
// one holds and, per position under computation, the master's own simulations through it.
// The player builder creates one pool and one server for the process (they are never destroyed by
// the players that use them). Neither class takes a lock: their callers serialise the calls (the
// tree-search player calls them from the thread of generateOneMove, or with its tree mutex held
// inside a synchronous simulation; experiment modes from the main thread).
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "search/parallelizedzelk_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/nodesequence_zk.h"

namespace Zelk {

class ZelkServer;

using GobanKey = std::vector<std::uint32_t>;
using ClusterClock = std::chrono::steady_clock;

// The master's own simulations through one position whose job is out, one entry per distinct path
// from the root. The five vectors always have the same length.
struct RegisteredGobanSimulations
{
  std::vector<NodeSequence> sequences;     // distinct paths root .. position
  std::vector<int> nbVictoriesForBlack;    // per path: own simulations that black won
  std::vector<int> nbVictoriesForWhite;    // per path: own simulations that white won
  std::vector<double> sumOfValues;         // per path: sum of the results in [0, 1]
  std::vector<double> sumOfSquaredValues;  // per path: sum of their squares
  int nbChildsBeforeComputation = 0;       // skip count the job was sent with
};

class MachinesPool
{
public:
  // ===== Construction =======================================================================

  // No worker, no job, no server.
  MachinesPool();

  // ===== Workers ============================================================================

  // Registers a live worker, heard from at heard, in the first free place (one a dropped worker
  // left) or a new one; returns its index, its identifier while it stays registered.
  int addMachine(const sockaddr_in& address, ClusterClock::time_point heard = ClusterClock::now());
  // Index of the live worker registered with this address and port, or -1.
  int findMachine(const sockaddr_in& address) const;
  // Whether place index holds a live worker.
  bool isAlive(int index) const { return index >= 0 && index < int(machines.size()) && machinesAlive[index]; }
  // Drops the worker at index: its jobs go, its place is free for the next registration.
  void removeMachine(int index);

  // ===== Silence of workers =================================================================

  // Worker index (ignored when not live) was heard from at heard.
  void heardFrom(int index, ClusterClock::time_point heard = ClusterClock::now());
  // Drops every live worker last heard from more than seconds before drained, a time at which
  // every datagram that had arrived was read; one line each (at most 10, then a total). Returns
  // how many were dropped.
  int dropSilent(ClusterClock::time_point drained, double seconds);
  int getNbMachinesAlive() const { return nbMachinesAlive; }
  // Registered workers in the order they connected; the index is the identifier.
  const std::vector<sockaddr_in>& getMachines() const { return machines; }

  // ===== Jobs ===============================================================================

  // nbJobs < bufferSizeForEachMachine x live workers.
  bool isRoomLeft() const;
  // Gives the job of key to the live worker with the fewest jobs (below bufferSizeForEachMachine;
  // lowest index on a tie) and opens its record with the skip count. Returns that worker's
  // address (its index in *machine when given), or the all-zero address with a line when there is
  // no room, no worker qualifies, or key is already in computation (then nothing changes).
  sockaddr_in addJob(const GobanKey& key, int nbChildsBeforeComputation, int* machine = nullptr);
  // The job of key held by the worker at address is done: its record and list entry go.
  void removeJob(const sockaddr_in& address, const GobanKey& key);
  // The job of key is given up, whichever worker holds it.
  void removeJob2(const GobanKey& key);
  // Every job list emptied, every record erased.
  void removeAllJobs();
  bool isGobanInComputation(const GobanKey& key) const;
  // Whether worker machine's list holds the job of key.
  bool holdsJob(int machine, const GobanKey& key) const;
  int getNbJobs() const { return nbJobs; }
  // Every key of every list has a record and there are as many records as listed keys.
  bool isConsistent() const;

  // ===== Own simulations through positions in computation ===================================

  // The record of key; without one, a "BUG" line with the key and an empty record.
  RegisteredGobanSimulations& getRegisteredGobanSimulations(const GobanKey& key);
  // Registers one own simulation through key's position: the result is score + 10000 for a score
  // below -1000 (a value), else 1 when score > komi, else 0; a black win when above 0.5. The first
  // registered path that is a prefix of sequence (node for node) counts it; otherwise the first
  // prefixLength nodes of sequence become a new path.
  void addResultForGoban(const GobanKey& key, const NodeSequence& sequence, int prefixLength, double score,
                         double komi);

  // ===== Data ===============================================================================

  std::vector<bool> machinesAlive;         // one flag per place; cleared when its worker is dropped
  std::vector<sockaddr_in> machines;       // registered workers; index = identifier (zero when free)
  std::vector<ClusterClock::time_point> lastHeard; // per place: when a datagram of the worker was last read
  std::vector<std::vector<GobanKey>> buffers; // per worker the keys of its jobs, in the order given
  int nbJobs;                              // jobs in all lists
  int nbMachinesAlive;                     // workers whose flag is set
  ZelkServer* server;                      // set by the server's constructor; not owned
  std::unordered_map<GobanKey, RegisteredGobanSimulations, hashGobanKey, equalGobanKey> gobansInComputation;

private:
  RegisteredGobanSimulations noRecord; // handed out for a key without record
};

class ZelkServer
{
public:
  // ===== Construction =======================================================================

  // Sets the program-wide bufferSizeForEachMachine, points the pool at this server and opens an
  // IPv4 datagram socket bound to bindAddress (dotted IPv4) and port (0: a free port the kernel
  // picks). Prints "Waiting for request on port %i" and that the datagrams are not authenticated,
  // or "cannot create listen socket at port %i" / "cannot bind socket at port %i" (socket then
  // closed: isSocketOpen false, every later call returns false). typeOfComputation is 1, 2 or 3.
  ZelkServer(int port, MachinesPool* pool, int nbChildsAlreadyDone, int bufferSizeForEachMachine,
             int nbSimulationsByNodeServer, int typeOfComputation, const std::string& bindAddress = "127.0.0.1");
  // Closes the socket.
  ~ZelkServer();
  ZelkServer(const ZelkServer&) = delete;
  ZelkServer& operator=(const ZelkServer&) = delete;
  // The start-up's refusals of the options serverPort (1 to 65535) and serverBindAddress (a
  // dotted IPv4 address); "" when the value is accepted.
  static std::string portError(int port);
  static std::string bindAddressError(const std::string& bindAddress);

  // ===== Receiving ==========================================================================

  // Takes the next usable message without waiting. A connection request is answered here
  // (type 0). From registered workers only, a message is a result of the server's type: its
  // leading key, when it has a valid one of the board in force, goes to getLastGobanKey and
  // getLastMessage starts after it; a type-1 result needs a valid key and must not be another
  // worker's job; a type-2 or type-3 message without valid key comes whole (the game messages of
  // the opening generation) with an empty key. Malformed datagrams, messages from unregistered
  // addresses and refused results are counted, reported at a bounded rate and passed over; a
  // call passes over at most maxRefusalsPerCall of them. false when nothing usable is waiting;
  // when nothing at all is waiting, the registrations silent past the expiry are dropped.
  bool listenAndGetMessage();
  // -1 nothing usable, 0 connection request, 1/2/3 a message of the server's type.
  int getLastMessageType() const { return lastMessageType; }
  // Key at the start of the last message; empty when it had none.
  const GobanKey& getLastGobanKey() const { return lastGobanKey; }
  // The last message's payload after its key, and its size.
  const char* getLastMessage() const { return reinterpret_cast<const char*>(receiveBuffer.data()) + offsetAfterKey; }
  int getLastMessageSize() const { return lastMessageSize - offsetAfterKey; }
  // Sender of the last datagram, and its worker index (-1 when not registered).
  const sockaddr_in& getSenderAddress() const { return senderAddress; }
  int getLastSenderIndex() const { return lastSenderIndex; }
  // Whether the sender of the last message holds the job of key.
  bool lastSenderHoldsJob(const GobanKey& key) const;
  // Counts the last message as refused by its reader (why: a fixed text), in the bounded report.
  void refuseLastMessage(const char* why) { refusals.refuse(why, &senderAddress); }
  // Counts a refused result of the worker at address (why: a fixed text), in the bounded report.
  void refuse(const char* why, const sockaddr_in& address) { refusals.refuse(why, &address); }

  // ===== Sending ============================================================================

  // Appends a message to the outgoing datagram of the registered worker at address (a datagram
  // that cannot take it is sent first) and sends the datagram by the sending rule. true when a
  // datagram left. Unregistered address, refused message or failed send ("cannot send data"
  // reported; the socket stays open): false.
  bool sendMsg(const char* payload, int size, const sockaddr_in& address, bool force);
  // Sends the machine description to the sender of the connection request just taken: a new
  // address is registered (at most maxRegisteredMachines) and the result is true; a registered
  // one gets its description again (false).
  bool treatNewMachine();

  // ===== Silence of workers =================================================================

  // A registration from which nothing was read for seconds is dropped (0, the default: never).
  // The check runs when a read finds nothing waiting, at most once a tenth of the expiry: a
  // master that reads nothing for a while (between moves) drops nobody for it.
  void setRegistrationExpiry(double seconds) { registrationExpiry = seconds; }
  double getRegistrationExpiry() const { return registrationExpiry; }
  static constexpr int silenceBoundsBeforeDrop = 3; // a worker's silence bounds that expire its registration

  // ===== Jobs ===============================================================================

  // MachinesPool::removeJob for the sender and key of the last message.
  void removeJobOfLastMessage();
  // Every job removed, every outgoing datagram emptied (messages not yet sent are lost).
  void clearJobs();

  // ===== Queries ============================================================================

  bool isSocketOpen() const { return socketId >= 0; }
  // The datagram socket (-1 when not open), for a caller that waits on it.
  int getSocket() const { return socketId; }
  // The port the socket is bound to (the constructor's, or the kernel's pick for 0); 0 when closed.
  int getPort() const { return boundPort; }
  MachinesPool* getMachinesPool() const { return pool; }
  int getNbSimulationsByNode() const { return nbSimulationsByNodeServer; }
  int getTypeOfComputation() const { return typeOfComputation; }
  int getNbChildsAlreadyDone() const { return nbChildsAlreadyDone; }
  // Refused inputs and failed socket calls since construction.
  long long getNbRefused() const { return refusals.getNbRefused(); }

  static constexpr int maxRefusalsPerCall = 1000; // refused inputs one listenAndGetMessage passes over

private:
  // Sends worker index's outgoing datagram now; emptied whatever the outcome.
  bool flush(int index);
  // Sends one machine description with identifier to address directly.
  bool sendDescription(int identifier, const sockaddr_in& address);
  // Reads the leading key of the last payload into lastGobanKey / offsetAfterKey.
  bool readLastKey();
  // Called when nothing is waiting: drops the registrations silent past the expiry.
  void dropSilentWorkers();

  int socketId;                         // datagram socket; -1 when not open
  int boundPort;                        // port bound
  std::vector<unsigned char> receiveBuffer; // the raw datagram, then the last message's payload
  int lastMessageSize;                  // payload bytes of the last message
  int lastMessageType;                  // -1, 0, 1, 2 or 3
  sockaddr_in senderAddress;            // sender of the last datagram
  int lastSenderIndex;                  // its worker index, -1 when unregistered
  GobanKey lastGobanKey;                // key at the start of the last result; empty if none
  MachinesPool* pool;                   // register of workers (not owned)
  int offsetAfterKey;                   // bytes of the last payload taken by its key
  int nbChildsAlreadyDone;              // skip count handed to the player
  ZelkBufferIn in;                      // messages of the last datagram not yet taken
  std::vector<ZelkBufferOut> outBuffers; // one outgoing datagram per registered worker, same index
  int nbSimulationsByNodeServer;        // playouts per treated move of a type-1 job
  int typeOfComputation;                // 1, 2 or 3, announced to workers
  ZelkRefusalReport refusals;           // refused input and socket failures
  double registrationExpiry = 0;        // seconds of silence that drop a registration; 0: never
  ClusterClock::time_point lastExpiryCheck{}; // when silent registrations were last looked for
};

} // namespace Zelk
