// The clock of GTPEngine: time settings, reports, the budget of a move, and pondering.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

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

std::chrono::steady_clock::time_point GTPEngine::deadlineAfter(std::chrono::steady_clock::time_point from,
                                                               double seconds)
{
  // A billion seconds is beyond any game and still fits the clock's count.
  const double bounded = std::clamp(seconds, 0.0, 1e9);
  return from +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(bounded));
}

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
  for (StoneColor color : {BLACK, WHITE}) {
    clocks[color] = Clock();
    clocks[color].limited = seconds >= 0;
    clocks[color].mainLeft = std::max(0.0, seconds);
  }
  refreshTimeLeft();
}

void GTPEngine::setThinkOverOtherTime(bool on) { thinkOverOtherTime = on; }

int GTPEngine::secondsLeft(const Clock& clock)
{
  if (!clock.limited)
    return -1;
  const double seconds = clock.stonesLeft > 0 ? clock.periodLeft
                                              : clock.mainLeft + (clock.hasByoYomi() ? clock.periodTime : 0);
  return (int)std::min(seconds, (double)std::numeric_limits<int>::max());
}

void GTPEngine::refreshTimeLeft() { timeLeft = secondsLeft(currentClock()); }

double GTPEngine::periodBudget(double seconds, int stones) const
{
  return std::max(0.0, 0.9 * seconds / stones - timeShift);
}

void GTPEngine::spendTime(StoneColor color, double seconds)
{
  Clock& clock = clocks[color];
  if (!clock.limited)
    return;
  if (clock.stonesLeft == 0) {
    clock.mainLeft -= seconds;
    if (clock.mainLeft >= 0)
      return;
    // The main time ran out during this move: the rest of it was the first move of a period.
    seconds = -clock.mainLeft;
    clock.mainLeft = 0;
    if (!clock.hasByoYomi())
      return;
    clock.startPeriod();
  }
  clock.periodLeft = std::max(0.0, clock.periodLeft - seconds);
  if (--clock.stonesLeft == 0)
    clock.startPeriod();
}

double GTPEngine::timeFactor(const Goban& position) const
{
  return position.freeLocationCount() >= PlayerSettings::securityThreads ? timeMultiplier : 1.0;
}

double GTPEngine::clockShare(const Goban& position, double t) const
{
  const Clock& clock = currentClock();
  if (!clock.limited)
    return t;
  double tPrime = t;
  int moveNumber = position.moveNumber();
  if (timeManagementMode != 0 && moveNumber < numMoveBeginning)
    tPrime = maxBeginning + (double)moveNumber / numMoveBeginning * (t - maxBeginning);
  // In a byo-yomi period each move gets its share of the period.
  if (clock.stonesLeft > 0)
    return std::min(tPrime, periodBudget(clock.periodLeft, clock.stonesLeft));
  double L = std::trunc(clock.mainLeft);
  double D = timeDivider;
  double budget = L <= 40 ? L / D : std::min(tPrime, (L - 20) / D);
  // Byo-yomi to come: a move may take at least what one move of a period will get.
  if (clock.hasByoYomi())
    budget = std::min(tPrime, std::max(budget, periodBudget(clock.periodTime, clock.periodStones)));
  return budget;
}

double GTPEngine::timeForMove(const Goban& position, double t) const
{
  return timeFactor(position) * clockShare(position, t);
}

double GTPEngine::wallShareOfMove(const Goban& position, double t) const
{
  // The time factor widens the CPU budget of the workers, never the wall time of the move.
  const Clock& clock = currentClock();
  return clock.limited && clock.reported ? std::max(0.0, clockShare(position, t)) : -1;
}

double GTPEngine::heldForMove(const Clock& clock)
{
  if (clock.stonesLeft > 0)
    return clock.periodLeft / clock.stonesLeft;
  return clock.mainLeft + (clock.hasByoYomi() ? clock.periodTime / clock.periodStones : 0);
}

double GTPEngine::stopReserve(double share) const
{
  return std::min(std::max(minimumReserve, 1.25 * longestStopTail), share / 2);
}

void GTPEngine::recordStopTail(double seconds)
{
  longestStopTail = std::max(longestStopTail, seconds);
}

void GTPEngine::setSearchDeadline(std::chrono::steady_clock::time_point deadline)
{
  if (player)
    player->setWallDeadline(deadline);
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
  // Byo-yomi time with no stones means no time limit; so does a clock of no time at all.
  const bool limited = !(byoYomiTime > 0 && byoYomiStones == 0) && (mainTime > 0 || byoYomiTime > 0);
  for (StoneColor color : {BLACK, WHITE}) {
    Clock& clock = clocks[color];
    clock = Clock();
    clock.limited = limited;
    clock.reported = limited;
    if (!limited)
      continue;
    clock.mainLeft = std::max(0.0, (double)mainTime - std::trunc(timeShift));
    if (byoYomiTime > 0 && byoYomiStones > 0) {
      clock.periodTime = (double)byoYomiTime;
      clock.periodStones = (int)byoYomiStones;
      if (mainTime == 0)
        clock.startPeriod();
    }
  }
  refreshTimeLeft();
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
  Clock& clock = clocks[color];
  clock.limited = true;
  clock.reported = true;
  if (stones > 0) {
    // In a byo-yomi period: time seconds for the next stones moves.
    if (!clock.hasByoYomi()) {
      clock.periodTime = (double)time;
      clock.periodStones = (int)stones;
    }
    clock.mainLeft = 0;
    clock.periodLeft = (double)time;
    clock.stonesLeft = (int)stones;
  } else {
    clock.mainLeft = std::max(0.0, (double)time - std::trunc(timeShift));
    clock.stonesLeft = 0;
  }
  refreshTimeLeft();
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
  // The opponent's genmove waits for the chunk: under the controller's clock it ends in time.
  const Clock& clock = currentClock();
  if (clock.limited && clock.reported)
    setSearchDeadline(deadlineAfter(std::chrono::steady_clock::now(), seconds));
  player->generateOneMove(playerGoban, timeFactor(playerGoban) * seconds);
  setSearchDeadline(std::chrono::steady_clock::time_point::max());
  dontDisplay = savedDontDisplay;
  PlayerSettings::earlyCut = savedEarlyCut;
  GoTools::setPrintMode(3);
}

} // namespace Zelk
