#pragma once
// OpeningDatabaseRecords: the one reader and the one writer of the two opening file formats. Both
// start with a size line; a record is the words of a position key and a move, followed in a book
// file (Database3) by the move's wins and losses, and alone in a key-and-move file. Every number
// read is checked against what the format can mean. One object reads one file, on one thread.

#include <cstdio>
#include <string>
#include <vector>

#include "board/gobanlocation_zk.h"

namespace Zelk {

// How the read of an opening file went, for the caller to report.
struct OpeningFileReport {
  bool opened = false;   // the file could be opened
  int size = 0;          // board size of its size line, 0 until that line is read and accepted
  bool whole = false;    // read to its end with every record accepted
  bool stopped = false;  // reading stopped at the fault: what follows it was not read
  int line = 0;          // line of the first fault, 0 when there is none
  std::string fault;     // the first fault, "" when there is none
  int nbKept = 0;        // records the caller kept
  int nbDropped = 0;     // records dropped for a fault

  // "<file> line <n>: <fault>", or "<file>: <fault>" for a fault outside the records.
  std::string describe(const std::string& fileName) const;
  // Where and why the read of fileName went wrong, then how many records were kept and dropped.
  std::string partialText(const std::string& fileName) const;
};

class OpeningDatabaseRecords {
public:
  enum Format { BOOK, KEY_AND_MOVE };
  struct Record {
    std::vector<unsigned> key; // position key, checked for the file's board size
    Location move = PASSMOVE;  // pass or a point of the board
    double wins = 0;           // book only: finite, 0 .. largestCount
    double losses = 0;         // book only: finite, 0 .. largestCount
    int line = 0;              // line where the record starts
  };

  // Largest count a book file can hold: its counts are read as single-precision numbers.
  static const double largestCount;

  // ---- reading ----
  // Opens fileName; report.opened tells whether it could be.
  OpeningDatabaseRecords(const std::string& fileName, Format format, OpeningFileReport& report);
  ~OpeningDatabaseRecords();
  OpeningDatabaseRecords(const OpeningDatabaseRecords&) = delete;
  OpeningDatabaseRecords& operator=(const OpeningDatabaseRecords&) = delete;
  // Reads the size line; false, with the fault in the report, when it is missing, outside 1..19, or
  // not the size of the current board. size gets the size read.
  bool readSize(int& size);
  // The next record whose numbers are all in range. A record with a number out of range is dropped
  // and the next one read; text that is no number, or a record cut short by the end of the file,
  // stops the reading. false at the end of the file or where reading stopped; report.whole is then
  // set when no record was dropped.
  bool next(Record& record);
  // The caller drops record for why: counted and, when it is the first fault, noted.
  void drop(const Record& record, const std::string& why);

  // ---- writing ----
  // Each writes one line of its format and flushes it; false when the stream has failed.
  static bool writeSizeLine(std::FILE* file, int size);
  static bool writeKeyAndMove(std::FILE* file, const std::vector<unsigned>& key, Location move);
  // The line writeKeyAndMove writes, with its line end.
  static std::string keyAndMoveLine(const std::vector<unsigned>& key, Location move);
  // false, writing nothing, for a count the reader would refuse (not finite, negative or above
  // largestCount).
  static bool writeBookRecord(std::FILE* file, const std::vector<unsigned>& key, Location move, double wins,
                              double losses);

private:
  enum TokenKind { END, NUMBER, TEXT };
  // The next whitespace-separated token: END at the end of the file, TEXT when it is no number
  // (counts accept decimals, key words and moves only integers).
  TokenKind nextToken(std::string& token, int& line, bool decimal);
  // After the last word of a line: whether its line end follows (blanks allowed before it); a
  // file that ends first was cut inside that line.
  bool lineEndFollows();
  void fault(int line, const std::string& why, bool stops);

  std::FILE* file;
  Format format;
  OpeningFileReport& report;
  int size = 0;
  int currentLine = 1;
  int tokenEnd = EOF; // the character that ended the last token (EOF at the end of the file)
};

} // namespace Zelk
