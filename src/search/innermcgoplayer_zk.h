// InnerMCGoPlayer: the engine's own player, a GoPlayer that answers generateOneMove by a
// Monte-Carlo tree search over its GoGameTree with up to 8 worker threads, in one of five
// simulation schemes (option useNewTrainOneGame). Owned by whoever created it (the GTP set-up through a factory). Its setters
// and GoPlayer operations run on the main thread while it is idle; during a search the workers
// share it: per-worker areas by worker index, the tree under its own locks, flags and shared
// counters atomic.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/goban_zk.h"
#include "foundations/cputimer_zk.h"
#include "foundations/fastsmallvector_zk.h"
#include "players/goplayer_zk.h"
#include "search/parallelizedzelklistener_zk.h"
#include "tree/amafbatch_zk.h"
#include "tree/gogametree_zk.h"
#include "tree/nodesequence_zk.h"
#include "tree/treeupdator_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

class FastBoard;
class LocalPatternsDatabase;
class MoveSelector;
class MoveSelectorGlobal;
class RlScoreEvaluator;
class ScoreEvaluator;
class TreeUpdator;
class UCTUpdatorGlobal;
class ZelkServer;
struct RegisteredGobanSimulations;

// One worker's work area on cache lines of its own, so that a worker's writes (a path's size, a
// record's end) never invalidate a line that another worker reads.
template <class T>
struct alignas(64) WorkerArea : T
{
  using T::T;
};

class InnerMCGoPlayer : public GoPlayer
{
public:
  static constexpr int maxWorkers = 9;        // work areas and worker mutexes (a search runs at most 8)
  static constexpr int workAreaSize = 1000;   // ints of a stamp array, moves of a playout record

  // ===== Construction =========================================================================

  // Player searching from goban's position: clones of the three strategies (owned; the caller
  // keeps its objects). A null tree selector is replaced by a ChooseAccordingToUrgencySelector
  // (which cannot descend), a null play selector by a ChooseTheUrgentestSelector, a null updator
  // by a NegaMaxUpdator.
  InnerMCGoPlayer(const Goban& goban, MoveSelector* treeSelector, MoveSelector* playSelector, TreeUpdator* updator,
                  double komi);
  // Makes the child player that answers late positions (movesEndWithGnugo); set once at start-up
  // by the program, which owns the child engines. Null: no player is made.
  static inline GoPlayer* (*endGamePlayerMaker)() = nullptr;
  // Frees the strategies and every owned player; the tree frees its nodes.
  ~InnerMCGoPlayer() override;
  InnerMCGoPlayer(const InnerMCGoPlayer&) = delete;
  InnerMCGoPlayer& operator=(const InnerMCGoPlayer&) = delete;

  // ===== GoPlayer operations ==================================================================

  // The move of the side to play within time CPU seconds (0 pass or resignation; see hasResigned).
  // time <= 0 with nbTotalSimulations <= 0 searches 3000 simulations on the calling thread.
  Location generateOneMove(const Goban& goban, double time) override;
  // A new game from this position: board size, history cleared, game statistics 0.
  void setGoban(const Goban& goban, Location lastMove) override;
  // Prints the game's time statistics (only when earlyCut is on).
  void gameFinished(double score) override;
  // A new player with the same strategies (fresh clones) and settings, and a fresh tree.
  GoPlayer* clone() const override;
  std::string getName() const override { return "Zelk"; }
  // Nothing for the current size; else the tree restarts from an empty size x size board.
  void setBoardSize(int size) override;
  void setKomi(double newKomi) override;
  bool hasResigned() const override { return resigned; }
  int getRandomMode() const override { return randomMode; }
  // Tree selector's and play selector's preferred moves at goban's node (no line end).
  void showPreferedSequences(const Goban& goban, int number) override;
  // The statistics line of goban's root for move (-1: the play selector's choice).
  void showTreeStatistics(const Goban& goban, Location move, int depth) override;
  // randomMode = mode; the tree restarts from goban's position.
  void setRandomMode(int mode, const Goban& goban) override;

  // ===== Setters and getters (main thread, player idle) ======================================

  void setCorrelatedMode(int mode) { correlatedMode = mode != 0; }
  // Takes ownership of player (may be null): the simulation player of worker 0; the other workers
  // of a search play with clones of it, made before the search starts.
  void setSimulationPlayer(GoPlayer* player);
  // The simulation player of worker t (0..8), or null when there is none.
  GoPlayer* simulationPlayerOf(int t) const
  {
    return t >= 0 && t < int(simulationPlayers.size()) ? simulationPlayers[t].get() : nullptr;
  }
  // owns: the player deletes the evaluator.
  void setScoreEvaluator(ScoreEvaluator* evaluator, int owns);
  void setNbSimulationsForEachNode(int n) { nbSimulationsForEachNode = n; }
  void setNoiseLevel(double level) { noiseLevel = level; }
  void setEvaluationMode(int mode) { evaluationMode = mode; }
  // Simulation budget of a move; -1: the CPU-time budget rules.
  void setNbTotalSimulations(int n) { nbTotalSimulations = n; }
  void setKeepTreeIfPossible(int keep) { keepTreeIfPossible = keep != 0; }
  // The searches of the next moves also stop once the steady clock reaches deadline, whatever
  // their budget; time_point::max() lifts it.
  void setWallDeadline(std::chrono::steady_clock::time_point deadline) override { wallDeadline = deadline; }
  std::chrono::steady_clock::time_point getWallDeadline() const { return wallDeadline; }
  // Visits of the root after the search of the last generateOneMove; -1 when that move was not
  // searched (book, first move, mirror, GNU Go child).
  int rootVisitsOfLastSearch() const { return lastSearchRootVisits; }
  void setSpareParameter(int value) { spareParameter = value; }
  void setImitateMode(int mode, int moveNumber);
  void setServerParameters(int adding, int multiplying, bool version1, bool version2);
  void setAutoKomi(int mode, double winLimitIncrease, double winLimitDecrease, int min, int max, int iterations);
  double getKomi() const { return komi; }
  GoGameTree& getTree() { return playerTree; }
  std::vector<GobanNode*> getSharedNodes() const { return playerTree.getSharedNodes(); }
  // Frees every node of the tree (no root afterwards).
  void clearTree() { playerTree.deleteAllNodes(); }
  void showTreeSize() const { playerTree.showStatistics(); }
  // false (outputs untouched) when key has no node; else its result sum and visits.
  bool getValueAndNbSimulations(const std::vector<unsigned>& key, double& valueSum, int& nbSimulations);
  // Win rate of the side to play at goban's node, with its visits (0.0 and 0 without a node).
  double getValueOfPosition(const Goban& goban, int& nbSimulations);
  // The effective komi of the search: komi + komiModifier + autoKomiModifier.
  double effectiveKomi() const { return komi + komiModifier + autoKomiModifier.load(std::memory_order_relaxed); }

  // ===== Move generation ======================================================================

  // Per-move settings before any move source: flags, rootGoban, komi modifier, root analysis.
  void beginMove(const Goban& goban);
  // Searches rootGoban within time CPU seconds (3000 simulations on this thread when neither time
  // nor a simulation budget is positive).
  void searchRootGoban(double time);
  // The mirror move when the mirror mode applies.
  bool imitateMove(const Goban& goban, Location& move);
  // Root preparation before the simulations: stamps, re-rooting, root initiation.
  void initiateSelfTrain(const Goban& goban, NodeSequence& path, double time);
  // Komi modifier of the game phase; resets the automatic komi and the per-move flags.
  void initiateKomiModifier(const Goban& goban);
  // Reopens root points outside the node bitmap and applies the root ladder checks.
  void initiateRootUrgencies(const Goban& goban);
  // Opponent's win rate at the root after the play selector's move; 0.5 when not meaningful.
  double getRootValue(const Goban& goban, NodeSequence& path);
  // selector's move at node that repeats no position (0 after 441 refusals or an illegal proposal).
  Location safeSelectOneMove(MoveSelector* selector, GobanNode* node, const Goban& goban, NodeSequence& path,
                             bool keepPass);
  // goban repeats a position of the game's history, or (when path is given) of the path.
  bool isSuperKo(const Goban& goban, const NodeSequence* path) const;

  // ===== Threads and thinking loop ============================================================

  // One search of goban with up to nbThreads workers; returns when all are joined. false when the
  // master worker could not be started (no simulation ran, the root is prepared on this thread).
  bool selfTrainMultithreads(const Goban& goban, int nbSimulations, double time);
  // Worker entry (POSIX thread); record is a ThreadRecord.
  static void* threadMain(void* record);
  // The thinking loop of worker id (dispatch by scheme); id 0 may run on the calling thread.
  void selfTrain(const Goban& goban, int nbSimulations, double time, int multiThreadsIdentifier);
  // Master loop of schemes 3 (mode 0, job posting) and 4 (mode 1): prepares the root, simulates,
  // runs the stop rules.
  void selfTrainNewMaster(const Goban& goban, int nbSimulations, double time, int multiThreadsIdentifier, int mode);
  void selfTrainNew4(const Goban& goban, int nbSimulations, double time, int multiThreadsIdentifier);
  void selfTrainNew3(const Goban& goban, int nbSimulations, double time, int multiThreadsIdentifier);
  // The classic loop of schemes 0, 1 and 2: worker 0 prepares the root, then every worker runs
  // its own simulations, stop rules and tree-size checks.
  void selfTrainClassic(const Goban& goban, int nbSimulations, double time, int multiThreadsIdentifier);
  // Loop of a non-master worker of scheme 4: simulations until stopThinking.
  void selfTrainNewSlave4(const Goban& goban, int multiThreadsIdentifier);
  // Takes all 9 worker mutexes without ever blocking on one while holding others.
  void lockAllThreads();
  void unlockAllThreads();

  // ===== Asynchronous simulation ==============================================================

  // One simulation of worker t from node (null: the root).
  void selfTrainOneGameAsynch(int simulationNumber, const Goban& root, int t, GobanNode* node);
  // The descent; false when dropped (worker mutex released, path cleared).
  bool selfTrainOneGameAsynchCore(MoveSelectorGlobal* selector, const Goban& root, int t, int row,
                                  GobanNode* node, int& passCount, double& score);
  // One step into the tree; true when a new node was created and appended to the path.
  bool selfTrainOneGameAsynchInTree(GobanNode* node, Location move, int t, int childIndex, GobanNode*& child, int);
  // The playout from the end of the descent: effective komi + 10 when black wins, else - 10.
  double selfTrainFastToEndAndGetOneScoreNew3(int row, NodeSequence& path, const std::vector<int>& moves);
  // Back-up of one simulation (the last node under its initiation lock while not initiated).
  void updateTreeWithScore(double score, const Goban& root, NodeSequence& path, std::vector<int>& moves, int row);
  // Worker t's batches of credits to the path's first nodes when scheme 4 runs several workers
  // (following the path); null otherwise.
  PathAmafBatches* pathBatchesOf(int t, const NodeSequence& path);
  // One-time initiation of node: on the worker's fast board in scheme 4, on the Goban (goban in
  // the node's position) in schemes 0 to 3, there under nodeInitiationMutex when locked.
  void initiateNodeUrgency(const Goban& goban, GobanNode* node, NodeSequence& path, bool locked);
  void initiateNodeOnce(MoveSelectorGlobal* selector, UCTUpdatorGlobal* updator, const Goban& goban,
                        FastBoard* board, GobanNode* node, const NodeSequence& path);
  // initiateNodeOnce unless another worker holds the node's initiation lock: then false at once.
  bool tryInitiateNodeOnce(MoveSelectorGlobal* selector, const Goban& goban, FastBoard* board, GobanNode* node,
                           const NodeSequence& path);
  // The initiation itself, unless done; the caller holds the node's initiation lock.
  void initiateNodeLocked(MoveSelectorGlobal* selector, const Goban& goban, FastBoard* board, GobanNode* node,
                          const NodeSequence& path);
  void initiateNodeWithFastBoard(MoveSelectorGlobal* selector, const Goban& goban, FastBoard* board, GobanNode* node,
                                 const NodeSequence& path);
  // goban's node (assertion "node"), initiated when asked.
  GobanNode* getNode(const Goban& goban, const NodeSequence& path, bool initiate, bool);
  // Marks node as worked on while the tree lock is released (waits while another thread has it).
  void protectNode(GobanNode* node);
  // Removes node from the protected nodes; it must be there.
  void unProtectedNode(GobanNode* node);
  // Starts worker t's path at rootNode on a copy of the reference fast board.
  void startSequenceForThread(const Goban& root, int t, GobanNode* rootNode);
  // Plays out and backs up one path of worker work area row; keepFastBoard 0 first replays the
  // path's moves on the worker's fast board.
  void slaveOneOperation(const Goban& root, NodeSequence& path, std::vector<int>& moves, int row, int keepFastBoard);

  // ===== Synchronous simulation (scheme 0) ======================================================

  // One simulation of worker t: descent and expansion under the tree mutex, the leaf evaluation
  // without it, the back-up under it again.
  void selfTrainOneGame(const Goban& root, int t);

  // ===== Leaf evaluation (schemes 0, 1 and 2) ===================================================
  // Each plays on board (the worker's working board at the end of the descent) and returns black's
  // score in points, except where said.

  // Score evaluator, range-first playout, one playout, or (nbSimulationsForEachNode above 1) the
  // share of that many playouts that black wins, in [0, 1].
  double playoutAndGetScore(int t, Goban& board, NodeSequence& path, const std::vector<int>& pathMoves);
  // One playout after its policy choice, all-moves-as-first stamps and tree move values.
  double selfTrainFastToEndAndGetOneScore(int t, Goban& board, NodeSequence& path,
                                          const std::vector<int>& pathMoves);
  // The playout itself with simulationPolicy[t]: on the worker's fast board (effective komi +-10) or
  // on board; marks first plays above stampBase when markMoves, for the first maxMarkedMoves steps.
  // scoreType 0 plain score (with noise), 1 with ownership, 2 with ownership statistics.
  double oneSimulation(Goban& board, int t, int stampBase, int thresholdSelfAtari, bool markMoves,
                       int maxMarkedMoves, int scoreType);
  // A move taken along well-visited tree children at the start of a playout and played on board;
  // 0 none this time; -1 stop asking for the rest of the playout. node and restarts are the
  // playout's own state (null and 0 at its start).
  Location startSimulation(Goban& board, GobanNode*& node, int& restarts);
  // Up to 200 policy moves inside the zone of the path's deepest zoned node, then one playout.
  double fillRangeFirstAndGetOneScore(int t, Goban& board, NodeSequence& path, const std::vector<int>& pathMoves);
  // Restricts board to the zone of the deepest path node that carries one; no change without.
  void restrictToSequenceZone(Goban& board, const NodeSequence& path);
  // Playout restricted to the last node's zone widened by one step (needs the common-fate graph).
  double selfTrainFastToEndAndGetOneScoreRangeVersion(Goban& board, NodeSequence& path);
  // The simulation range becomes the points at least two lines from every edge.
  void setInnerSimulationRange(Goban& board);
  // Mean score of nbSimulationsForEachNode playouts, each on its own copy of board.
  double meanScoreOfPlayouts(Goban& board);
  // playoutAndGetScore on worker t's path when passes is below 2, else board's score.
  double playoutOrScore(int passes, Goban& board, int t);

  // ===== Schemes 1 and 2 =======================================================================

  // One simulation of scheme 1: fast descent under the tree mutex, leaf evaluation and back-up
  // without it.
  void selfTrainOneGameNew(const Goban& root, int t, GobanNode* rootNode);
  // Scheme 2: as scheme 1, then up to two more evaluations of the same leaf while the tree mutex
  // is busy.
  void selfTrainOneGameNew2(const Goban& root, int t, GobanNode* rootNode);
  // Starts worker t's path at the root (fast board reset to the reference board).
  void selfTrainOneGameNewInitiate(const Goban& root, int t);
  // Backs up worker t's path with value, then empties it.
  void selfTrainOneGameNewFinish(const Goban& root, double value, const Goban& board, int t);
  // Path utilities.
  bool isNodeInSequence(const NodeSequence& path, GobanNode* node) const;
  // board's node (initiated when needed) is on the path.
  bool isPositionInSequence(const Goban& board, const NodeSequence& path);
  void showSequenceMoves(const NodeSequence& path) const;
  // Every 30th call: the path's moves, the tree in the graph viewer, the timer restarted.
  void showTrainingProgress(CPUTimer& timer, const NodeSequence& path, int);

  // ===== Master and slave job scheme (scheme 3) ================================================

  // One master simulation: descent, then the path posted as a job (or played out at once).
  void selfTrainOneGameNewMaster(int simulationNumber, const Goban& root, int t, GobanNode* rootNode);
  // The master's descent on board; true with worker t's mutex still held, false when the path was
  // too deep (everything released).
  bool selfTrainOneGameNewMasterCore(MoveSelectorGlobal* selector, const Goban& root, Goban& board, int t,
                                     int arrayIndex, GobanNode* rootNode, int& passes, bool lockTree);
  // Copies the path into a free job slot; false when none is free.
  bool postJob(int simulationNumber, const NodeSequence& path, const std::vector<int>& pathMoves);
  // Loop of slave t: takes jobs, plays them out and backs them up until stopThinking.
  void selfTrainNewSlave(const Goban& root, int, double, int t);
  // Slot of slave t's next job (taken); -1 when the search is over, -2 while every worker must
  // give way (tree pruned, statistics display).
  int getIndexSlave(int t);
  // Frees slot (taken by slave t).
  void removeIndexSlave(int slot, int t);
  // Every job slot free, unstableNodes empty. Player idle.
  void resetJobSlots();

  // ===== Replay of tree sequences and small path operations ====================================

  // Before a fast-board playout of worker t: replays moves from an unstable node, then records
  // the path's unstable nodes; returns the path length minus 1.
  int replayTreeSequences(int t, NodeSequence& path);
  void playSequenceFromUnstableNode(int t);
  int recordUnstableNodes(int t, const NodeSequence& path);
  // Links board's position under node for move (node protected around it with unlockChooseMove).
  GobanNode* addChildProtected(const Goban& board, GobanNode* node, Location move);
  // Connects board's position under node for move; when it exists afterwards, appends it and move
  // to worker t's path and returns true.
  bool connectAndPushNode(const Goban& board, GobanNode* node, Location move, int t);
  // Child arrays and the tree selector's priors of node (path: the way to its father).
  void initiateNodeWithSequence(const Goban& board, GobanNode* node, const NodeSequence& path);
  // The full value array of a UCTUpdatorGlobal, the node's result sums kept.
  void growNodeValues(GobanNode* node);
  // Entry n of currentSequenceMove (asserts n is inside).
  Location getMoveFromCurrentSequence(const NodeSequence&, int n, const std::vector<int>& currentSequenceMove) const;

  // ===== Stop rules and tree limits ===========================================================

  // true when the search must stop (budget spent, wall deadline reached, or the best root child
  // can no longer be caught).
  bool earlyCut(CPUTimer& searchStopwatch, double budget, int simulations, int nbTotalSimulations);
  // Prunes when the tree is too large; true when the search must stop.
  bool checkTreeSizeLimit(int simulations);
  // Prunes the tree to about 7/8 with every worker stopped between simulations.
  void reduceTree();
  // limitTreeSize = n, refused above 4000000.
  static void setMaxTreeSize(int n);
  bool isTreeFull() const;

  // ===== Statistics and displays ==============================================================

  void printTreeStatistics(const Goban& goban, NodeSequence& path, Location move, int);
  // The analysis of the root selected by initiateStaticAnalysisOfBoardMode, before the search
  // threads start: 1 dead-string estimate; 2 and above reset the pattern statistics for the
  // root's size, then 2 to 5 learn them by playouts, 6 picks the playout policy by the number of
  // stones, 100 shows one playout.
  void initiateStaticAnalysisOfBoard(const Goban& root);
  // Mode 100: one playout of policy 2015445 from the root, its final board and two ownership maps
  // beside the root board, through GoTools::print.
  void showPlayoutOwnership(const Goban& root) const;
  void showGobanUrgency(const Goban& root, const NodeSequence& path);
  void showGobanUrgency(const Goban& root) { showGobanUrgency(root, mainSequence); }
  void showCurrentSequence(const Goban& goban, const NodeSequence& path) const;
  // Diagnostics with no caller in the search: the zones of a path's nodes side by side, their
  // union (returns 0), and the unstable-node report (file "stats" and board displays).
  void showSequenceZones(const NodeSequence& path, const std::vector<int>& pathMoves) const;
  int unionOfSequenceZones(std::vector<int>& out, const NodeSequence& path, const std::vector<int>& pathMoves) const;
  void showPreviousSequence(const NodeSequence& path, const Goban& board);

  // ===== Automatic komi =======================================================================

  // Adds one result (black's score in points) to the histogram; decides every
  // iterationsBeforeModifyKomi results.
  void updateAutoKomi(const Goban& root, double score);

  // ===== Distributed search (the player is the master; main thread or worker 0) =============

  // Attaches the cluster server (shared, not owned; null detaches): serverType becomes its
  // typeOfComputation; for types 1 and 2 the parallelized updator is created and
  // nbChildsAlreadyDone copied from the server.
  void setServer(ZelkServer* newServer);
  // Type 3, start of a move: clears the jobs left, then sends every registered worker the root
  // position with t = the move's time (nbSimulations / 3000 s when nbSimulations >= 0) in whole
  // seconds; worker i holds the job of the key extended by i. Nothing for other types.
  void initiateNetwork(const Goban& goban, double time, int nbSimulations);
  // Type 3, after the search, before the final choice: reads the waiting results (a bounded
  // number), keeps each worker's last valid one for goban's position, sends every worker a stop,
  // then adds the workers' visit counts to the root children (their means kept) and prints
  // "added simulations:" with one total per worker. Refused results are passed over.
  void finalizeNetwork(const Goban& goban);
  // Type 3, end of every move (generateOneMove's exits): stops the receiving thread, and sends
  // every worker a stop when the move's jobs are still out (a move chosen without search, a pass
  // or a resignation). Nothing for other types.
  void endNetworkMove();
  // A worker's search of goban's position for its master, whatever the opening book or the first
  // move rules would answer; time as generateOneMove's. The tree keeps the position as its root.
  // Returns the visits this search added to each root child, by Location ((H+2)(W+2) entries),
  // or nothing when the tree's root is not the position afterwards.
  std::vector<int> searchForMaster(const Goban& goban, double time);
  // Forgets the distributed computations of the tree (jobs of types 1 and 2, computed positions,
  // root moves handed out); called when the tree is rebuilt or re-rooted, and by the destructor.
  void clearComputedGobans();
  // Takes one server message; a type-1 result removes its job.
  void dropOneServerMessage();
  bool isServerOfType2() const { return server != nullptr && serverType == 2; }

  // Type 2, start of a search (worker 0, tree mutex not held): with time of 5 s or more, clears
  // the jobs, searches alone (nbTotalSimulations / 10 simulations, or 5 CPU seconds, at most
  // nbSimulations), then hands each live worker one of the tree selector's preferred root moves.
  void treatInitializationOfServerType2(const Goban& goban, int nbSimulations, double time);
  // Type 2, end of a search: stops every worker and prints what each handed-out move computed.
  void treateEndOfServerType2();
  // Type 2, around the root move choice of a synchronous simulation: the handed-out root moves
  // are forbidden to the tree selector, then allowed again.
  void forbidMovesInComputation();
  void allowMovesInComputation();
  // After the back-up of worker t's synchronous simulation, tree mutex held: type 2 reads the
  // workers' reports, type 1 sends and reads remote expansions. sequence and moves are the path,
  // score the leaf's result, komi the effective komi.
  void treatNetwork(int t, const NodeSequence& sequence, const std::vector<int>& moves, double score, double komi);
  // Type 2, after each synchronous simulation: every period-th call reads one report.
  void treatComingMessagesOfType2();
  // A type-2 report for key's node (payload after the key): its visits and value sums become the
  // worker's.
  void storeType2Report(const std::vector<unsigned>& key, const unsigned char* payload, int size);
  // The remote value of the position of key, taken out of the computed-positions table; false
  // when it holds none.
  bool takeAlreadyComputedGoban(const std::vector<unsigned>& key, double& value);

  // ===== Remote node expansion (type 1; tree mutex held) =======================================

  // Full version: sends the job of the path's end when it is ready and no worker computes a
  // position of the path (computes first children here when no worker has room), and registers
  // the simulation with every position of the path in computation.
  void treatNewComputations(int t, const NodeSequence& sequence, const std::vector<int>& moves, double score,
                            double komi);
  // Full version, every third call: takes the waiting type-1 results (a bounded number).
  void treatComingMessages();
  // One playout for each useful move of key's position after skip, at most addingOwnSimulations,
  // each added as a child of key's node and backed up along sequence; counts the wins.
  void computeFirstChildsForServer(int t, const std::vector<unsigned>& key, double komi, const NodeSequence& sequence,
                                   const std::vector<int>& moves, int skip, int& blackWins, int& whiteWins);
  // The node at the end of registered's paths, their victories and the job's skip; false when the
  // paths end at different nodes.
  bool getNodeAndVictories(const RegisteredGobanSimulations& registered, GobanNode*& node, int& black, int& white,
                           int& skip);
  // A checked type-1 result for key: payload after the key (s16 moves treated, then the bits).
  void treatResultComingMessage(const std::vector<unsigned>& key, const unsigned char* payload, int size);
  // Adds the result's moves under node as children with their values (the first limit of them),
  // the others to the computed-positions table; returns the wins added and the moves' mean and
  // mean square value.
  void treatResultComingMessageAux(const std::vector<unsigned>& key, GobanNode* node, const unsigned char* payload,
                                   int nbTreated, int skip, int& blackAdded, int& whiteAdded, double& mean,
                                   double& meanSquare);
  // Spreads the remote wins over the registered paths in proportion to their own simulations.
  void distributeResultsAlongSequences(const RegisteredGobanSimulations& registered, int own, int nbSimulations,
                                       int black, int white, double mean, double meanSquare);
  // Simple version: sends the path's end with skip nbChildsAlreadyDone, reads one result now and
  // then; results only add children and computed positions.
  void treatNetworkSimple(const NodeSequence& sequence);
  void sendNewComputationSimple(const NodeSequence& sequence);
  void treatComingMessagesSimple();
  void treatResultComingMessageSimple(const std::vector<unsigned>& key, const unsigned char* payload, int size);

  // ===== Small operations =====================================================================

  void lockThread(int i);
  void unlockThread(int i) { threadMutexes[i].unlock(); }
  void lockTree();
  void unlockTree();
  // Locks a choice at node outside the descent against the other workers' choices there: the tree
  // mutex in lock modes 1 and 2 (scheme 3 excepted), else the node's mutex. Not for a worker that
  // holds the tree mutex (lock mode 1 during its descent).
  void lockChoice(GobanNode* node);
  void unlockChoice(GobanNode* node);
  // The descent's choice at node in the lock modes without a lock around selection: no worker
  // waits for another's choice. A choice rebuilds the node's n-best list and move cache, so one
  // worker at a time makes it; a worker that finds one under way chooses from the node's
  // statistics, writing nothing. One worker chooses as without the mutex.
  Location chooseWithoutWaiting(MoveSelectorGlobal* selector, GobanNode* node, const Goban& root, int& childIndex);
  // The tree selector's selectOneMove; the tree updator's nodeValueInitiation.
  Location selectOneMoveInTree(GobanNode* node, const Goban& goban, int passRule);
  void initiateNodeValues(GobanNode* node);
  bool isInTree(const Goban& goban) const { return playerTree.isInTheTree(goban.getGobanKey()); }
  // The reinforcement-learning evaluator of a MoveSelectorGlobal tree selector's priors, or null.
  RlScoreEvaluator* getRlScoreEvaluator() const;
  int getNbSharedChildren() const { return playerTree.nbSharedChildren(); }
  // The working board of the calling thread (classic schemes), assigned goban.
  static Goban& getThreadGoban(const Goban& goban);

  // ===== Data =================================================================================

  // Search structures.
  GoGameTree playerTree;             // search graph; its root is the position being searched
  MoveSelector* treeSelector;        // tree policy (owned)
  MoveSelector* playSelector;        // final choice at the root (owned)
  TreeUpdator* treeUpdator;          // back-up (owned); also the tree selector's updator
  MoveSelectorGlobal* treeSelectorGlobal; // treeSelector as a MoveSelectorGlobal, or null
  UCTUpdatorGlobal* treeUpdatorGlobal;    // treeUpdator as a UCTUpdatorGlobal, or null

  // Optional components and settings.
  // Replace the playout policy in the classic schemes: entry t is worker t's own (a player keeps
  // its state between moves); empty without a simulation player.
  std::vector<std::unique_ptr<GoPlayer>> simulationPlayers;
  ScoreEvaluator* scoreEvaluator;    // may replace playouts; null by default
  bool ownsScoreEvaluator;           // the destructor deletes scoreEvaluator
  bool correlatedMode;               // playout variant of the classic scheme
  std::atomic<int> maxSequenceSize;  // longest path (nodes) backed up since the root last changed
  double komi;                       // komi of the game
  int randomMode;                    // playout policy number
  int randomMode2;                   // playout policy below a threshold of free points
  bool resigned;                     // the last generateOneMove resigned
  int nbSimulationsForEachNode;      // playouts per leaf (classic scheme)
  double noiseLevel;                 // noise of multi-playout leaves (classic scheme)
  int evaluationMode;                // 1: scoreEvaluator replaces the playout (classic scheme)
  int spareParameter;                // stored only
  int nbTotalSimulations;            // simulation budget of a move; -1: the CPU-time budget rules
  bool keepTreeIfPossible;           // keep the new root's sub-tree between moves

  // Per-worker work areas, index = worker index 0..8.
  NodeSequence mainSequence;                          // path of the calling thread (root, displays)
  std::vector<WorkerArea<NodeSequence>> currentSequences;         // path of worker t's simulation
  std::vector<WorkerArea<std::vector<int>>> currentSequenceMoves; // its moves; entry 0 led to the root
  // Job scheme: per-worker rows of stackSizePerThread slots (one row of 9 x that with commonStack).
  std::vector<std::vector<int>> currentStateStack;    // slot states 0 free, 3 filling, 2 ready, 1 taken
  std::vector<std::vector<int>> currentOrderStack;    // simulation number of each slot's job
  std::vector<NodeSequence> stackSequences;           // job paths, row r slot i at r*S + i (i with commonStack)
  std::vector<std::vector<int>> stackSequenceMoves;   // their moves
  std::vector<WorkerArea<std::vector<int>>> playoutFirstPlayed; // playout first-played stamps, 1000 ints, [0] base
  std::vector<WorkerArea<std::vector<int>>> treeFirstPlayed;    // tree first-played stamps, 1000 ints, [0] base
  std::vector<WorkerArea<FastSmallVector<int, true>>> playoutMoves; // playout moves, +black -white, room for 1000
  // Worker t's credits to its paths' first nodes, flushed every few back-ups and when the worker
  // ends.
  std::vector<WorkerArea<PathAmafBatches>> pathAmafBatches;
  std::vector<std::vector<int>> threadOwnership;            // owner per point of the last scored playout
  std::vector<std::vector<int>> threadOwnershipStatisticsA; // black eye statistics per point
  std::vector<std::vector<int>> threadOwnershipStatisticsB; // white eye statistics per point
  std::array<int, maxWorkers> simulationPolicy;       // playout policy of worker t's running simulation
  std::vector<std::vector<unsigned>> keyScratch;      // worker t's two position-key buffers, 2t and 2t+1

  // Flags polled by the workers (release stores, acquire loads).
  std::atomic<bool> stopThinking;    // the search is over
  std::atomic<bool> searchStarted;   // the master has prepared the root
  std::atomic<bool> reducingTree;    // the tree is being pruned

  // Distributed search.
  ZelkServer* server;                // cluster server (shared, not owned); null without cluster
  TreeUpdator* parallelizedUpdator;  // owned UCTParallelizedUpdator(1, 2) for types 1 and 2; null otherwise
  int nbChildsAlreadyDone;           // skip count of remote expansion, from the server
  int nbMessagesSent;                // type-1 jobs sent
  int addingOwnSimulations;          // fixed part of the result moves that become children
  int multiplyingOwnSimulations;     // added to it per own visit since the job
  bool simpleServerVersion1;         // simple remote expansion
  bool simpleServerVersion2;         // remote mean corrects the own results
  int nbAlreadyComputedGobans;       // entries of the computed-positions table
  // Type 1: value (score form, value - 10000) of positions after result moves that did not become
  // children; the leaf evaluation takes an entry instead of a playout. Under computedGobansMutex.
  std::unordered_map<std::vector<unsigned>, double, hashGobanKey, equalGobanKey> alreadyComputedGobans;
  std::mutex computedGobansMutex;    // alreadyComputedGobans and its count
  // Reading periods and diagnostic counts of the distributed search (tree mutex held).
  struct ClusterCounters
  {
    int periodType2 = 10;            // type 2: one read every period calls (1..30)
    long long callsType2 = 0, missesType2 = 0, readsType2 = 0, totalMissesType2 = 0;
    int periodSimple = 10;           // simple type 1: the same
    long long callsSimple = 0, missesSimple = 0, readsSimple = 0, totalMissesSimple = 0;
    long long fullRoom = 0, inComputationReady = 0, ownComputed = 0;
    long long readingCalls = 0, missedReads = 0, retrieved = 0, totalMisses = 0, treated = 0;
    long long tooLate = 0, shared = 0, added = 0, missed = 0, missedInComputation = 0, tooLateSimple = 0;
    long long networkCalls = 0, usedComputed = 0;
    double timeSending = 0, timeReading = 0, timeType2 = 0; // CPU seconds
    // Counts one call; after 10,000 calls the period grows when more than three quarters of the
    // reads found nothing, shrinks when fewer than two thirds did, and stays within 1..30.
    static void adaptPeriod(int& period, long long& calls, long long& misses, long long& reads);
  } clusterCounters;
  std::vector<int> firstSimulatedMoves; // type 2: root moves handed to workers in this search
  std::vector<int> clusterRootMoves; // type 2: root moves currently forbidden to the tree selector
  int serverType;                    // the server's typeOfComputation; -1 without server
  bool rootJobsOut = false;          // type 3: this move's jobs were sent and not yet stopped
  std::unique_ptr<ZelkRootCollection> rootCollection; // type 3: the move's results so far
  // Type 3: takes the server's messages into rootCollection while this move's jobs are out (the
  // server and the collection are its own until endNetworkMove or finalizeNetwork joins it).
  std::unique_ptr<ZelkServerListener> networkListener;

  // Mirror moves.
  int imitateMode;                   // 0 off, 1 mirror point, 2 mirror point shaken by one
  int imitateMoveNumber;             // last move number that is mirrored
  bool imitateActive;                // armed at the start of a game, off after a failure

  // Locks.
  std::atomic<bool> treeLocked;      // treeMutex held through lockTree
  std::mutex treeMutex;              // pruning and root preparation (and the descent in lock modes 1, 2)
  std::array<std::mutex, maxWorkers> threadMutexes; // worker t holds entry t for a whole simulation
  std::mutex protectedNodesMutex;    // protectedNodes
  std::mutex nodeInitiationMutex;    // node initiation outside lock mode 3
  std::mutex autoKomiMutex;          // automatic komi histogram and decision
  std::mutex unstableNodesMutex;     // unstableNodes
  std::mutex pruningMutex;           // one pruning at a time
  std::mutex jobMutex;               // slot choice in the common job row
  std::atomic<int> allThreadsWanted; // lockAllThreads calls under way: workers start no simulation

  // Per-move and statistics values.
  int boardSize;                     // board size the tree was built for
  int nbWorkersOfSearch;             // workers of the running search (rows of the job scheme)
  double preparationTime;            // CPU seconds of worker 0's root preparation (classic loop)
  std::atomic<int> policyMixCounter; // simulations since the second policy of the mix last played
  Goban savedGoban;                  // working board before a tree move on a board restricted to a zone
  std::atomic<long long> totalSimulationLength; // playout moves of this move's simulations
  std::atomic<long long> nbPlayouts;               // this move's playouts on the Goban road
  std::atomic<long long> simulationPlayerPlayouts; // those of them played by a simulation player
  double secondMoveRatio;            // visits of 2nd over 1st preferred root move; 10.0 when undefined
  std::atomic<int> nbBlackWinsSinceDisplay; // black wins since the last statistics line
  LocalPatternsDatabase* localPatternsDatabase; // not owned (classic scheme)
  int localDatabaseModePlayer;
  double addKomiMax;                 // komi modifier on an empty board
  double addKomiMin;                 // komi modifier on a full board
  double addKomiAlpha;               // power of the free-point share
  double komiModifier;               // komi modifier of this move (sign of the side to play)
  int autoKomiMode;                  // 1: automatic komi on
  double winLimitIncreaseKomi;       // share of results that must reach a margin
  double winLimitDecreaseKomi;       // the same for margins of 0 or less
  int autoKomiMin;                   // lowest histogram margin
  int autoKomiMax;                   // highest histogram margin
  int iterationsBeforeModifyKomi;    // results between two decisions
  int autoKomiIterations;            // results of this move (under autoKomiMutex)
  std::atomic<double> autoKomiModifier; // automatic komi of this move (black's view)
  std::vector<double> scoreDistributionSum; // histogram, autoKomiMax - autoKomiMin + 2 bins
  double scoreDistributionTotal;     // results in the histogram
  int startSimulationMode;           // classic scheme only
  int startSimulationNbSimulations;
  int startSimulationNbNodes;
  // 0 none, 1 dead strings, 2-5 pattern estimates, 6 policy by stones, 100 playout display;
  // 7-99 and above 100 only reset the pattern tables
  int initiateStaticAnalysisOfBoardMode;
  double timeUsedTotal;              // game statistics of the searches ended by the stop rule
  double timeBudgetTotal;
  long long nbTotalSimulationsSum;
  long long simulationsTotal;
  int nbMovesCounted;
  int rootSimulationsAtStart;        // root visits when this move's search began
  FastSmallVector<GobanNode*, true> protectedNodes; // nodes worked on outside the tree lock
  // The classic back-up's hold on a node (rows replaced, zone widened) against the choices made
  // outside the tree lock under unlockChooseMove: the same protection as theirs.
  class ChoiceGuard : public NodeGuard
  {
  public:
    explicit ChoiceGuard(InnerMCGoPlayer* player) : player(player) {}
    void hold(GobanNode* node) override;
    void release(GobanNode* node) override;

  private:
    InnerMCGoPlayer* player;
  };
  ChoiceGuard choiceGuard{this}; // handed to treeUpdatorGlobal
  std::vector<GobanNode*> unstableNodes; // sequences-in-tree variant (emptied each move)
  Goban rootGoban;                   // the position of the current generateOneMove
  double memoryPerNode;              // memory-limit bookkeeping: millions of bytes per node
  int memoryLimitBoardSize;          // board height of the first excess
  int memoryLimitTreeSize;           // node count found too large for that size
  std::atomic<bool> loopDetected;    // a descent ran too deep during this move
  GoPlayer* gnugoPlayer;             // GNU Go child player (owned) of the moves from movesEndWithGnugo
                                     // on; made by endGamePlayerMaker when movesEndWithGnugo < 1000
  double stopSimulationNumber;       // simulations when the stop rule ended the last search
  int lastSearchRootVisits = -1;     // root visits after the last move's search; -1: not searched
  std::chrono::steady_clock::time_point wallDeadline = std::chrono::steady_clock::time_point::max();
                                     // a search stops here whatever its budget (set while idle)

  // One pause of a waiting loop after tries failed attempts: a yield at first, then a short sleep,
  // so that waiting threads leave the processors to the threads they wait for.
  static void pauseWhileWaiting(int tries);

  // Worker index whose thread creation is made to fail (tests of the failure path); -1 none.
  static inline int failThreadCreationForTest = -1;
  // Descents dropped as too deep, process-wide (scheme 4; scheme 0; the job master).
  static inline std::atomic<int> nbDroppedSimulations{0};
  static inline std::atomic<int> nbTooDeepSimulations{0};
  static inline std::atomic<int> nbDroppedMasterPaths{0};
  // Slot scans of the job slaves and calls of showTrainingProgress, process-wide.
  static inline std::atomic<long long> nbSlotScans{0};
  static inline std::atomic<int> nbTrainingProgressCalls{0};

  // The CPU-time budget of the simulations of a move of time seconds.
  static double budgetOfTime(double time);

private:
  void initiateThreadData();
  // Clones worker 0's simulation player until workers 0..workers-1 each have one (no simulation
  // player: nothing). Main thread, before the workers start.
  void prepareSimulationPlayers(int workers);
  // The final lines of a search: simulations, average playout length, time, speed; with a
  // simulation player, how many of the playouts it played.
  void printFinalLine(const CPUTimer& search, long long simulations);
  // One more playout of the Goban road, by simulationPlayer (null: by the playout policy).
  void countPlayout(const GoPlayer* simulationPlayer);
  void addTimeStatistics(const CPUTimer& searchStopwatch, double budget, int simulations, int nbTotalSimulations);
  // The root node of goban, initiated (assertion "node").
  GobanNode* rootNodeOf(const Goban& goban, NodeSequence& path);
  // The mutex of node's one-time initiation: its own in scheme 4 under lock mode 3, else
  // nodeInitiationMutex.
  std::mutex& initiationMutexOf(GobanNode* node);
  // The descent of schemes 1, 2 and the job master from node on board (played on the worker's fast
  // board when onFastBoard); appends to worker t's path; returns the depth reached. passes counts
  // consecutive passes; a second one is not played and ends the descent.
  int descendNew(MoveSelectorGlobal* selector, Goban& board, int t, GobanNode* node, int& passes, bool onFastBoard);
  // The start of a simulation of schemes 1 and 2: worker t's path from the root on board, under
  // the tree mutex. true: the tree mutex released, worker t's mutex held; false: the path was
  // too deep and dropped, nothing held.
  bool descendUnderTreeLock(const Goban& root, Goban& board, int t, GobanNode* rootNode, int& passes);
  // The back-up of schemes 1 and 2 (path kept): all-moves-as-first and plain back-ups, automatic
  // komi, urgencies, longest path.
  void backUpNew(const Goban& root, double value, const Goban& board, int t);
  // score plus a noise uniform in +-noiseLevel, kept within +-points.
  double noisyScore(double score, int points) const;
  // Raises maxSequenceSize to length.
  void noteSequenceLength(int length);
  // board repeats a position of the game or of path (before its last node); key: worker scratch.
  bool repeatsPosition(const Goban& board, const NodeSequence& path, std::vector<unsigned>& key) const;
  // The "depth is too big" report, every 1000th dropped path of scheme 0 from the first.
  void reportTooDeepPath(const Goban& board, const NodeSequence& path, const std::vector<int>& moves, int depth,
                         int securityCounter);
};

} // namespace Zelk
