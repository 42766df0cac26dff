#pragma once
// Database3: the opening book. Positions are stored once per symmetry class under their canonical
// key (the smallest key over the eight board symmetries), each with the moves played there and their
// wins and losses, moves in the orientation of the canonical key. Owned by a player or the GTP
// engine; used by one thread at a time (the main thread), so it takes no lock.

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "board/gobanlocation_zk.h"

namespace Zelk {

class Goban;
struct OpeningFileReport;

// Games a position must exceed before chooseMove plays from the book; written once at start-up.
extern int minimumDatabaseUse;

class Database3 {
public:
  typedef std::vector<unsigned> Key;
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };
  // Move of a position -> index of its entry in values; ordered, so moves are visited by location.
  typedef std::map<Location, int> MoveTable;
  typedef std::unordered_map<Key, double, KeyHash> KeyValues;
  typedef std::unordered_map<Key, int, KeyHash> KeyMarks;

  // ---- construction ----
  // Empty book for boardSize x boardSize positions (1..19).
  Database3(int boardSize, bool useOldFormat);
  // Empties the table and the entries; the size and useOldFormat stay.
  void clear();

  // ---- symmetries ----
  // The smallest key over the eight transforms of position, with the earliest transform (rotation
  // quarter turns, then the mirror) that gives it, in the order (0,0),(0,1),(1,0),...,(3,1).
  Key canonicalKey(const Goban& position, int& rotation, bool& mirror) const;
  // A point of position's board in the canonical orientation of that transform.
  static Location toCanonicalLocation(const Goban& position, Location location, int rotation, bool mirror);
  // The inverse: a canonical point back to position's orientation.
  static Location fromCanonicalLocation(const Goban& position, Location location, int rotation, bool mirror);

  // ---- adding and reading counts ----
  // Index of the entry (key, move), created with [0,0] when absent; key and move used unchanged.
  int getOrCreateIndex(const Key& key, Location move);
  // Adds the counts to (key, move) as given (already canonical); false, changing nothing, when
  // refuseSmall is set and wins + losses < 2, or when a sum would pass the largest count a book file
  // holds (OpeningDatabaseRecords::largestCount). The two ints are unused.
  bool addValues(const Key& key, Location move, double wins, double losses, int, int, bool refuseSmall);
  // Canonicalises (position, move) and adds the counts. With checkLegality every transformed move must
  // be legal on its transformed board, else the boards are shown and false is returned, storing nothing.
  bool addValues(const Goban& position, Location move, double wins, double losses, bool refuseSmall,
                 bool checkLegality);
  // Whether move is legal on position and its transform on each of the eight transformed boards;
  // nothing is shown.
  static bool isLegalInEverySymmetry(const Goban& position, Location move);
  // wins / (wins + losses) of (key, move), 0 when absent or both 0; the counts go to wins and losses.
  double valueForThisMove(const Key& key, Location move, double& wins, double& losses) const;
  // valueForThisMove of the canonical form of (position, move).
  double getValuesOfMove(const Goban& position, Location move, double& wins, double& losses) const;
  bool isMoveInDatabase(const Key& key, Location move) const;
  bool isInDatabase(const Goban& position) const;
  // Sum of wins + losses over the position's moves other than pass, truncated; 0 when absent.
  int nbRepresentativesOfGobanInDatabase(const Goban& position) const;
  // One (key, move) pair per stored entry, pass moves included.
  void getAllEntries(std::vector<Key>& keys, std::vector<Location>& moves) const;

  // ---- move choice ----
  // Best-scored stored move of the position, in its orientation; false (move untouched) when the
  // position is absent, its total is not above minimumDatabaseUse, the best move would be illegal on
  // position, or no move scores above -1 (then move is pass). value gets the best score when given.
  bool chooseMove(const Goban& position, Location& move, double* value, bool verbose, bool pessimistic) const;
  // With probability min(1, total/200): the move with the best mean + c x sqrt(0.2 ln(total) / tot).
  bool chooseAMoveWithUCT(const Goban& position, Location& move, double c) const;
  // With probability min(1, total/200): a move drawn in proportion to its optimistic score, or with
  // useBest the optimistic chooseMove.
  bool chooseAMoveRandomly(const Goban& position, Location& move, bool useBest) const;
  // Shows every stored position with the proposed move, waiting for a key on standard input each time.
  void showInteractively() const;

  // ---- files ----
  // Adds the records of a book file; true when it was read whole. A record with a number out of
  // range, a bad position key, or counts that would sum past what the file can hold is dropped and
  // the rest read; text that is no number, or a record cut short, stops the reading (the records
  // before stay). false too when the file cannot be opened or its size line is bad or is not the
  // current board size. Records whose wins + losses are 0 are skipped, and below 2 too unless
  // keepSmallTotals (a generation mode continuing its own book, whose entries start at one game).
  // With report, how the read went is left there for the caller to tell; without, a partial read
  // is told in a warning line.
  bool addFromFile(const std::string& fileName, bool, bool keepSmallTotals = false,
                   OpeningFileReport* report = nullptr);
  // clear(), then addFromFile.
  bool loadFromFile(const std::string& fileName, bool, bool keepSmallTotals = false,
                    OpeningFileReport* report = nullptr);
  // Writes every entry; overwrite writes a file beside fileName and renames it over fileName once
  // whole, else records are appended (a size line is written when the file is missing or empty).
  // False for an empty book or a write failure (errno then holds the system's cause).
  bool saveToFile(const char* fileName, bool overwrite) const;
  // Estimates every position and writes prefix.scores and one SGF file per position. false at the
  // first file that cannot be written, with "<file> cannot be written (<system error>)" in why.
  bool saveToSGF(const char* prefix, double lambda, std::string& why) const;
  // Estimated value of the stored position key, memoised in the two maps. A cycle of stored moves
  // meets a position under computation as one without successors, valued by the move leading to it.
  double computePositionEstimates(double lambda, double c, const Key& key, KeyValues& allPositionValues,
                                  KeyValues& allPositionWeights) const;
  // Marks every position reachable from the stored position key through stored moves.
  void iterativeMarkPositions(const Key& key, KeyMarks& marks) const;

  // ---- data ----
  std::unordered_map<Key, MoveTable, KeyHash> allGobans;  // canonical key -> its moves
  std::vector<std::vector<double> > values;               // per entry: [wins, losses]
  int nbGobans;                                           // positions created since the last clear
  bool useOldFormat;                                      // file records hold real, not canonical, pairs
  int gobanSize;                                          // lines of the book's square boards

private:
  double computeEstimate(double lambda, double c, const Key& key, KeyValues& allPositionValues,
                         KeyValues& allPositionWeights, std::unordered_set<Key, KeyHash>& inProgress) const;
  // The successor of key after move, canonical; false when the move cannot be played there.
  bool successorKey(const Key& key, Location move, Key& successor) const;
  bool writeRecords(std::FILE* file, int size) const;
};

} // namespace Zelk
