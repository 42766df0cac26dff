// ExperimentMode: one row of the experiment dispatcher's table: a mode word and the small function
// that calls the mode in its own form and gives the dispatcher's result. The table is split by
// topic: each experimentmodes<topic>_zk.cpp file holds the rows of its topic and hands them out
// through one function of ExperimentModes. Constant data, read on the main thread.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundations/fileaccess_zk.h"

namespace Zelk {

class Goban;
class Database3;

struct ExperimentMode
{
  using Run = bool (*)(int& argc, char**& argv);

  int number;          // place in the order of comparison, 1..nbModes
  const char* word;    // the mode word, compared whole and case-sensitively
  Run run;             // calls the mode; its result is the dispatcher's
};

namespace ExperimentModes {

inline constexpr int nbModes = 62; // rows of the table

// ================= The rows, by topic =================
// Each span holds the topic's rows in any order; numbers and words are unique over all topics.
std::span<const ExperimentMode> gameModes();         // self-play and the console game
std::span<const ExperimentMode> playoutTestModes();  // speed and playout tests
std::span<const ExperimentMode> boardTestModes();    // board unit tests
std::span<const ExperimentMode> otherModes();        // large-board images, fast board, the two empty words
std::span<const ExperimentMode> tournamentModes();   // matches, tournaments, position values
std::span<const ExperimentMode> openingModes();      // opening books and the server test
std::span<const ExperimentMode> clusterModes();      // the distributed search worker
std::span<const ExperimentMode> learningPlayerModes(); // learning files of the learning player
std::span<const ExperimentMode> learningModes();     // pattern learning, filter and policy optimisation
std::span<const ExperimentMode> collectionModes();   // learning from game collections

// Every row of every topic, sorted by number (the order of comparison).
std::vector<ExperimentMode> allModes();

// ================= Helpers of the rows =================
// Prints "zelk: experiment mode <word>: <reason>" on standard error (never silenced) and returns
// false: a mode refusing its options before it starts.
bool refuse(const char* word, const std::string& reason);
// The lock of fileName (what names it: "book", "file") held for the run of a mode that continues
// it; null, after refuse naming the file, when another run holds it or it cannot be taken.
std::unique_ptr<FileLock> lockForRun(const char* word, const char* what, const std::string& fileName);
// Loads the stored positions of a book file (such as "resPositions") into book; false, after refuse
// naming the file and, for a damaged one, the line and the cause, unless it is read whole and
// holds a position.
bool loadStoredPositions(const char* word, const std::string& fileName, Database3& book);
// true, after refuse naming option cfgMode, when boards keep no common-fate graph (cfgMode 0):
// the modes that take zones from the graph cannot run.
bool graphRefused(const char* word);
// true, after refuse naming the setting, when a tree-search player of MoveSelector1 cannot search
// under the program-wide search settings (SearchSettings::configurationError, or a simulation
// scheme other than 0).
bool selector1SearchRefused(const char* word);
// Waits for a key: reads one character of standard input; returns at once at end of input.
void waitForKey();
// Sizes the program's board for size x size, as GTP "boardsize" does: the board geometry, the
// bitmap statics and, for sizes the fast board holds (up to 19), the fast board's size.
void useBoardSize(int size);
// Sizes the board with useBoardSize when size is from smallest to 19 and returns true; otherwise
// refuses naming option gobanSize.
bool useBoardSizeOption(const char* word, int size, int smallest);
// The speed report in print mode 3: "average game length:%4.2f" (the sum divided by the games in
// whole numbers) when withLength, then "Time used:%f seconds.(%7.2f games/sec)"; "n/a" in place
// of a figure that would divide by zero.
void printSpeedReport(int nbGames, long long lengthSum, double seconds, bool withLength);
// One timed game of playout policy on goban: moves drawn and played until two passes in a row,
// or until the move counter reaches 202 ("loop infinite! i=<game>" printed). Returns the length,
// 202 for a game cut by the limit.
int playTimedGame(Goban& goban, int policy, int game);

} // namespace ExperimentModes
} // namespace Zelk
