// The clock of GTPEngine: time settings, reports, the budget of a move, and pondering.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "foundations/gotools_zk.h"
#include "frontend/gtpengine_zk.h"
#include "players/goplayer_zk.h"
#include "players/playersettings_zk.h"
#include "search/innermcgoplayer_zk.h"

namespace Zelk {

namespace {

bool parseClockInt(const std::string& word, long& value)
{
  if (word.empty() || word.size() > 11)
    return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(word.c_str(), &end, 10);
  if (errno != 0 || end == word.c_str() || *end != '\0' || v < -100000000L || v > 100000000L)
    return false;
  value = v;
  return true;
}

} // namespace

void GTPEngine::setTimeSettings(double time, int timeManagementMode, double maxBeginning, int numMoveBeginning)
{
  timePerMove = time;
  this->timeManagementMode = timeManagementMode;
  this->maxBeginning = maxBeginning;
  this->numMoveBeginning = numMoveBeginning;
}

void GTPEngine::setAllGameTime(int minutes)
{
  double seconds = (double)minutes * 60 - std::trunc(timeShift);
  setClock(BLACK, seconds);
  setClock(WHITE, seconds);
}

void GTPEngine::setThinkOverOtherTime(bool on) { thinkOverOtherTime = on; }

void GTPEngine::setClock(StoneColor color, double seconds)
{
  if (seconds < 0)
    seconds = -1;
  clockOf[color] = seconds;
  if (engineColor == EMPTY || engineColor == color)
    timeLeft = seconds < 0 ? -1 : (int)seconds;
}

double GTPEngine::timeForMove(const Goban& position, double t) const
{
  double f = position.freeLocationCount() >= PlayerSettings::securityThreads ? timeMultiplier : 1.0;
  double L = timeLeft;
  double D = timeDivider;
  if (L < 0)
    return f * t;
  if (L <= 40)
    return f * L / D;
  double tPrime = t;
  int moveNumber = position.moveNumber();
  if (timeManagementMode != 0 && moveNumber < numMoveBeginning)
    tPrime = maxBeginning + (double)moveNumber / numMoveBeginning * (t - maxBeginning);
  return f * std::min(tPrime, (L - 20) / D);
}

void GTPEngine::timeSettings(const GTPCommand& command)
{
  long mainTime = 0, byoYomiTime = 0, byoYomiStones = 0;
  if (command.words.size() < 4 || !parseClockInt(command.words[1], mainTime) ||
      !parseClockInt(command.words[2], byoYomiTime) || !parseClockInt(command.words[3], byoYomiStones) ||
      mainTime < 0 || byoYomiTime < 0 || byoYomiStones < 0) {
    reply("syntax error", false);
    return;
  }
  // Byo-yomi time with no stones means no time limit.
  double seconds = -1;
  if (!(byoYomiTime > 0 && byoYomiStones == 0))
    seconds = std::max(0.0, (double)mainTime - std::trunc(timeShift));
  setClock(BLACK, seconds);
  setClock(WHITE, seconds);
  reply("", true);
}

void GTPEngine::timeLeftCommand(const GTPCommand& command)
{
  long time = 0, stones = 0;
  StoneColor color = command.words.size() >= 4 ? parseColor(command.words[1]) : EMPTY;
  if (color == EMPTY || !parseClockInt(command.words[2], time) || !parseClockInt(command.words[3], stones) ||
      time < 0 || stones < 0) {
    reply("syntax error", false);
    return;
  }
  setClock(color, std::max(0.0, (double)time - std::trunc(timeShift)));
  reply("", true);
}

void GTPEngine::ponder(double seconds)
{
  // A full tree cannot grow: the chunk ends at once, which stops pondering until the next command.
  if (auto* treeSearch = dynamic_cast<InnerMCGoPlayer*>(player); treeSearch && treeSearch->isTreeFull())
    return;
  GoTools::setPrintMode(5);
  bool savedDontDisplay = dontDisplay;
  int savedEarlyCut = PlayerSettings::earlyCut;
  dontDisplay = true;
  PlayerSettings::earlyCut = 0;
  double f = playerGoban.freeLocationCount() >= PlayerSettings::securityThreads ? timeMultiplier : 1.0;
  player->generateOneMove(playerGoban, f * seconds);
  dontDisplay = savedDontDisplay;
  PlayerSettings::earlyCut = savedEarlyCut;
  GoTools::setPrintMode(3);
}

} // namespace Zelk
