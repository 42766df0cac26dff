// ZelkClient: the worker of a distributed search. It joins a master over UDP (a socket connected to
// the master, so that only the master's datagrams reach it), receives jobs and computes them with
// plain playouts (type 1) or its tree-search player (types 2 and 3), and sends the results back.
// Owned by the worker mode, which runs it on the main thread; its player starts and joins its own
// search threads inside each search, and each search starts and joins a thread that tells the
// master the worker is alive (it shares only the socket and the time of the last send).
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "search/parallelizedzelk_zk.h"

namespace Zelk {

class Goban;
class InnerMCGoPlayer;

class ZelkClient
{
public:
  // ===== Construction =======================================================================

  // Stores the settings; no traffic yet. threshold: the score above which a type-1 playout is a
  // black win (the komi); randomMode: the playout policy of type-1 jobs; nbMovesByJob: moves a
  // type-1 job treats at least; player (not owned, may be null for type-1 work) keeps its tree
  // from one search of a position to the next.
  ZelkClient(const std::string& host, int port, double threshold, int randomMode, int nbMovesByJob,
             InnerMCGoPlayer* player);
  // Closes the socket.
  ~ZelkClient();
  ZelkClient(const ZelkClient&) = delete;
  ZelkClient& operator=(const ZelkClient&) = delete;

  // ===== Connection and job loop ============================================================

  // The handshake: resolves the host, opens a socket connected to the master, sends the
  // connection request ("client send connection message") until a valid machine description
  // comes, waiting 3 seconds between requests whatever the socket reports; after the first
  // unanswered wait says once on standard error that no server answers (unless quiet). false with "problem
  // interpreting host: %s" or "cannot create socket".
  bool connectToServer(bool quiet = false);
  // For a client that hears its server only now and then (the opening generation): called once
  // per exchange, true when a datagram to the server came back refused (nothing listens at its
  // port) or the server sent nothing through maxSilentExchanges calls in a row. The counts restart.
  bool isServerGone();
  static constexpr int maxSilentExchanges = 3;
  // Handshake, then the endless job loop (idle waits block in poll). Before a type-2 or type-3
  // job is searched the waiting messages are all read: only the newest job that no later stop
  // ends is searched. A job ends on the next stop, job or new registration, or when the master
  // has been silent for the silence bound and a connection request sent then is not answered
  // within 3 seconds (any word of the master read after the request answers it); the worker says
  // so once on standard error and asks to register again every 3 seconds until a master answers.
  // Idle or searching, a worker that sent its master nothing for half a silence bound sends a
  // connection request (a registered worker's says it is alive; its master repeats the
  // description): during a search a thread of its own sends it, however long the search's chunks
  // take and whether or not they report.
  // false only when the handshake fails.
  bool start();
  // Seconds of silence of the master after which a running job asks whether the master is alive
  // (default masterSilenceDefault); half of it is the longest the worker stays silent itself.
  void setMasterSilence(double seconds) { masterSilence = seconds; }

  // ===== Messages ===========================================================================

  // Takes the next message of the master, waiting at most ms milliseconds in all when none is
  // pending; every waiting datagram is read until one is accepted. Malformed datagrams are refused
  // (bounded report); a failed read prints "didn't get response from server?" (bounded) and the
  // socket stays open. true when a message is ready.
  bool listenAndGetMessage(int ms);
  // The last message's payload; its size is lastMessageSize.
  char* getLastMessage() { return reinterpret_cast<char*>(receiveBuffer.data()); }
  // Appends a message for the master to the outgoing datagram (sent first when it cannot take it)
  // and sends by the sending rule; true when a datagram left. A failed send prints "cannot send
  // data" (bounded); the socket stays open.
  bool sendMsg(const char* payload, int size, bool force);

  // ===== Jobs (each false when the payload is not a job of its kind) ========================

  // Type 1: s16 skip, key. Playouts of the next useful moves after the skip; sends the bits.
  bool treatMessageType1(const char* payload, int size);
  // Type 2: s16 0 (stop: nothing) or 1, key. Searches the position until a message comes, sending
  // the node's visits and mean value after each search.
  bool treatMessageType2(const char* payload, int size);
  // Type 3: s16 0 (stop) or 1, key, u32 seconds t (at most maxJobSeconds, else refused). Searches
  // the position t x 0.1 + 0.2 seconds (at most maxChunkSeconds) at a time until a message comes,
  // sending the visits this job added to the root children so far.
  bool treatMessageType3(const char* payload, int size);
  // The routine of the worker's typeOfComputation; false for any other.
  bool treatMessage(const char* payload, int size);

  // ===== Queries ============================================================================

  const sockaddr_in& getServerAddress() const { return serverAddress; }
  int getIdentifier() const { return identifier; }
  int getTypeOfComputation() const { return typeOfComputation; }
  int getNbSimulationsByNodeServer() const { return nbSimulationsByNodeServer; }
  // Results sent since construction.
  int getNbSentMessages() const { return nbSentMessages; }

  int lastMessageSize; // payload bytes of the last taken message

  static constexpr int handshakeWaitMs = 3000; // wait for a description before asking again
  static constexpr int idleWaitMs = 1000;      // longest single wait of the idle job loop
  static constexpr double masterSilenceDefault = 10; // seconds
  static constexpr double maxChunkSeconds = 2; // longest search between two checks of the socket
  static constexpr int maxDrainedMessages = 100000; // messages one drain of the socket reads at most

private:
  // Sends the outgoing datagram now; emptied whatever the outcome.
  bool flush();
  // Checks and takes a machine description; false (reported) when it is not one this worker can serve.
  bool takeDescription(const unsigned char* payload);
  // The start of a type-2 or type-3 job (asserts a player): 0 for a stop (s16 0), 1 for a job
  // (s16 1 and a valid key, read into key, keyBytes its size), -1 for anything else.
  int readSearchJob(const unsigned char* payload, int size, std::vector<std::uint32_t>& key, int& keyBytes) const;
  // One type-1 playout after move from goban: 1 when black wins by more than threshold.
  int playoutBit(const Goban& goban, int move);
  // Repeats a search of goban's position for seconds, then report(the visits it added to each root
  // child), until a message other than a machine description comes or the master is found gone;
  // a search whose tree lacks the position reports nothing. Reports are at least
  // seconds / nbThreads wall seconds apart.
  template <class Report>
  void searchUntilMessage(const Goban& goban, double seconds, Report report);
  // Sends the connection request, forced.
  void sendConnectionRequest();
  // A machine description taken while serving: true when it names this worker as before (the
  // master is alive); a new identifier is taken (a new master registered this worker).
  bool isSameRegistration(const unsigned char* payload);
  // Whether a payload is a type-2 or type-3 job (s16 1, a valid key and, for type 3, a time of at
  // most maxJobSeconds) of this worker's kind.
  bool isSearchJob(const unsigned char* payload, int size) const;
  // Weighs the last message for nextJob: a job becomes the next job, a stop clears it, a
  // description with a new identifier (a new master) clears it too. true when the message ends a
  // running job; a description of the same registration and refused input do not.
  bool takeForNextJob();
  // takeForNextJob for every message already waiting (at most maxDrainedMessages); true when one
  // of them ends a running job.
  bool drainForNextJob();
  // Reads at most ms milliseconds; errors are reported only when report is set.
  bool readMessage(int ms, bool report);
  // Whether the master has been silent longer than the silence bound.
  bool masterIsSilent() const;
  // The longest this worker stays silent: half the silence bound.
  std::chrono::steady_clock::duration aliveInterval() const;

  double threshold;                 // score above which a type-1 playout is a black win
  int randomMode;                   // playout policy of type-1 playouts
  std::string host;                 // master's host name
  int port;                         // master's port
  int socketId;                     // socket connected to the master; -1 before
  std::vector<unsigned char> receiveBuffer; // the raw datagram, then the last message's payload
  sockaddr_in serverAddress;        // master's address and port
  int identifier;                   // index the master gave this worker; -1 before
  ZelkBufferIn in;                  // messages of the last datagram not yet taken
  ZelkBufferOut out;                // results waiting to be sent
  int nbSimulationsByNodeServer;    // playouts per treated move of a type-1 job; 1 before
  InnerMCGoPlayer* player;          // the worker's search player (not owned); may be null
  int typeOfComputation;            // kind of jobs; -1 before the handshake
  int nbMovesByJob;                 // base number of moves a type-1 job treats
  ZelkRefusalReport refusals;       // refused input and socket failures
  int nbSentMessages;               // results sent
  double masterSilence;             // seconds of master silence before a running job checks on it
  std::chrono::steady_clock::time_point lastHeard; // last datagram accepted from the master
  std::atomic<std::chrono::steady_clock::time_point> lastSent; // last datagram sent to the master; also
                                                               // written by a search's alive signal
  bool masterLost;                  // a job ended for the master's silence; register again
  bool refusedByServer = false;     // a datagram to the server came back refused (nothing listens)
  long long nbHeard = 0;            // datagrams accepted from the server
  long long nbHeardAtCheck = 0;     // nbHeard at the last isServerGone
  int nbSilentExchanges = 0;        // isServerGone calls in a row without a datagram
  std::vector<unsigned char> nextJob; // the newest job no later message ended; empty when none
};

} // namespace Zelk
