// OpeningDatabaseRecords: tokens with their line numbers, the checks of every number of a record,
// and the record writers of both formats.
#include "players/openingdatabaserecords_zk.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "board/goban_zk.h"
#include "foundations/fileaccess_zk.h"

namespace Zelk {

namespace {

const size_t longestToken = 64;

bool isInteger(const std::string& token)
{
  // A sign alone, or an empty token, is no integer: "-" and "" give false, "-12" and "+7" give
  // true, "1.5" gives false.
  size_t i = (!token.empty() && (token[0] == '-' || token[0] == '+')) ? 1 : 0;
  if (i == token.size())
    return false;
  for (; i < token.size(); i++)
    if (!std::isdigit((unsigned char)token[i]))
      return false;
  return true;
}

bool isDecimal(const std::string& token)
{
  // The whole token must be consumed by strtod, so "1e5", "inf" and "nan" pass here too; next
  // rejects the counts that are not finite.
  if (token.empty())
    return false;
  char* end = nullptr;
  std::strtod(token.c_str(), &end);
  return end == token.c_str() + token.size();
}

// The integer of a token that isInteger accepts; false when it is outside [low, high].
bool integerIn(const std::string& token, long long low, long long high, long long& value)
{
  // strtoll saturates and sets ERANGE on overflow, so errno is cleared first: a 30-digit token
  // then fails here rather than reading as the largest long long.
  errno = 0;
  const long long v = std::strtoll(token.c_str(), nullptr, 10);
  if (errno != 0 || v < low || v > high)
    return false;
  value = v;
  return true;
}

// A token as it may be shown in a message: at most 24 characters, unprintable ones as '?'.
std::string shown(const std::string& token)
{
  std::string text;
  for (char c : token.substr(0, 24))
    text += std::isprint((unsigned char)c) ? c : '?';
  if (token.size() > 24)
    text += "...";
  return text;
}

bool isBoardPoint(long long move, int size)
{
  if (move == PASSMOVE)
    return true;
  // Points live on a grid of (size + 2) squared with a border row and column on each side; for
  // size 9 the grid is 11 wide, so move 12 is row 0 column 0, while move 11 gives column -1 and is
  // refused.
  if (move < 0 || move >= (long long)(size + 2) * (size + 2))
    return false;
  // The cast to int is in range because the bound above has already limited move.
  const int row = int(move) / (size + 2) - 1, column = int(move) % (size + 2) - 1;
  return row >= 0 && row < size && column >= 0 && column < size;
}

} // namespace

const double OpeningDatabaseRecords::largestCount = FLT_MAX;

std::string OpeningFileReport::describe(const std::string& fileName) const
{
  if (line > 0)
    return fileName + " line " + std::to_string(line) + ": " + fault;
  return fileName + ": " + fault;
}

std::string OpeningFileReport::partialText(const std::string& fileName) const
{
  std::string text = describe(fileName) + (stopped ? ", reading stopped there; " : "; ");
  text += std::to_string(nbKept) + " records kept";
  if (nbDropped > 0)
    text += ", " + std::to_string(nbDropped) + " dropped";
  return text;
}

OpeningDatabaseRecords::OpeningDatabaseRecords(const std::string& fileName, Format format, OpeningFileReport& report)
  : file(nullptr), format(format), report(report)
{
  // The report is reset so that one reused for a second file carries no fault or counts from the
  // first.
  report = OpeningFileReport();
  std::string why;
  file = FileAccess::openForReading(fileName, "r", &why);
  report.opened = file != nullptr;
  if (!file)
    report.fault = why;
}

OpeningDatabaseRecords::~OpeningDatabaseRecords()
{
  if (file)
    std::fclose(file);
}

OpeningDatabaseRecords::TokenKind OpeningDatabaseRecords::nextToken(std::string& token, int& line, bool decimal)
{
  token.clear();
  int ch;
  // Blank lines are skipped here and counted, so line is the line where the token itself starts.
  while ((ch = std::getc(file)) != EOF && std::isspace(ch))
    if (ch == '\n')
      currentLine++;
  line = currentLine;
  if (ch == EOF)
    return END;
  bool tooLong = false;
  while (ch != EOF && !std::isspace(ch)) {
    // Characters beyond longestToken are still read past, so the stream stays at the token's end
    // while the token is cut.
    if (token.size() < longestToken)
      token.push_back(char(ch));
    else
      tooLong = true;
    ch = std::getc(file);
  }
  // The delimiter is kept for lineEndFollows; a newline delimiter is counted here, once.
  tokenEnd = ch;
  if (ch == '\n')
    currentLine++;
  // An overlong run of digits is still a number, one out of any range.
  if (isInteger(token) || (!tooLong && decimal && isDecimal(token)))
    return NUMBER;
  return TEXT;
}

bool OpeningDatabaseRecords::lineEndFollows()
{
  // When tokenEnd is already the newline it is not counted again; when another token follows on
  // the same line, its first character is pushed back and true is still returned.
  int ch = tokenEnd;
  while (ch == ' ' || ch == '\t' || ch == '\r')
    ch = std::getc(file);
  // A last line with no line end after it counts as cut.
  if (ch == EOF)
    return false;
  if (ch != '\n' && ch != tokenEnd)
    std::ungetc(ch, file);
  else if (ch == '\n' && ch != tokenEnd)
    currentLine++;
  return true;
}

void OpeningDatabaseRecords::fault(int line, const std::string& why, bool stops)
{
  if (stops || (report.line == 0 && report.fault.empty())) {
    report.line = line;
    report.fault = why;
  }
  if (stops)
    report.stopped = true;
}

bool OpeningDatabaseRecords::readSize(int& sizeRead)
{
  std::string token;
  int line;
  // Decimals are not allowed here, so "9.0" is text and refused.
  const TokenKind kind = nextToken(token, line, false);
  long long value = 0;
  if (kind == END) {
    fault(0, "no board size at the head of the file", true);
    return false;
  }
  if (kind != NUMBER || !integerIn(token, 1, 19, value)) {
    fault(line, "the board size \"" + shown(token) + "\" is no number from 1 to 19", true);
    return false;
  }
  // The file must match the board dimensions in GobanLocation, not merely be a valid size.
  if (value != GobanLocation::height || value != GobanLocation::width) {
    const std::string held = std::to_string(value) + "x" + std::to_string(value);
    fault(line, "holds " + held + " positions, the board is " + std::to_string(GobanLocation::height) + "x" +
                    std::to_string(GobanLocation::width),
          true);
    return false;
  }
  if (!lineEndFollows()) {
    fault(line, "size line cut short by the end of the file", true);
    return false;
  }
  // next uses this size for the key length and the move check.
  size = int(value);
  sizeRead = size;
  report.size = size;
  return true;
}

bool OpeningDatabaseRecords::next(Record& record)
{
  const int keyLength = Goban::gobanKeySize(size, size);
  std::string token;
  int line;
  for (;;) {
    TokenKind kind = nextToken(token, line, false);
    if (kind == END) {
      // whole is set only here, at a clean end of file with no drop and no stop.
      report.whole = report.nbDropped == 0 && !report.stopped;
      return false;
    }
    if (kind == TEXT) {
      fault(line, "unreadable text \"" + shown(token) + "\" where a record starts", true);
      return false;
    }
    record.line = line;
    record.key.assign(keyLength, 0);
    record.wins = record.losses = 0;
    std::string outOfRange; // the first number of the record out of its range
    // A book record holds key, move, wins and losses; with a key of 4 words that is 7 numbers, and
    // a key-and-move record holds 5.
    const int nbNumbers = keyLength + (format == BOOK ? 3 : 1);
    for (int i = 0; i < nbNumbers; i++) {
      const bool isCount = i > keyLength;
      if (i > 0) {
        kind = nextToken(token, line, isCount);
        if (kind == END) {
          fault(record.line, "record cut short by the end of the file", true);
          return false;
        }
        if (kind == TEXT) {
          fault(line, "unreadable text \"" + shown(token) + "\" in a record", true);
          return false;
        }
      }
      // After the first number out of range, the rest are still read, so the record's end is found
      // and text or a cut still stops reading.
      if (!outOfRange.empty())
        continue;
      long long value = 0;
      if (i < keyLength) {
        // Both the signed and the unsigned spelling of a word give the same bits: -1 and
        // 4294967295 both store 0xFFFFFFFF.
        if (integerIn(token, -2147483648LL, 4294967295LL, value))
          record.key[i] = unsigned(std::uint32_t(value));
        else
          outOfRange = "key word " + shown(token) + " is out of range";
      } else if (i == keyLength) {
        // The wide bound only keeps strtoll's result meaningful; isBoardPoint decides which moves
        // are accepted.
        if (integerIn(token, -(1LL << 40), 1LL << 40, value) && isBoardPoint(value, size))
          record.move = Location(value);
        else
          outOfRange = "move " + shown(token) + " is no point of the " + std::to_string(size) + "x" +
                       std::to_string(size) + " board";
      } else {
        // Counts are read in single precision, so a value above FLT_MAX becomes infinite and is
        // refused, and 16777217 is kept as 16777216.
        const float count = std::strtof(token.c_str(), nullptr);
        if (std::isfinite(count) && count >= 0)
          (i == keyLength + 1 ? record.wins : record.losses) = double(count);
        else
          outOfRange = "count " + shown(token) + " is out of range (0 to 3.4e38)";
      }
    }
    // The line end is checked for dropped records too, so a cut last record stops reading instead
    // of being dropped.
    if (!lineEndFollows()) {
      fault(record.line, "record cut short by the end of the file", true);
      return false;
    }
    if (outOfRange.empty())
      if (const char* problem = Goban::gobanKeyProblem(record.key))
        outOfRange = std::string("bad position key (") + problem + ")";
    if (!outOfRange.empty()) {
      drop(record, outOfRange);
      continue;
    }
    return true;
  }
}

void OpeningDatabaseRecords::drop(const Record& record, const std::string& why)
{
  report.nbDropped++;
  fault(record.line, why, false);
}

bool OpeningDatabaseRecords::writeSizeLine(std::FILE* file, int size)
{
  // Each writer flushes so that ferror reflects this line's write.
  std::fprintf(file, "%i\n", size);
  std::fflush(file);
  return !std::ferror(file);
}

namespace {

void writeKey(std::FILE* file, const std::vector<unsigned>& key)
{
  // Words of 2^31 and more are written negative and read back to the same bits.
  for (unsigned word : key)
    std::fprintf(file, "%i ", int(std::int32_t(word)));
}

} // namespace

std::string OpeningDatabaseRecords::keyAndMoveLine(const std::vector<unsigned>& key, Location move)
{
  std::string line;
  for (unsigned word : key)
    line += std::to_string(int(std::int32_t(word))) + " ";
  return line + std::to_string(int(move)) + "\n";
}

bool OpeningDatabaseRecords::writeKeyAndMove(std::FILE* file, const std::vector<unsigned>& key, Location move)
{
  const std::string line = keyAndMoveLine(key, move);
  std::fwrite(line.data(), 1, line.size(), file);
  std::fflush(file);
  return !std::ferror(file);
}

bool OpeningDatabaseRecords::writeBookRecord(std::FILE* file, const std::vector<unsigned>& key, Location move,
                                             double wins, double losses)
{
  // The counts are checked before anything is written, so a refused record leaves no partial line.
  for (double count : {wins, losses})
    if (!std::isfinite(count) || count < 0 || count > largestCount)
      return false;
  writeKey(file, key);
  std::fprintf(file, "%i ", int(move));
  // With %f the largest count prints as 46 characters, within longestToken, so it reads back as
  // one token.
  std::fprintf(file, "%f %f\n", wins, losses);
  std::fflush(file);
  return !std::ferror(file);
}

} // namespace Zelk
