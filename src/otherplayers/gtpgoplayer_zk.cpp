// GTPGoPlayer: the child's start and end, the exchange of one command, the remembered child
// position, vertices and scores.
#include "otherplayers/gtpgoplayer_zk.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "otherplayers/gtpchannel_zk.h"

namespace Zelk {

namespace {

// The program file of this process, so that a zelk child is this very build.
std::string runningExecutable()
{
  char path[4096];
  // readlink writes no terminator, so one byte is kept free for it; a failed or empty link gives
  // "", which launch reports as a failure.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0)
    return "";
  path[n] = '\0';
  return path;
}

bool sameStones(const Goban& a, const Goban& b)
{
  // Sizes are compared first, so boards of different sizes never match.
  return a.heightOfGoban == b.heightOfGoban && a.widthOfGoban == b.widthOfGoban &&
         a.getGobanState() == b.getGobanState();
}

// Plays move for that colour on board (a pass first when the other colour is to play).
bool playForColour(Goban& board, bool black, Location move)
{
  // The colour is forced with a pass: white's move on a board with black to play first plays
  // PASSMOVE, then the move if it is legal.
  if (board.isBlacksTurn() != black)
    board.playMoveOnGoban(PASSMOVE);
  return board.playIfLegal(move);
}

const char* colourWord(bool black) { return black ? "black" : "white"; }

} // namespace

// ===== Construction ===============================================================================

GTPGoPlayer::GTPGoPlayer(const std::string& engineNameIn, const std::string& optionsIn)
    : verbose(false), timeMode(false), japaneseRules(false), moveChoice(0), resigned(false), isLaunched(false),
      failed(false), engineName(engineNameIn), options(optionsIn), childHeight(9), childWidth(9),
      channel(std::make_unique<GTPChannel>())
{
}

// The copy gets its own new channel and starts unlaunched and unfailed; only the settings and the
// child board size are taken over.
GTPGoPlayer::GTPGoPlayer(const GTPGoPlayer& other)
    : GoPlayer(other), verbose(other.verbose), timeMode(other.timeMode), japaneseRules(other.japaneseRules),
      moveChoice(other.moveChoice), resigned(false), isLaunched(false), failed(false),
      engineName(other.engineName), options(other.options), childHeight(other.childHeight),
      childWidth(other.childWidth), channel(std::make_unique<GTPChannel>())
{
}

GTPGoPlayer::~GTPGoPlayer()
{
  // A child still busy with a request given up would answer "quit" only after it.
  if (owedAnswers > 0)
    channel->kill();
  // A running child gets quitGraceSeconds to take "quit", answer it and end; finish kills it if it
  // is still there after that.
  if (channel->isRunning()) {
    std::string cause;
    std::vector<std::string> answer;
    if (channel->writeText("quit\n", quitGraceSeconds, cause))
      channel->readAnswer(answer, quitGraceSeconds, cause);
    channel->finish(quitGraceSeconds);
  }
}

GoPlayer* GTPGoPlayer::clone() const
{
  // A copy would share the running child's pipes.
  ZK_ASSERT(!isLaunched);
  return new GTPGoPlayer(*this);
}

void GTPGoPlayer::report(const std::string& text)
{
  const int mode = GoTools::getPrintMode();
  // Modes 0 and 5 stay, 1 becomes 5 and any other mode becomes 0, for this one text only; the
  // caller's mode is restored afterwards.
  GoTools::setPrintMode(mode == 0 || mode == 5 ? mode : mode == 1 ? 5 : 0);
  GoTools::printText(text.c_str());
  GoTools::setPrintMode(mode);
}

std::vector<std::string> GTPGoPlayer::wordsOf(const std::string& line)
{
  std::vector<std::string> words;
  std::string word;
  // Runs of blanks, tabs and line ends give no empty words: "=  B+3.5" gives "=" and "B+3.5".
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!word.empty())
        words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty())
    words.push_back(word);
  return words;
}

// Any name other than "zelk" reports "gnugo", unknown ones included.
std::string GTPGoPlayer::getName() const { return engineName == "zelk" ? "zelk" : "gnugo"; }

// -1 when no child runs.
int GTPGoPlayer::childProcessId() const { return channel->isRunning() ? (int)channel->processId() : -1; }

// ===== Child engine ===============================================================================

void GTPGoPlayer::launch()
{
  if (isLaunched)
    return;
  // Set before any start attempt, so a failed start is never retried; fail then makes every later
  // exchange return false.
  isLaunched = true;

  std::string program;
  std::vector<std::string> argv;
  // "gnugo-3.7" starts the same "gnugo" program from PATH.
  const bool gnugo = engineName == "gnugo" || engineName == "gnugo-3.7";
  if (gnugo) {
    report("Engine On!\n");
    program = "gnugo";
    argv = {"gnugo", "--mode", "gtp", "--quiet", japaneseRules ? "--japanese-rules" : "--chinese-rules"};
  } else if (engineName == "zelk") {
    report("Engine On! (" + options + ")\n");
    program = runningExecutable();
    if (program.empty()) {
      fail("cannot find this program's executable (/proc/self/exe)");
      return;
    }
    // The child sees "zelk" as its argv[0] whatever the executable's path; the words of options
    // follow "--mode gtp".
    argv = {"zelk", "--mode", "gtp"};
    for (const std::string& word : GoTools::split(options))
      argv.push_back(word);
  } else {
    report("Engine on failed!\n");
    fail("engine " + engineName + " not found (known: gnugo, gnugo-3.7, zelk)");
    return;
  }

  std::string cause;
  if (!channel->start(program, argv, cause)) {
    if (gnugo)
      cause += " (GNU Go is run as \"gnugo\" from PATH; Debian installs it in /usr/games)";
    fail(cause);
    return;
  }
  // The set-up is no request of the caller's: a deadline does not cut it, or the child would play
  // without its level or time settings.
  const Clock::time_point deadline = answerDeadline;
  // With the deadline at max, readAnswerInTime waits only childEngineTimeout and never abandons a
  // set-up command; the caller's deadline comes back afterwards.
  answerDeadline = Clock::time_point::max();
  setBoardSize(9);
  if (timeMode)
    sendTimeSettings(0, 0, 0);
  answerDeadline = deadline;
}

void GTPGoPlayer::fail(const std::string& cause) const
{
  // Only the first cause is kept and reported; kill does nothing further once the child is gone.
  if (failed)
    return;
  failed = true;
  failure = cause;
  report("GTPGoPlayer: child engine " + engineName + " failed: " + cause + "; it is stopped\n");
  channel->kill();
}

bool GTPGoPlayer::exchange(const std::string& command, std::vector<std::string>& lines) const
{
  lines.clear();
  // Reset on each call, so callers see the outcome of this command only.
  abandoned = false;
  if (failed || !isLaunched)
    return false;
  // The child answers in order: first what it owes to requests given up at a deadline.
  while (owedAnswers > 0) {
    if (!readAnswerInTime(lines, "an answer owed"))
      return false;
    owedAnswers--;
  }
  lines.clear();
  if (Clock::now() >= answerDeadline) {
    abandoned = true; // not sent: nothing is owed
    return false;
  }
  if (verbose)
    report(command + "\n");
  std::string cause;
  if (!channel->writeText(command + "\n", childEngineTimeout, cause)) {
    fail(cause + " (command: " + command + ")");
    return false;
  }
  if (!readAnswerInTime(lines, command)) {
    // A read cut by the deadline leaves the answer still to come, so one more is owed; other
    // failures have already stopped the child through fail.
    if (abandoned)
      owedAnswers++;
    return false;
  }
  return true;
}

bool GTPGoPlayer::readAnswerInTime(std::vector<std::string>& lines, const std::string& command) const
{
  // The read gets the smaller of the time left to answerDeadline and childEngineTimeout; with 0.5
  // s left and a larger childEngineTimeout it gets 0.5 s, and a time-out then abandons the command
  // instead of failing the child.
  const double untilDeadline = answerDeadline == Clock::time_point::max()
                                   ? childEngineTimeout
                                   : std::chrono::duration<double>(answerDeadline - Clock::now()).count();
  const bool deadlineFirst = untilDeadline < childEngineTimeout;
  std::string cause;
  if (!channel->readAnswer(lines, deadlineFirst ? std::max(0.0, untilDeadline) : childEngineTimeout, cause)) {
    if (deadlineFirst && channel->hasTimedOut()) {
      abandoned = true;
      return false;
    }
    fail(cause + " (command: " + command + ")");
    return false;
  }
  // readAnswer succeeds only with a first line that is not empty, so lines[0][0] exists; GTP
  // answers begin with '=' for success or '?' for an error.
  if (lines[0][0] != '=' && lines[0][0] != '?') {
    fail("answer is not GTP (command: " + command + ", answer: " + lines[0].substr(0, 80) + ")");
    return false;
  }
  return true;
}

bool GTPGoPlayer::sendCommand(const std::string& command, std::vector<std::string>& answer)
{
  launch();
  if (!exchange(command, answer)) {
    // What the child's board holds once it has done the command is not known.
    if (abandoned)
      forgetModel();
    return false;
  }
  // A '?' answer returns false with the raw lines; dropping the model is left to the caller.
  if (answer[0][0] != '=')
    return false;
  // Only the status is dropped from the first line: "= C3" gives "C3".
  const size_t text = answer[0].find_first_not_of("=0123456789");
  answer[0] = text == std::string::npos ? "" : answer[0].substr(text);
  const size_t start = answer[0].find_first_not_of(' ');
  answer[0] = start == std::string::npos ? "" : answer[0].substr(start);
  return true;
}

bool GTPGoPlayer::sendCommand(const std::string& command)
{
  std::vector<std::string> ignored;
  return sendCommand(command, ignored);
}

void GTPGoPlayer::setTimeMode(bool on)
{
  timeMode = on;
  // Before launch only the flag is stored and launch sends the settings; on sends "level 0" and
  // "time_settings 0 0 0", off sends "time_settings 8 100 100" without a level, since timeMode is
  // already false.
  if (isLaunched && !failed) {
    if (on)
      sendTimeSettings(0, 0, 0);
    else
      sendTimeSettings(8, 100, 100);
  }
}

void GTPGoPlayer::sendTimeSettings(int mainTime, int byoYomiTime, int byoYomiStones)
{
  if (timeMode)
    sendCommand("level 0");
  sendCommand("time_settings " + std::to_string(mainTime) + " " + std::to_string(byoYomiTime) + " " +
              std::to_string(byoYomiStones));
}

void GTPGoPlayer::showBoard() const
{
  std::vector<std::string> lines;
  if (!exchange("showboard", lines))
    return;
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  report(text);
}

// ===== Board set-up =================================================================================

void GTPGoPlayer::setBoardSize(int size)
{
  sendCommand("boardsize " + std::to_string(size));
  // The size is recorded even if the child refused it; after boardsize the child's board is no
  // longer known, so the model is dropped.
  childHeight = childWidth = size;
  forgetModel();
}

void GTPGoPlayer::clearBoard()
{
  sendCommand("clear_board");
  forgetModel();
}

void GTPGoPlayer::setKomi(double komi)
{
  char command[64];
  // One decimal is always sent: 7 becomes "komi 7.0".
  std::snprintf(command, sizeof command, "komi %3.1f", komi);
  sendCommand(command);
}

void GTPGoPlayer::setGoban(const Goban& goban, Location lastMove)
{
  GoPlayer::setGoban(goban, lastMove);
  // The base state is set first; launch comes before sendWholePosition so that it speaks to a
  // running child.
  launch();
  sendWholePosition(goban);
}

void GTPGoPlayer::sendWholePosition(const Goban& goban)
{
  // The board size comes from the height alone, so the child's board is square.
  setBoardSize(goban.heightOfGoban);
  sendCommand("clear_board");
  // Every stone is still sent after a refusal; the model is kept only when all were accepted and
  // the child has not failed, otherwise the next followPosition resends the whole position.
  bool accepted = true;
  for (int row = 0; row < goban.heightOfGoban; row++)
    for (int column = 0; column < goban.widthOfGoban; column++) {
      const Location point = goban.indexOnArray(row, column);
      const StoneColor stone = goban.getStateAt(point);
      if (stone == BLACK || stone == WHITE)
        accepted = sendCommand(std::string("play ") + colourWord(stone == BLACK) + " " + vertexOf(point)) &&
                   accepted;
    }
  if (accepted && !failed)
    childBoard = std::make_unique<Goban>(goban);
}

void GTPGoPlayer::followPosition(const Goban& goban)
{
  launch();
  if (failed)
    return;
  // Nothing is sent when the child already holds these stones.
  if (childBoard && sameStones(*childBoard, goban))
    return;
  if (childBoard && childBoard->heightOfGoban == goban.heightOfGoban &&
      childBoard->widthOfGoban == goban.widthOfGoban) {
    // The child is usually one move behind (the opponent's), or two when its own answer was not
    // played on its board (gg_genmove, reg_genmove).
    const bool blackToPlay = goban.isBlacksTurn();
    const std::pair<bool, Location> lastTwo[2] = {{blackToPlay, goban.lastLastPlayedMove},
                                                  {!blackToPlay, goban.lastPlayedMove}};
    // first = 1 tries only the opponent's last move, first = 0 both last moves: with black to
    // play, white's lastPlayedMove alone, then black's lastLastPlayedMove followed by it.
    for (int first = 1; first >= 0; first--) {
      Goban trial(*childBoard);
      bool playable = true;
      for (int i = first; i < 2 && playable; i++)
        playable = playForColour(trial, lastTwo[i].first, lastTwo[i].second);
      if (playable && sameStones(trial, goban)) {
        for (int i = first; i < 2; i++)
          playMove(lastTwo[i].first, lastTwo[i].second);
        // playMove can fail and drop the model, so the check is repeated; any mismatch ends in a
        // full resend.
        if (childBoard && sameStones(*childBoard, goban))
          return;
        break;
      }
    }
  }
  sendWholePosition(goban);
}

void GTPGoPlayer::modelPlays(bool black, Location move)
{
  // The snapshot is taken before the move, null when the model is unknown, so undo brings back
  // exactly the earlier model; beyond maxUndoDepth the oldest is dropped.
  undoStack.push_back(childBoard ? std::make_unique<Goban>(*childBoard) : nullptr);
  if ((int)undoStack.size() > maxUndoDepth)
    undoStack.erase(undoStack.begin());
  // A move the model cannot play makes it unknown, so the next followPosition resends the whole
  // position.
  if (childBoard && !playForColour(*childBoard, black, move))
    childBoard.reset();
}

void GTPGoPlayer::forgetModel()
{
  childBoard.reset();
  undoStack.clear();
}

void GTPGoPlayer::playMove(bool black, Location move)
{
  // Negative locations, such as the -1 of vertexToLocation for a bad word, are never sent.
  if (move < 0)
    return;
  if (sendCommand(std::string("play ") + colourWord(black) + " " + vertexOf(move)))
    modelPlays(black, move);
  else
    forgetModel();
}

void GTPGoPlayer::undo()
{
  // A refused undo, or one deeper than the saved snapshots, leaves the child's board unknown.
  if (!sendCommand("undo") || undoStack.empty()) {
    forgetModel();
    return;
  }
  // The snapshot may be null, and then the model stays unknown.
  childBoard = std::move(undoStack.back());
  undoStack.pop_back();
}

// ===== Scores ========================================================================================

double GTPGoPlayer::getFinalScore() const
{
  const double noScore = std::numeric_limits<double>::quiet_NaN();
  // The board is shown only when that exchange succeeds; its failure does not stop the score
  // request.
  showBoard();
  std::vector<std::string> lines;
  if (!exchange("final_score", lines))
    return noScore;
  if (verbose)
    report("GnuGo anwsers:[ " + lines[0] + " ]\n");
  const std::vector<std::string> words = wordsOf(lines[0]);
  double score = 0;
  // "= B+3.5" gives the words "=" and "B+3.5"; any other shape is warned about and yields NaN.
  if (lines[0][0] != '=' || words.size() < 2 || !readScore(words[1], score)) {
    report("Warning: child engine " + engineName + " gave no score: " + lines[0].substr(0, 80) + "\n");
    return noScore;
  }
  return score;
}

bool GTPGoPlayer::readScore(const std::string& word, double& score)
{
  // "0" is a draw; "B+R" or "W+R" gives plus or minus 1000; "W+6.5" gives -6.5; "B+3x" is refused
  // because strtod stops before its end.
  if (word == "0") {
    score = 0;
    return true;
  }
  if (word.size() < 3 || (word[0] != 'B' && word[0] != 'W') || word[1] != '+')
    return false;
  const double sign = word[0] == 'B' ? 1.0 : -1.0;
  if (word[2] == 'R') {
    score = sign * 1000.0;
    return true;
  }
  char* end = nullptr;
  const double value = std::strtod(word.c_str() + 2, &end);
  if (end != word.c_str() + word.size() || !std::isfinite(value) || value < 0)
    return false;
  score = sign * value;
  return true;
}

// ===== Vertices =======================================================================================

std::string GTPGoPlayer::locationToVertex(Location location, int height, int width)
{
  if (location == PASSMOVE)
    return "PASS";
  // Locations index a board with a one-point border, width + 2 per row: on 9×9, location 12 gives
  // row 0 and column 0, so "A9".
  const int row = location / (width + 2) - 1, column = location % (width + 2) - 1;
  char letter = char('A' + column);
  // GTP columns skip the letter I: column 8 gives 'J'.
  if (letter >= 'I')
    letter++;
  char text[8];
  std::snprintf(text, sizeof text, "%c%i", letter, height - row);
  return text;
}

Location GTPGoPlayer::vertexToLocation(const std::string& word, int height, int width)
{
  std::string upper;
  for (char c : word)
    upper += (char)std::toupper((unsigned char)c);
  if (upper == "PASS")
    return PASSMOVE;
  // One letter and one or two digits; 'I' is no GTP column.
  if (upper.size() < 2 || upper.size() > 3 || upper[0] < 'A' || upper[0] > 'Z' || upper[0] == 'I')
    return -1;
  const int column = upper[0] - 'A' - (upper[0] > 'I' ? 1 : 0);
  int number = 0;
  for (size_t i = 1; i < upper.size(); i++) {
    if (!std::isdigit((unsigned char)upper[i]))
      return -1;
    number = number * 10 + (upper[i] - '0');
  }
  if (column >= width || number < 1 || number > height)
    return -1;
  // The inverse of locationToVertex: "A9" on 9×9 gives (9 - 9 + 1) * 11 + 0 + 1 = 12.
  return (height - number + 1) * (width + 2) + column + 1;
}

} // namespace Zelk
