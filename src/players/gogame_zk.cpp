/*
 * Holds one game of Go as set-up stones plus a move list, replays it on its own Goban, and reads
 * and writes it as SGF. readSGF takes the main line of an SGF text: the root gives the size, komi,
 * handicap, side to move and result, and later nodes add set-up nodes (laterSetups) and moves.
 * Each of these is checked by playing it on replayGoban; the first one the board refuses ends the
 * record, and the reason goes into damage. currentMoveNumber and replayGoban move forward
 * together: resetReplay places the set-up stones, and nextGoban and gobanAtMove play on from
 * there. toSGF writes the same structures back out, and setFromGoban turns a single position into
 * stones, each followed by a pass.
 */
#include "players/gogame_zk.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundations/assert_zk.h"
#include "foundations/fileaccess_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

namespace {

// SGF text files are small; anything longer is not a game record of ours.
const long maxSgfBytes = 16L * 1024 * 1024;

std::string formatReal(double value)
{
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

// Only ']' and backslash get a backslash in front: "a]b" becomes "a\]b". readNode undoes this by
// taking the character after any backslash as it is.
std::string escapeValue(const std::string& text)
{
  std::string out;
  for (char c : text) {
    if (c == ']' || c == '\\')
      out += '\\';
    out += c;
  }
  return out;
}

// Prints a reader's complaint on standard error whatever the print mode.
void complain(const char* what, const char* where)
{
  // Pushing and popping the output settings hands the caller back its print mode after the
  // message.
  GoTools::pushOutputSettings();
  GoTools::setPrintMode(0);
  GoTools::print("%s %s\n", what, where);
  GoTools::popOutputSettings();
}

} // namespace

// A blank record on a size x size board; it is valid from the start because nothing was read.
GoGame::GoGame(int size)
    : komi(0.0), firstColor(BLACK), currentMoveNumber(0), boardSize(size), result(0.0), resultKnown(false), resignedColor(EMPTY),
      valid(true), replayGoban(size, size)
{
}

// replayGoban starts as a copy of position, so its size matches before setFromGoban rebuilds the
// moves.
GoGame::GoGame(const Goban& position)
    : komi(0.0), firstColor(BLACK), currentMoveNumber(0), boardSize(position.heightOfGoban), result(0.0), resultKnown(false),
      resignedColor(EMPTY), valid(true), replayGoban(position)
{
  setFromGoban(position);
}

// The 19 and the GobanLocation sizes are only starting values: readSGF resizes to SZ, and after a
// failure boardSize falls back to the replay board's height. It prints an error when the record is
// invalid, and a warning when the record is kept but not whole.
GoGame::GoGame(const char* path)
    : komi(0.0), firstColor(BLACK), currentMoveNumber(0), boardSize(19), result(0.0), resultKnown(false), resignedColor(EMPTY),
      valid(false), replayGoban(GobanLocation::height > 0 ? GobanLocation::height : 19,
                                GobanLocation::width > 0 ? GobanLocation::width : 19)
{
  readFile(path);
  if (!valid)
    complain("Error while reading SGF files", path ? path : "(null)");
  else if (!damage.empty())
    complain(("Warning: the SGF record is not whole (" + damage + "); moves kept up to there:").c_str(), path);
}

// Prints nothing: why receives damage, which is empty only for a whole record, and valid tells an
// unreadable file apart from a damaged but kept record.
GoGame::GoGame(const char* path, std::string& why)
    : komi(0.0), firstColor(BLACK), currentMoveNumber(0), boardSize(19), result(0.0), resultKnown(false), resignedColor(EMPTY),
      valid(false), replayGoban(GobanLocation::height > 0 ? GobanLocation::height : 19,
                                GobanLocation::width > 0 ? GobanLocation::width : 19)
{
  readFile(path);
  why = damage;
}

void GoGame::readFile(const char* path)
{
  std::string problem = "cannot be opened";
  // openForReading may replace the default reason with its own.
  std::FILE* file = path ? FileAccess::openForReading(path, "r", &problem) : nullptr;
  if (!file) {
    damage = problem;
    boardSize = replayGoban.heightOfGoban;
    return;
  }
  std::string text;
  char buffer[4096];
  size_t got;
  // The size is checked before each append, so text can end up at most one buffer past the limit;
  // that overshoot is what marks the file as too large below.
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && (long)text.size() <= maxSgfBytes)
    text.append(buffer, got);
  const bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (readError || (long)text.size() > maxSgfBytes) {
    // maxSgfBytes >> 20 turns the byte limit into whole megabytes, which gives "is larger than 16
    // MB".
    damage = readError ? "cannot be read" : "is larger than " + std::to_string(maxSgfBytes >> 20) + " MB";
  } else if (!readSGF(text)) {
    // Any damage found by readSGF itself is kept in parentheses after the general reason.
    damage = "is not a game record" + (damage.empty() ? std::string() : " (" + damage + ")");
  }
  // An invalid record keeps boardSize equal to the replay board's size, so sgfPoint and pointOfSgf
  // agree with that board.
  if (!valid)
    boardSize = replayGoban.heightOfGoban;
}

GoGame::~GoGame() {}

void GoGame::addMove(Location move) { moveList.push_back(move); }

void GoGame::removeLastMove()
{
  if (!moveList.empty())
    moveList.pop_back();
  // The position is pulled back so that the replay never points past the shortened list.
  if (currentMoveNumber > (int)moveList.size())
    currentMoveNumber = (int)moveList.size();
}

Location GoGame::move(int moveNumber) const
{
  ZK_ASSERT(moveNumber<(int)moveList.size());
  ZK_ASSERT(moveNumber >= 0);
  return moveList[moveNumber];
}

// The result, resignation, valid and damage are left alone; readSGF resets them itself.
void GoGame::clear()
{
  moveList.clear();
  handicapStones.clear();
  whiteStones.clear();
  laterSetups.clear();
  firstColor = BLACK;
  currentMoveNumber = 0;
  komi = 0.0;
}

void GoGame::setHandicap(const std::vector<Location>& stones)
{
  handicapStones = stones;
  // With handicap stones, White moves first.
  firstColor = stones.empty() ? BLACK : WHITE;
}

StoneColor GoGame::colorOfMove(int moveNumber) const
{
  // Even move numbers belong to firstColor and odd ones to the other colour, found as 3 -
  // firstColor.
  return moveNumber % 2 == 0 ? firstColor : StoneColor(3 - firstColor);
}

void GoGame::setResult(double score)
{
  result = score;
  resultKnown = true;
}

void GoGame::setResigned(StoneColor color) { resignedColor = color; }

std::string GoGame::resultText() const
{
  // A resignation outranks a numeric result. A positive result is a Black win: 2.5 gives "B+2.5",
  // -0.5 gives "W+0.5", and exactly 0 gives "0".
  if (resignedColor == BLACK)
    return "W+R";
  if (resignedColor == WHITE)
    return "B+R";
  if (!resultKnown)
    return "";
  if (result > 0)
    return "B+" + formatReal(result);
  if (result < 0)
    return "W+" + formatReal(-result);
  return "0";
}

// Each set-up stone is played by its own colour and then followed by a pass, so the same colour
// moves again. A stone that cannot be placed (not a point, already taken or illegal) makes the
// result false, but the remaining stones are still placed.
bool GoGame::resetReplay()
{
  replayGoban.clearGoban();
  currentMoveNumber = 0;
  bool placed = true;
  for (StoneColor color : {BLACK, WHITE}) {
    const std::vector<Location>& stones = color == BLACK ? handicapStones : whiteStones;
    // A pass first when the other colour is to move, so that these stones go down in their own
    // colour.
    if (!stones.empty() && replayGoban.playerColor != color)
      replayGoban.playMoveOnGoban(PASSMOVE);
    for (Location stone : stones) {
      if (stone > 0 && replayGoban.getStateAt(stone) == EMPTY && replayGoban.isLegal(stone))
        replayGoban.playMoveOnGoban(stone);
      else
        placed = false;
      replayGoban.playMoveOnGoban(PASSMOVE);
    }
  }
  // A last pass when needed, so that firstColor makes move 0.
  if (replayGoban.playerColor != firstColor)
    replayGoban.playMoveOnGoban(PASSMOVE);
  // A placed stone captured by a later one is no set-up either.
  for (StoneColor color : {BLACK, WHITE})
    for (Location stone : color == BLACK ? handicapStones : whiteStones)
      placed = placed && replayGoban.getStateAt(stone) == color;
  return placed;
}

bool GoGame::playOnReplay(Location move)
{
  // A negative location is refused without touching the board.
  if (move < 0 || !replayGoban.isLegal(move))
    return false;
  replayGoban.playMoveOnGoban(move);
  return true;
}

// Applies every later set-up recorded before moveNumber, in the order black, white, empty, so a
// point listed under both AB and AE ends up empty. A false return leaves the board already
// changed.
bool GoGame::applySetupBefore(int moveNumber, Goban& board) const
{
  for (const SetupNode& node : laterSetups) {
    if (node.beforeMove != moveNumber)
      continue;
    for (StoneColor color : {BLACK, WHITE, EMPTY})
      for (Location point : color == BLACK ? node.black : color == WHITE ? node.white : node.empty)
        board.setStone(point, color, true);
    // The key test refuses a string without a liberty; a ko point of the old position means nothing.
    board.koLocation = 0;
    if (Goban::gobanKeyProblem(board.getGobanKey()))
      return false;
    // Stones placed by force bypass the normal move logic, so the board's derived state is rebuilt
    // here.
    board.recalculateGobanAfterForcedChangement();
  }
  return true;
}

Goban GoGame::nextGoban()
{
  // At move 0 the set-up stones are placed first.
  if (currentMoveNumber == 0)
    resetReplay();
  // A refused step leaves currentMoveNumber unchanged, so the same board is returned; at the end
  // of the list the last board is returned.
  if (currentMoveNumber < (int)moveList.size() && applySetupBefore(currentMoveNumber, replayGoban) &&
      playOnReplay(moveList[currentMoveNumber]))
    currentMoveNumber++;
  return replayGoban;
}

Goban GoGame::gobanAtMove(int n)
{
  // Going backwards replays from the set-up: at move 30, asking for 10 resets and plays 10 moves,
  // while asking for 40 goes on from 30.
  if (n < currentMoveNumber || currentMoveNumber == 0)
    resetReplay();
  // Stops at a refused move or at the end of the list, so the board returned can be earlier than
  // n.
  while (currentMoveNumber < n && currentMoveNumber < (int)moveList.size()) {
    if (!applySetupBefore(currentMoveNumber, replayGoban) || !playOnReplay(moveList[currentMoveNumber]))
      break;
    currentMoveNumber++;
  }
  return replayGoban;
}

void GoGame::showMoves(int from)
{
  GoTools::print("In all %i moves.", (int)moveList.size());
  // A negative from is treated as 0.
  for (int i = std::max(0, from); i < (int)moveList.size(); i++)
    replayGoban.textModeShowPosition(moveList[i]);
  GoTools::print("\n");
}

// Worked example with Black stones a and b, White stone c, White's last move d, and Black to move:
// a, pass, b, pass, pass, c, pass, d. The colours alternate from Black, so d is White's move and
// Black moves next. With White to move instead, one more pass comes before d.
void GoGame::setFromGoban(const Goban& position)
{
  clear();
  const int height = position.heightOfGoban;
  const int width = position.widthOfGoban;
  const Location last = position.lastPlayedMove;
  for (StoneColor color : {BLACK, WHITE}) {
    if (color == WHITE)
      moveList.push_back(PASSMOVE);
    for (int row = 0; row < height; row++)
      for (int column = 0; column < width; column++) {
        // Points are numbered row by row with a one-point border: on a 9-wide board, row 0 column
        // 0 is 1 x 11 + 1 = 12.
        Location location = (row + 1) * (width + 2) + column + 1;
        // The last move is skipped here and written at the very end, so it becomes the record's
        // last move.
        if (location == last || position.getStateAt(location) != color)
          continue;
        moveList.push_back(location);
        moveList.push_back(PASSMOVE);
      }
  }
  if (!position.isBlacksTurn())
    moveList.push_back(PASSMOVE);
  moveList.push_back(last > 0 ? last : PASSMOVE);
}

void GoGame::setStartPosition(const Goban& position)
{
  // The position becomes set-up stones with no moves, and the side to move decides firstColor.
  clear();
  const int width = position.widthOfGoban;
  for (int row = 0; row < position.heightOfGoban; row++)
    for (int column = 0; column < width; column++) {
      const Location location = (row + 1) * (width + 2) + column + 1;
      if (position.getStateAt(location) == BLACK)
        handicapStones.push_back(location);
      else if (position.getStateAt(location) == WHITE)
        whiteStones.push_back(location);
    }
  firstColor = position.isBlacksTurn() ? BLACK : WHITE;
}

std::string GoGame::sgfPoint(Location move) const
{
  // A location of 0 or less is written as an empty value, SGF's pass.
  if (move <= 0)
    return "";
  // On 19x19 (width 21), location 22 gives row 0 and column 0, which is "aa".
  int row = move / (boardSize + 2) - 1;
  int column = move % (boardSize + 2) - 1;
  std::string text;
  text += (char)('a' + column);
  text += (char)('a' + row);
  return text;
}

Location GoGame::pointOfSgf(const std::string& value) const
{
  // "tt" is taken as a pass; a malformed value gives -1, which callers treat as an error.
  if (value.empty() || value == "tt")
    return PASSMOVE;
  if (value.size() != 2 || value[0] < 'a' || value[0] > 'z' || value[1] < 'a' || value[1] > 'z')
    return -1;
  int column = value[0] - 'a';
  int row = value[1] - 'a';
  // A point that isOutside rejects becomes a pass rather than an error.
  if (isOutside(row, column))
    return PASSMOVE;
  // Example on 19x19: "cd" is column 2, row 3, which gives 4 x 21 + 3 = 87.
  return (row + 1) * (boardSize + 2) + column + 1;
}

std::string GoGame::toSGF(const std::string& gameName) const
{
  std::string text = "(;FF[4]GM[1]SZ[" + std::to_string(boardSize) + "]KM[" + formatReal(komi) + "]";
  if (!handicapStones.empty()) {
    // Black stones beside white ones are a set-up position, not a handicap.
    if (whiteStones.empty())
      text += "HA[" + std::to_string(handicapStones.size()) + "]";
    text += "AB";
    for (Location stone : handicapStones)
      text += "[" + sgfPoint(stone) + "]";
  }
  if (!whiteStones.empty()) {
    text += "AW";
    for (Location stone : whiteStones)
      text += "[" + sgfPoint(stone) + "]";
  }
  // Without moves the reader would take the side to move from the set-up alone.
  const StoneColor readFirst = handicapStones.empty() || !whiteStones.empty() ? BLACK : WHITE;
  if (moveList.empty() && firstColor != readFirst)
    text += firstColor == BLACK ? "PL[B]" : "PL[W]";
  text += "GN[" + escapeValue(gameName) + "]";
  std::string resultValue = resultText();
  if (!resultValue.empty())
    text += "RE[" + resultValue + "]";
  // The loop runs one step past the last move, so a set-up recorded after the final move is still
  // written.
  for (int i = 0; i <= (int)moveList.size(); i++) {
    for (const SetupNode& node : laterSetups) {
      if (node.beforeMove != i)
        continue;
      text += ";";
      // Each later set-up becomes its own node; AB, AW and AE are written only when they have
      // points.
      const std::pair<const char*, const std::vector<Location>*> properties[] = {
          {"AB", &node.black}, {"AW", &node.white}, {"AE", &node.empty}};
      for (const auto& [name, points] : properties) {
        if (!points->empty())
          text += name;
        for (Location point : *points)
          text += "[" + sgfPoint(point) + "]";
      }
    }
    if (i < (int)moveList.size())
      text += std::string(colorOfMove(i) == BLACK ? ";B[" : ";W[") + sgfPoint(moveList[i]) + "]";
  }
  text += ")\n";
  return text;
}

bool GoGame::saveSGF(const std::string& fileName, const std::string& gameName, std::string* why) const
{
  const std::string text = toSGF(gameName);
  ReplacingFile file(fileName + ".sgf");
  // commit is told whether every byte was written.
  if (file.good() && file.commit(std::fwrite(text.data(), 1, text.size(), file.get()) == text.size()))
    return true;
  // errno is whatever the failed write or open left behind.
  const std::string failure = fileName + ".sgf cannot be written (" + std::strerror(errno) + ")";
  // With why the message goes to the caller; without it, a warning goes to standard error.
  if (why)
    *why = failure;
  else
    std::fprintf(stderr, "Warning: the game record %s\n", failure.c_str());
  return false;
}

namespace {

// One SGF property: the name, with uppercase letters only, and its raw values in order.
struct SgfProperty {
  std::string name;
  std::vector<std::string> values;
};

// One node's properties from text at position pos (just after its ';'); pos ends on the character
// that ends the node (';', '(', ')' or the end). False for a value left open or a junk character.
bool readNode(const std::string& text, size_t& pos, std::vector<SgfProperty>& properties)
{
  properties.clear();
  while (pos < text.size()) {
    char c = text[pos];
    if (c == ';' || c == '(' || c == ')')
      return true;
    if (std::isspace((unsigned char)c)) {
      pos++;
      continue;
    }
    if (!std::isalpha((unsigned char)c))
      return false;
    SgfProperty property;
    while (pos < text.size() && std::isalpha((unsigned char)text[pos])) {
      // Lowercase letters are dropped from the name, so "AddBlack" is read as "AB".
      if (std::isupper((unsigned char)text[pos]))
        property.name += text[pos];
      pos++;
    }
    // Spaces may stand between the name and its first '['.
    while (pos < text.size() && std::isspace((unsigned char)text[pos]))
      pos++;
    if (pos >= text.size() || text[pos] != '[')
      return false;
    // A property can have several values, as in AB[aa][bb].
    while (pos < text.size() && text[pos] == '[') {
      std::string value;
      pos++;
      bool closed = false;
      while (pos < text.size()) {
        char v = text[pos++];
        // A backslash takes the next character as it is. A backslash at the very end falls
        // through, and the value is then left open.
        if (v == '\\' && pos < text.size()) {
          value += text[pos++];
          continue;
        }
        if (v == ']') {
          closed = true;
          break;
        }
        value += v;
      }
      if (!closed)
        return false;
      property.values.push_back(value);
      while (pos < text.size() && std::isspace((unsigned char)text[pos]))
        pos++;
    }
    properties.push_back(property);
  }
  return true;
}

// "line L" of a byte offset of text.
std::string lineOf(const std::string& text, size_t offset)
{
  offset = std::min(offset, text.size());
  return "line " + std::to_string(1 + std::count(text.begin(), text.begin() + offset, '\n'));
}

// What stopped readNode at pos: the end of the text, or a character that has no place there.
std::string nodeFault(const std::string& text, size_t pos)
{
  if (pos >= text.size())
    return lineOf(text, pos) + ": cut short inside a node";
  return lineOf(text, pos) + ": unexpected character '" + std::string(1, text[pos]) + "'";
}

// Whether the game tree opened at text[start] ('(') is closed: its parentheses balanced, values
// (with their escapes) skipped.
bool gameTreeClosed(const std::string& text, size_t start)
{
  int depth = 0;
  for (size_t i = start; i < text.size(); i++) {
    const char c = text[i];
    // Values are skipped so that a parenthesis inside one, as in C[a)b], does not count.
    if (c == '[') {
      for (i++; i < text.size() && text[i] != ']'; i++)
        if (text[i] == '\\')
          i++;
      if (i >= text.size())
        return false;
    } else if (c == '(') {
      depth++;
    } else if (c == ')' && --depth == 0) {
      return true;
    }
  }
  return false;
}

// The whole text must be a number within plus or minus one million: "19" passes, while "", "19x"
// and "19:19" fail and leave value untouched.
bool parseInt(const std::string& text, int& value)
{
  if (text.empty())
    return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < -1000000 || v > 1000000)
    return false;
  value = (int)v;
  return true;
}

} // namespace

// Reads SGF point lists, including rectangles written as "first:last". Example on 19x19: "aa:cc"
// spans rows 1 to 3 and columns 1 to 3 of the bordered grid, which is 9 points. Any value that
// gives no positive location fails the whole list.
bool GoGame::appendSetupPoints(const std::vector<std::string>& values, std::vector<Location>& points) const
{
  for (const std::string& value : values) {
    const size_t colon = value.find(':');
    const std::string first = value.substr(0, colon);
    const std::string last = colon == std::string::npos ? first : value.substr(colon + 1);
    const Location a = pointOfSgf(first), b = pointOfSgf(last);
    if (a <= 0 || b <= 0)
      return false;
    const int width = boardSize + 2;
    // min and max let the two corners of a rectangle come in either order.
    for (int row = std::min(a / width, b / width); row <= std::max(a / width, b / width); row++)
      for (int column = std::min(a % width, b % width); column <= std::max(a % width, b % width); column++)
        points.push_back(row * width + column);
  }
  return true;
}

bool GoGame::readSGF(const std::string& text)
{
  // clear() leaves the result fields alone, so they are reset here as well.
  clear();
  result = 0.0;
  resultKnown = false;
  resignedColor = EMPTY;
  valid = false;
  damage.clear();
  // Any text before the first '(' is ignored.
  const size_t treeStart = text.find('(');
  if (treeStart == std::string::npos)
    return false;
  size_t pos = treeStart + 1;
  while (pos < text.size() && std::isspace((unsigned char)text[pos]))
    pos++;
  if (pos >= text.size() || text[pos] != ';') {
    // When something other than ';' follows '(', damage stays empty and readFile's message gives
    // only the general reason.
    damage = pos >= text.size() ? lineOf(text, pos) + ": cut short before the root node" : "";
    return false;
  }
  pos++;
  std::vector<SgfProperty> root;
  if (!readNode(text, pos, root)) {
    damage = nodeFault(text, pos);
    return false;
  }

  int size = 19;
  int handicapCount = 0;
  double komiRead = 0.0;
  StoneColor toPlay = EMPTY;
  std::string resultValue;
  for (const SgfProperty& property : root) {
    // Only the first value of each root property is used.
    if (property.values.empty())
      continue;
    const std::string& value = property.values[0];
    if (property.name == "SZ") {
      // A size outside 3 to 19 rejects the whole record.
      if (!parseInt(value, size) || size < 3 || size > 19)
        return false;
    } else if (property.name == "KM") {
      char* end = nullptr;
      double v = std::strtod(value.c_str(), &end);
      // KM is taken only when it is wholly numeric, finite and below 1000 in size; otherwise komi
      // stays 0.
      if (end != value.c_str() && *end == '\0' && std::isfinite(v) && std::fabs(v) < 1000)
        komiRead = v;
    } else if (property.name == "HA") {
      if (!parseInt(value, handicapCount))
        handicapCount = 0;
    } else if (property.name == "PL") {
      if (value == "B" || value == "b")
        toPlay = BLACK;
      else if (value == "W" || value == "w")
        toPlay = WHITE;
    } else if (property.name == "RE") {
      resultValue = value;
    }
  }

  boardSize = size;
  // boardSize is set before the set-up points are read, because pointOfSgf computes locations from
  // it.
  if (replayGoban.heightOfGoban != size || replayGoban.widthOfGoban != size)
    replayGoban.resize(size, size);
  std::vector<Location> cleared;
  for (const SgfProperty& property : root) {
    if (property.name == "AB" && !appendSetupPoints(property.values, handicapStones))
      return false;
    if (property.name == "AW" && !appendSetupPoints(property.values, whiteStones))
      return false;
    if (property.name == "AE" && !appendSetupPoints(property.values, cleared))
      return false;
  }
  // AE in the root removes any AB or AW stones on those points.
  for (std::vector<Location>* stones : {&handicapStones, &whiteStones})
    stones->erase(std::remove_if(stones->begin(), stones->end(),
                                 [&cleared](Location point) {
                                   return std::find(cleared.begin(), cleared.end(), point) != cleared.end();
                                 }),
                  stones->end());
  // HA without AB: the standard points (none below 13 lines).
  std::vector<Location> standardPoints;
  if (handicapStones.empty() && handicapCount >= 2 && GobanLocation::getHandicapLocations(handicapCount, standardPoints))
    handicapStones = standardPoints;
  komi = komiRead;
  // "B+R" means White resigned, and the other way round.
  if (resultValue == "B+R" || resultValue == "B+Resign")
    resignedColor = WHITE;
  else if (resultValue == "W+R" || resultValue == "W+Resign")
    resignedColor = BLACK;
  else if (resultValue == "0" || resultValue == "Draw")
    setResult(0.0);
  else if (resultValue.size() > 2 && (resultValue[0] == 'B' || resultValue[0] == 'W') && resultValue[1] == '+') {
    // "B+3.5" gives 3.5 and "W+7" gives -7; a non-numeric form such as "B+T" leaves the result
    // unknown.
    char* end = nullptr;
    const char* start = resultValue.c_str() + 2;
    double v = std::strtod(start, &end);
    if (end != start && *end == '\0' && std::isfinite(v))
      setResult(resultValue[0] == 'B' ? v : -v);
  }

  // The main line: the root's own moves, then the nodes up to the first ')', taking the first
  // variation at every branch.
  std::vector<std::vector<SgfProperty>> nodes = {root};
  std::vector<size_t> nodeStarts = {treeStart}; // where each node starts, for the messages
  // A '(' is simply stepped over, so the first variation is followed, and the first ')' ends the
  // main line. In "(;SZ[9];B[aa](;W[bb])(;W[cc]))" this reads B[aa] and W[bb] only.
  while (pos < text.size() && text[pos] != ')') {
    const char c = text[pos];
    if (c != ';' && c != '(') {
      // A stray character stops the reading but keeps the nodes read so far, with the place noted
      // in damage.
      if (!std::isspace((unsigned char)c)) {
        damage = nodeFault(text, pos);
        break;
      }
      pos++;
      continue;
    }
    pos++;
    if (c == '(')
      continue;
    std::vector<SgfProperty> properties;
    const size_t nodeStart = pos - 1;
    if (!readNode(text, pos, properties)) {
      damage = nodeFault(text, pos);
      break;
    }
    nodes.push_back(std::move(properties));
    nodeStarts.push_back(nodeStart);
  }
  // An unclosed tree is reported only when nothing else went wrong first.
  if (damage.empty() && !gameTreeClosed(text, treeStart))
    damage = lineOf(text, text.size()) + ": cut short before the game's closing parenthesis";

  // The side to move first: PL, else the first move's colour, else white after a black set-up.
  firstColor = handicapStones.empty() || !whiteStones.empty() ? BLACK : WHITE;
  // The first B or W property in the main line, the root included, decides the side to move when
  // PL is missing.
  if (toPlay == EMPTY)
    for (size_t n = 0; n < nodes.size() && toPlay == EMPTY; n++)
      for (const SgfProperty& property : nodes[n])
        if ((property.name == "B" || property.name == "W") && !property.values.empty()) {
          toPlay = property.name == "B" ? BLACK : WHITE;
          break;
        }
  if (toPlay != EMPTY)
    firstColor = toPlay;
  // Root set-up stones that cannot be placed make the whole record invalid, and the set-up is
  // dropped.
  if (!resetReplay()) {
    handicapStones.clear();
    whiteStones.clear();
    firstColor = BLACK;
    return false;
  }

  // A move out of turn gets the missing pass; a set-up node after the root is applied where it
  // stands; a move or a set-up the board refuses ends the record there, which is then not whole.
  std::string stop;
  for (size_t n = 0; n < nodes.size() && stop.empty(); n++) {
    // The root's set-up is already in handicapStones and whiteStones, so only later nodes become
    // laterSetups.
    if (n > 0) {
      SetupNode setup;
      // beforeMove is the number of moves so far, so the set-up lands before the next move, both
      // in the replay and in toSGF.
      setup.beforeMove = (int)moveList.size();
      bool readable = true;
      for (const SgfProperty& property : nodes[n]) {
        std::vector<Location>* points = property.name == "AB" ? &setup.black
                                        : property.name == "AW" ? &setup.white
                                        : property.name == "AE" ? &setup.empty
                                                                : nullptr;
        readable = readable && (!points || appendSetupPoints(property.values, *points));
      }
      if (!readable)
        stop = "a set-up point that is no point of the board";
      else if (!setup.black.empty() || !setup.white.empty() || !setup.empty.empty()) {
        laterSetups.push_back(setup);
        if (!applySetupBefore(setup.beforeMove, replayGoban)) {
          laterSetups.pop_back();
          stop = "a set-up that leaves stones without a liberty";
        }
      }
    }
    for (const SgfProperty& property : nodes[n]) {
      if (!stop.empty())
        break;
      if ((property.name != "B" && property.name != "W") || property.values.empty())
        continue;
      const StoneColor color = property.name == "B" ? BLACK : WHITE;
      const std::string moveText = property.name + "[" + property.values[0] + "]";
      const Location move = pointOfSgf(property.values[0]);
      if (move < 0) {
        stop = "a move with a bad point " + moveText;
        break;
      }
      // A move out of turn gets a pass in front: B[aa];B[bb] is stored as aa, pass, bb.
      if (colorOfMove((int)moveList.size()) != color) {
        playOnReplay(PASSMOVE);
        moveList.push_back(PASSMOVE);
      }
      if (!playOnReplay(move)) {
        stop = "an illegal move " + moveText;
        break;
      }
      moveList.push_back(move);
    }
    if (!stop.empty())
      damage = lineOf(text, nodeStarts[n]) + ": stops at " + stop;
  }
  // The replay goes back to the set-up, so nextGoban starts from move 0. The record counts as
  // valid even when damage says it is not whole.
  resetReplay();
  valid = true;
  return true;
}

} // namespace Zelk
