// The GTP command handlers of GTPEngine: moves, board set-up, scoring and the display commands.

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <set>

#include "cfg/cfg_zk.h"
#include "fastboard/fbs_handler_zk.h"
#include "foundations/gotools_zk.h"
#include "players/gogame_zk.h"
#include "frontend/gtpengine_zk.h"
#include "players/goplayer_zk.h"
#include "players/playersettings_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

namespace {

// A whole word read as a decimal int; false for anything else (sign allowed).
bool parseWholeInt(const std::string& word, int& value)
{
  // The length cap refuses anything longer than "-2147483647" (11 characters) before conversion.
  // The range check also refuses -2147483648, so the accepted values are symmetric around zero. A
  // word such as "12x" fails because end stops at 'x'.
  if (word.empty() || word.size() > 11)
    return false;
  char* end = nullptr;
  // errno is cleared so that an ERANGE left by an earlier call is not read as an overflow of this
  // word.
  errno = 0;
  long v = std::strtol(word.c_str(), &end, 10);
  if (errno != 0 || end == word.c_str() || *end != '\0' || v < -2147483647L || v > 2147483647L)
    return false;
  value = (int)v;
  return true;
}

// A whole word read as a finite real; false for anything else.
bool parseWholeReal(const std::string& word, double& value)
{
  if (word.empty() || word.size() > 40)
    return false;
  char* end = nullptr;
  // strtod also takes forms such as "1e3" (read as 1000). isfinite below refuses "inf", "nan" and
  // overflowing exponents.
  double v = std::strtod(word.c_str(), &end);
  if (end == word.c_str() || *end != '\0' || !std::isfinite(v))
    return false;
  value = v;
  return true;
}

} // namespace

// ================= Moves =================

bool GTPEngine::readColorArgument(const GTPCommand& command, size_t nbWords, StoneColor& color)
{
  // nbWords counts the command name, so once this succeeds the caller may index words[0] to
  // words[nbWords-1]. Too few words, or an unreadable colour, both leave color EMPTY, send the
  // syntax error and return false.
  color = command.words.size() >= nbWords ? parseColor(command.words[1]) : EMPTY;
  if (color == EMPTY)
    reply("syntax error", false);
  return color != EMPTY;
}

void GTPEngine::play(const GTPCommand& command)
{
  StoneColor color = EMPTY;
  if (!readColorArgument(command, 3, color))
    return;
  Location move = stringToLocation(command.words[2]);

  // In a positive gtpMode a pass switches opening generation and is not played. While an opening
  // is being generated, moves only go to addTmpMove. Only mode 3 goes on to play them on the board
  // as well.
  if (gtpMode > 0) {
    if (move == PASSMOVE) {
      prepareColor(color);
      switchOpeningGeneration();
      reply("", true);
      return;
    }
    if (openingGenerating) {
      if (move < 0) {
        reply("illegal move", false);
        return;
      }
      prepareColor(color);
      addTmpMove(move);
      if (gtpMode != 3) {
        reply("", true);
        return;
      }
    }
  }

  // Legality is tested on a copy, with a pass inserted if the colour is out of turn. An illegal
  // move is refused before prepareColor or playOnEngineSide can touch the game.
  Goban trial = playerGoban;
  bool needPass = (color == BLACK) != trial.isBlacksTurn();
  if (needPass)
    trial.playMoveOnGoban(PASSMOVE);
  if (move < 0 || !trial.isLegal(move)) {
    reply("illegal move", false);
    return;
  }
  prepareColor(color);
  playOnEngineSide(move);
  std::fflush(stderr);
  reply("", true);
}

void GTPEngine::genmove(const GTPCommand& command, int passCheck)
{
  StoneColor color = EMPTY;
  if (!readColorArgument(command, 2, color))
    return;
  // Modes 1 and 2 answer genmove with an empty success and generate no move.
  if (gtpMode == 1 || gtpMode == 2) {
    reply("", true);
    return;
  }
  prepareColor(color);
  engineColor = color;
  refreshTimeLeft();

  if (handicapGame) {
    // In a handicap game, resignation is nearly disabled (0.999) for the first half of the board's
    // points. On 19x19, half = 361/2 = 180, so this holds before move 180.
    int half = playerGoban.heightOfGoban * playerGoban.widthOfGoban / 2;
    PlayerSettings::resignThreshold = playerGoban.moveNumber() < half ? 0.999 : defaultResignThreshold;
  }

  // The controller's clock runs from the command.
  const auto start = std::chrono::steady_clock::now();
  Location move = PASSMOVE;
  bool searched = false;
  bool passDecided = false;
  // After an opponent pass, the position after our own pass is scored with its dead strings
  // removed. We pass only if that score already wins for this colour: above komi for black, below
  // for white. A score equal to komi, or a failed dead-string estimate, leaves passDecided false.
  // passCheck 2 uses the stricter 0.1 threshold.
  if (passCheck != 0 && opponentHasPassed()) {
    Goban afterPass = playerGoban;
    afterPass.playMoveOnGoban(PASSMOVE);
    std::vector<std::vector<int>> dead;
    if (deadStrings(afterPass, 300, passCheck == 2 ? 0.1 : 0.2, dead)) {
      double score = afterPass.scoreWithDeadStrings(dead);
      GoTools::print("score predicted is %f (komi %f), the win for black is %i\n", score, komi, score > komi ? 1 : 0);
      passDecided = (score > komi && color == BLACK) || (score < komi && color == WHITE);
    }
    GoTools::print("try to see if it wants to pass: %i\n", passDecided ? 1 : 0);
  }

  // The deadline of the search; the time from it to the reply is measured for the next moves.
  auto searchDeadline = std::chrono::steady_clock::time_point::max();
  if (!passDecided) {
    // A negative wallShare means no wall-clock limit for the move. Every later use checks
    // wallShare >= 0.
    double t = timeForMove(playerGoban, timePerMove);
    double wallShare = wallShareOfMove(playerGoban, timePerMove);
    const Clock& clock = clocks[color];
    // Fast end: the main time is nearly spent and no byo-yomi follows.
    const bool fastEnd = clock.limited && clock.stonesLeft == 0 && !clock.hasByoYomi() && clock.mainLeft < 20;
    bool noTime = false;
    // A share too short to search (the time shift may have taken it all): the floor while the
    // clock still holds it, else the playout policy.
    if (!fastEnd && wallShare >= 0 && wallShare < minimumShare) {
      if (heldForMove(clock) >= minimumShare) {
        wallShare = minimumShare;
        t = timeFactor(playerGoban) * minimumShare;
      } else {
        noTime = true;
      }
    }
    if (clock.stonesLeft > 0)
      GoTools::print("time left: %d secs for %d stones\n", timeLeft, clock.stonesLeft);
    else if (timeLeft > 0)
      GoTools::print("time left: %d secs\n", timeLeft);
    GoTools::print("time given for this move:%5.1f sec time\n", t);
    if (wallShare >= 0)
      GoTools::print("wall time for this move at most:%5.1f sec\n", wallShare);
    if (fastEnd) {
      move = policyMove("fast end mode");
    } else if (noTime) {
      move = policyMove("no time to search");
    } else {
      if (wallShare >= 0) {
        const double reserve = stopReserve(wallShare);
        GoTools::print("search stops %4.2f sec before the end of the share\n", reserve);
        // The deadline is measured from the command's arrival, not from now, and leaves the
        // reserve free for replying. It is reset to max right after the search so later searches
        // are not bound by it.
        searchDeadline = deadlineAfter(start, wallShare - reserve);
        setSearchDeadline(searchDeadline);
      }
      move = player->generateOneMove(playerGoban, t);
      setSearchDeadline(std::chrono::steady_clock::time_point::max());
      searched = true;
      // A search cut short by the clock before it saw the position would choose the first
      // points in board order.
      auto* treeSearch = dynamic_cast<InnerMCGoPlayer*>(player);
      // A negative root-visit count is not treated as too short. Only a known count below
      // minimumRootVisits swaps the move for a policy move and marks the move as not searched.
      if (wallShare >= 0 && treeSearch && move >= 0 && !treeSearch->hasResigned() &&
          treeSearch->rootVisitsOfLastSearch() >= 0 && treeSearch->rootVisitsOfLastSearch() < minimumRootVisits) {
        move = policyMove("too short a search");
        searched = false;
      }
    }
  }
  // A player whose child engine has failed gives no move (-1): neither a move nor a pass.
  if (searched && move < 0) {
    lastMoveSearched = false;
    reply("child engine failed", false);
    return;
  }
  // Resignation is honoured only from a real search. A policy or pass-check move never resigns.
  const bool resigned = searched && player->hasResigned();
  if (!resigned) {
    if (move < 0 || !playerGoban.isLegal(move)) {
      GoTools::print("BUG GTPEngine::genmove: the player gave an illegal move %i, passing instead\n", move);
      move = PASSMOVE;
    }
    playOnEngineSide(move);
  } else {
    // The resignation is stored in the slot of the latest history entry, so undo can take it back
    // with that entry.
    resignations.back() = color;
    if (gameSaver)
      gameSaver->setResigned(color);
  }
  // The time charged runs from the command's arrival, so it includes the pass check and the
  // search.
  spendTime(color, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  refreshTimeLeft();
  std::fflush(stderr);
  reply(resigned ? "resign" : locationToString(move), true);
  const auto replied = std::chrono::steady_clock::now();
  // How far the reply came after the search deadline is recorded only when a deadline was set and
  // then passed.
  if (searchDeadline != std::chrono::steady_clock::time_point::max() && replied > searchDeadline)
    recordStopTail(std::chrono::duration<double>(replied - searchDeadline).count());
  lastMoveSearched = searched;
  // The board comes after the reply: the controller's clock does not wait for it.
  if (!dontDisplay) {
    playerGoban.textModeShowGoban(move, false, nullptr, false);
    playerGoban.textModeShowPosition(move);
    GoTools::print("\n");
  }
  std::fflush(stderr);
}

Location GTPEngine::policyMove(const char* what)
{
  // The playout policy gives one move for the current position. The board itself is unchanged; the
  // move is only printed and returned.
  const Location move = playerGoban.randomOutOneMove(201544);
  GoTools::print("%s gives one move:", what);
  playerGoban.textModeShowPosition(move);
  GoTools::print("\n");
  return move;
}

void GTPEngine::regGenmove(const GTPCommand& command)
{
  StoneColor color = EMPTY;
  if (!readColorArgument(command, 2, color))
    return;
  // The game stays as it was: a colour out of turn passes on a copy only.
  Goban position = playerGoban;
  // A colour out of turn gets a pass on the copy only. playerGoban and the history stay as they
  // were.
  if ((color == BLACK) != position.isBlacksTurn())
    position.playMoveOnGoban(PASSMOVE);
  GoTools::print("time given for this move:%5.1f sec time\n", timePerMove);
  Location move = player->generateOneMove(position, timePerMove);
  GoTools::print("\n");
  std::fflush(stderr);
  if (move < 0) {
    reply("child engine failed", false);
    return;
  }
  // A move illegal on the copy is answered as a pass.
  if (!position.isLegal(move))
    move = PASSMOVE;
  reply(locationToString(move), true);
}

// ================= Board set-up =================

void GTPEngine::boardsize(const GTPCommand& command)
{
  int size = 0;
  if (command.words.size() < 2 || !parseWholeInt(command.words[1], size)) {
    reply("syntax error", false);
    return;
  }
  // Sizes 3 to 19 are accepted; boards are always square here.
  if (size < 3 || size > 19) {
    reply("unacceptable size", false);
    return;
  }
  // The board is resized only when a dimension differs; the same size just clears it. Either way
  // the history restarts and handicap stones are forgotten.
  if (size != playerGoban.heightOfGoban || size != playerGoban.widthOfGoban)
    playerGoban.resize(size, size);
  else
    playerGoban.clearGoban();
  FBS_handler::changeSize(size);
  if (player)
    player->setBoardSize(size);
  restartHistory(playerGoban);
  handicapStones.clear();
  if (gameSaver)
    restartGameRecord();
  reply("", true);
}

void GTPEngine::clearBoard()
{
  // The new date text names both the log file and the fresh game record.
  dateText = makeDateText();
  if (gameSaver) {
    GoTools::setOutputFile("Zelk_log_" + dateText + ".log", false);
    restartGameRecord();
  }
  Goban cleared = playerGoban;
  cleared.clearGoban();
  restartHistory(cleared);
  openingGenerating = false;
  handicapGame = false;
  PlayerSettings::resignThreshold = defaultResignThreshold;
  // Komi goes back to baseKomi only if handicap stones had added their points to it.
  if (!handicapStones.empty()) {
    handicapStones.clear();
    applyKomi(baseKomi);
  }
  if (player)
    player->setGoban(playerGoban, -1);
  reply("", true);
}

void GTPEngine::applyKomi(double value)
{
  // The player receives the effective komi, including handicap points. The game record keeps
  // baseKomi without them.
  komi = value;
  if (player)
    player->setKomi(komi);
  if (gameSaver)
    gameSaver->setKomi(baseKomi);
}

void GTPEngine::komiCommand(const GTPCommand& command)
{
  double value = 0;
  // Values with a magnitude above 10000, or words that are not whole finite reals, get a syntax
  // error.
  if (command.words.size() < 2 || !parseWholeReal(command.words[1], value) || std::fabs(value) > 10000) {
    reply("syntax error", false);
    return;
  }
  // A forgetKomiValue above -1000 replaces whatever value the controller sent.
  if (forgetKomiValue > -1000)
    value = forgetKomiValue;
  baseKomi = (float)value;
  // One point per handicap stone is added. For example, komi 0.5 with 4 stones gives an effective
  // komi of 4.5.
  applyKomi(baseKomi + (double)handicapStones.size());
  reply("", true);
}

void GTPEngine::undo()
{
  // The controller's last move goes with the passes inserted before it, and with those a genmove
  // that gave no move left after it.
  size_t kept = historyGobans.size();
  // Trailing entries marked as inserted passes are skipped first. Then one more entry goes for the
  // controller's move, plus the inserted passes before it. Example: flags [f,f,t,f] keep 4 entries
  // at the first loop. The decrement leaves 3, the flag at index 2 lowers that to 2, and two
  // entries are removed. Entry 0 is never removed.
  while (kept > 1 && insertedPasses[kept - 1])
    kept--;
  if (kept < 2) {
    reply("cannot undo", false);
    return;
  }
  kept--;
  while (kept > 1 && insertedPasses[kept - 1])
    kept--;
  // A resignation in a position taken back is taken back too: the game goes on without it.
  bool resignationTakenBack = false;
  while (historyGobans.size() > kept) {
    if (player)
      player->removeHistoryGoban(historyGobans.back());
    if (gameSaver)
      gameSaver->removeLastMove();
    resignationTakenBack = resignationTakenBack || resignations.back() != EMPTY;
    historyGobans.pop_back();
    insertedPasses.pop_back();
    resignations.pop_back();
  }
  // After removal, the game record takes the latest resignation still in the history, or EMPTY
  // when none is left.
  if (resignationTakenBack && gameSaver) {
    StoneColor earlier = EMPTY;
    for (const StoneColor resigned : resignations)
      if (resigned != EMPTY)
        earlier = resigned;
    gameSaver->setResigned(earlier);
  }
  playerGoban = historyGobans.back();
  displayBoard();
  reply("", true);
}

// ================= Scoring =================

bool GTPEngine::deadStrings(const Goban& position, int nbSimulations, double threshold,
                            std::vector<std::vector<int>>& dead) const
{
  // Dead strings are retrieved on a copy, so the simulations never change the caller's position.
  // dead is emptied first, so it holds only this call's result.
  Goban copy = position;
  dead.clear();
  return copy.retrieveDeadStringsWrapper(nbSimulations, threshold, dead, komi);
}

std::vector<std::vector<Location>> GTPEngine::stringsOf(const Goban& position)
{
  std::vector<std::vector<Location>> strings;
  const int height = position.heightOfGoban;
  const int width = position.widthOfGoban;
  // The seen array and the steps assume indexOnArray gives a padded layout with a row stride of
  // width + 2. A neighbour step of ±(width+2) moves one row.
  std::vector<char> seen((height + 2) * (width + 2), 0);
  const int steps[4] = {1, -1, width + 2, -(width + 2)};
  for (int row = 0; row < height; row++)
    for (int column = 0; column < width; column++) {
      Location start = position.indexOnArray(row, column);
      StoneColor color = position.getStateAt(start);
      if ((color != BLACK && color != WHITE) || seen[start])
        continue;
      std::vector<Location> stones{start};
      seen[start] = 1;
      // stones grows while it is walked, which gives a breadth-first flood fill. A point is marked
      // when queued, so no stone is queued twice.
      for (size_t i = 0; i < stones.size(); i++)
        for (int step : steps) {
          Location next = stones[i] + step;
          if (!seen[next] && position.getStateAt(next) == color) {
            seen[next] = 1;
            stones.push_back(next);
          }
        }
      strings.push_back(stones);
    }
  return strings;
}

void GTPEngine::finalStatusList(const GTPCommand& command)
{
  if (command.words.size() < 2) {
    reply("syntax error", false);
    return;
  }
  std::string status;
  // The status word is matched without regard to case.
  for (char c : command.words[1])
    status += (char)std::tolower((unsigned char)c);
  if (status != "dead" && status != "alive" && status != "seki") {
    reply("syntax error", false);
    return;
  }
  std::vector<std::vector<Location>> listed;
  // "seki" always gets an empty list. For "dead" and "alive", each string is classed by whether
  // its first stone lies in a dead string.
  if (status != "seki") {
    std::vector<std::vector<int>> dead;
    deadStrings(playerGoban, 500, 0.1, dead);
    Goban copy = playerGoban;
    double score = copy.scoreWithDeadStrings(dead);
    GoTools::print("score predicted is %f (komi %f), the win for black is %i\n", score, komi, score > komi ? 1 : 0);
    std::set<Location> deadStones;
    for (const std::vector<int>& string : dead)
      deadStones.insert(string.begin(), string.end());
    for (const std::vector<Location>& string : stringsOf(playerGoban)) {
      bool isDead = deadStones.count(string[0]) > 0;
      if (isDead == (status == "dead"))
        listed.push_back(string);
    }
  }
  // Each string goes on its own line, and every stone is followed by a space.
  std::string text;
  for (size_t i = 0; i < listed.size(); i++) {
    if (i > 0)
      text += "\n";
    for (Location stone : listed[i])
      text += locationToString(stone) + " ";
  }
  reply(text, true);
}

// ================= Displays and diagnostics =================

std::string GTPEngine::displayBoard()
{
  std::string diagram;
  {
    // The capture object collects printed text into diagram until this block ends. The flush and
    // return happen after it is closed.
    GoTools::TextCapture capture(diagram);
    playerGoban.textModeShowGoban(0, false, nullptr, false);
    GoTools::print("\n");
  }
  std::fflush(stderr);
  return diagram;
}

void GTPEngine::showboard()
{
  // A multi-line reply: the diagram starts on the line after "= " and holds no empty line,
  // which would end the reply early.
  std::string text;
  size_t start = 0;
  const std::string diagram = displayBoard();
  // Each non-empty line of the diagram is prefixed with a newline. Empty lines are dropped, so the
  // first line of the reply after "= " stays empty.
  while (start < diagram.size()) {
    size_t end = diagram.find('\n', start);
    if (end == std::string::npos)
      end = diagram.size();
    if (end > start)
      text += "\n" + diagram.substr(start, end - start);
    start = end + 1;
  }
  reply(text, true);
}

void GTPEngine::showHistory()
{
  GoTools::print("%d history gobans\n", (int)historyGobans.size());
  // The positions are printed to the log; the GTP reply itself stays empty.
  for (const Goban& position : historyGobans)
    position.textModeShowGoban(0, false, nullptr, false);
  reply("", true);
}

void GTPEngine::showFreeLocation()
{
  playerGoban.textModeShowGoban(playerGoban.lastPlayedMove, false, nullptr, false);
  playerGoban.showLocationLists();
  reply("", true);
}

void GTPEngine::updateLocationList()
{
  playerGoban.rebuildLocationLists();
  playerGoban.showLocationLists();
  reply("", true);
}

void GTPEngine::tacticalQuery(const GTPCommand& command, bool eatingLocation)
{
  StoneColor color = EMPTY;
  if (!readColorArgument(command, 3, color))
    return;
  // Asked on a copy: a colour out of turn does not change the game.
  Goban position = playerGoban;
  if ((color == BLACK) != position.isBlacksTurn())
    position.playMoveOnGoban(PASSMOVE);
  Location move = stringToLocation(command.words[2]);
  if (move < 0 || !position.isLegal(move)) {
    reply("illegal move", false);
    return;
  }
  // eatingLocation chooses which of the two board tests answers; both are asked on the copy.
  bool yes = eatingLocation ? position.isEatingLocation(move) : position.isEatingMoveWithString(move);
  reply(yes ? "yes" : "no", true);
}

void GTPEngine::setRandomMode(const GTPCommand& command)
{
  int mode = 0;
  if (command.words.size() < 2) {
    reply("syntax error", false);
    return;
  }
  if (!parseWholeInt(command.words[1], mode)) {
    reply("syntax error", false);
    return;
  }
  // A non-null reason means the playout mode is refused, and the player is left in its current
  // mode.
  if (const char* why = Goban::playoutModeRefusal(mode)) {
    reply(std::string("playout policy not available: ") + why, false);
    return;
  }
  player->setRandomMode(mode, playerGoban);
  reply("", true);
}

void GTPEngine::showSequence(const GTPCommand& command)
{
  if (command.words.size() < 2) {
    reply("syntax error", false);
    return;
  }
  Location move = stringToLocation(command.words[1]);
  // The statistics are printed for the given move, at depth 3, from the current position.
  player->showTreeStatistics(playerGoban, move, 3);
  reply("", true);
}

void GTPEngine::showTerritory()
{
  // Only a board that keeps its common-fate graph knows its territories.
  if (playerGoban.cfg && playerGoban.isCFGOn) {
    playerGoban.cfg->calculateAndShowTerritories(&playerGoban);
    playerGoban.cfg->showTerritories(&playerGoban);
  }
  reply("", true);
}

void GTPEngine::showEvaluation()
{
  double value = 0.0;
  int nbSimulations = 0;
  // Players other than the tree search print the default 0/0.
  if (auto* treeSearch = dynamic_cast<InnerMCGoPlayer*>(player))
    value = treeSearch->getValueOfPosition(playerGoban, nbSimulations);
  GoTools::print("evaluation for black: %g/%i\n", value, nbSimulations);
  reply("", true);
}

namespace {

// Result sum over visits; 0.5 for a node not visited yet.
double meanResult(const GobanNode* node)
{
  int visits = node->numberOfSimulation();
  // valueAt(1) is divided by the visit count. An unvisited node gives 0.5.
  return visits > 0 ? node->valueAt(1) / visits : 0.5;
}

} // namespace

void GTPEngine::vtGetChildren(const GTPCommand& command)
{
  // Only the tree-search player has a tree to show.
  auto* treeSearch = dynamic_cast<InnerMCGoPlayer*>(player);
  // Without a tree-search player or a root node, the reply is an empty failure.
  GobanNode* root = treeSearch ? treeSearch->getTree().rootNode() : nullptr;
  if (!root) {
    reply("", false);
    return;
  }
  // The node name is the rest of the line with its leading blank: " Root_E5_D4". The names printed
  // for the children are the argument of the next question.
  std::string argument;
  for (size_t i = 1; i < command.words.size(); i++)
    argument += " " + command.words[i];
  char field[200];
  if (argument.empty()) {
    GoTools::print("Ask root\n");
    // The root is answered with its mean result and visits, followed by two zero fields.
    std::snprintf(field, sizeof field, "Root T20 %f %i 0 0", meanResult(root), root->numberOfSimulation());
    reply(field, true);
    return;
  }
  std::vector<int> moves;
  // Each piece between underscores is one move. Text before the first '_' is not read, and pieces
  // of length 1 or less are skipped. For example, " Root_E5_D4" gives the moves E5 and D4.
  size_t start = argument.find('_');
  while (start != std::string::npos) {
    size_t end = argument.find('_', start + 1);
    std::string piece = argument.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    if (piece.size() > 1)
      moves.push_back(stringToLocation(piece));
    start = end;
  }
  GobanNode* node = treeSearch->getTree().findNodeByMoves(moves);
  if (!node || node->childNode().size() == 0) {
    reply("", false);
    return;
  }
  // Per-move AMAF counts exist only when nodeValue is longer than 10. The count for a move is read
  // at index 3 + move, and the sum at nodeUrgency[move].
  const bool withAmaf = node->nodeValue().size() > 10;
  std::string text;
  for (int i = 0; i < node->childNode().size(); i++) {
    const GobanNode* child = node->childNode()[i];
    const Location move = node->childMove()[i];
    const std::string vertex = locationToString(move);
    double value = meanResult(child);
    // The child's mean is flipped when the side to move changes between node and child. The AMAF
    // mean is flipped in the opposite case.
    if (child->isBlackToPlay != node->isBlackToPlay)
      value = 1 - value;
    if (i > 0)
      text += "\n";
    // Each line begins with the question's node name extended by "_vertex", so it can be sent back
    // to ask for that child's children.
    text += argument + "_" + vertex + " ";
    std::snprintf(field, sizeof field, "%s %f %i ", vertex.c_str(), value, child->numberOfSimulation());
    text += field;
    double amafCount = 0;
    if (withAmaf && 3 + move < node->nodeValue().size() && move < node->nodeUrgency().size())
      amafCount = node->valueAt(3 + move);
    if (amafCount > 0) {
      double amaf = node->nodeUrgency()[move] / amafCount;
      if (child->isBlackToPlay == node->isBlackToPlay)
        amaf = 1 - amaf;
      std::snprintf(field, sizeof field, "%f %i", amaf, (int)amafCount);
      text += field;
    } else {
      text += "0 0";
    }
  }
  reply(text, true);
}

// ================= Handicap =================

void GTPEngine::placeFreeHandicap(const GTPCommand& command)
{
  if (command.words.size() < 2) {
    reply("syntax error", false);
    return;
  }
  char* end = nullptr;
  errno = 0;
  // Base 0 lets strtol read hexadecimal and octal forms as well. An unreadable or out-of-range
  // word becomes 0 and is refused as an invalid handicap.
  long asked = std::strtol(command.words[1].c_str(), &end, 0);
  if (errno != 0 || end == command.words[1].c_str() || *end != '\0' || asked > 100000 || asked < -100000)
    asked = 0;
  int n = (int)asked;
  if (n < 2) {
    reply("invalid handicap", false);
    return;
  }
  if (playerGoban.nbStones() > 0) {
    reply("board not empty", false);
    return;
  }
  std::vector<std::string> vertices;
  // Only square boards get fixed points. When fewer points are listed than asked, n is lowered to
  // that count.
  if (playerGoban.heightOfGoban == playerGoban.widthOfGoban)
    vertices = fixedHandicapStones(playerGoban.heightOfGoban, n);
  if (vertices.empty()) {
    reply("invalid handicap or handicap not supported in this size", false);
    return;
  }
  n = std::min(n, (int)vertices.size());
  Goban position = playerGoban;
  position.clearGoban();
  std::vector<Location> stones;
  std::string text;
  for (int i = 0; i < n; i++) {
    Location stone = stringToLocation(vertices[i]);
    ZK_ASSERT(stone > 0 && position.isLegal(stone));
    // A pass between stones keeps every stone black, since colours alternate on the board.
    if (i > 0)
      position.playMoveOnGoban(PASSMOVE);
    position.playMoveOnGoban(stone);
    stones.push_back(stone);
    text += (i > 0 ? " " : "") + locationToString(stone);
  }
  restartHistory(position);
  handicapStones = stones;
  if (gameSaver) {
    gameSaver->clear();
    gameSaver->setHandicap(handicapStones);
  }
  applyKomi(baseKomi + n);
  reply(text, true);
}

void GTPEngine::setFreeHandicap(const GTPCommand& command)
{
  if (playerGoban.nbStones() > 0) {
    reply("board not empty", false);
    return;
  }
  Goban position = playerGoban;
  position.clearGoban();
  std::vector<Location> stones;
  for (size_t i = 1; i < command.words.size(); i++) {
    Location stone = stringToLocation(command.words[i]);
    // Each vertex must be readable and legal on the position built so far. A pass is inserted
    // first, so each stone is tested as black.
    if (stone <= 0) {
      reply("invalid coordinate", false);
      return;
    }
    if (!stones.empty())
      position.playMoveOnGoban(PASSMOVE);
    if (!position.isLegal(stone)) {
      reply("invalid coordinate", false);
      return;
    }
    position.playMoveOnGoban(stone);
    stones.push_back(stone);
  }
  // Fewer than two stones is refused, and the game is left unchanged.
  if (stones.size() < 2) {
    reply("invalid coordinate", false);
    return;
  }
  restartHistory(position);
  handicapStones = stones;
  handicapGame = true;
  if (gameSaver) {
    gameSaver->clear();
    gameSaver->setHandicap(handicapStones);
  }
  applyKomi(baseKomi + (double)stones.size());
  // Resignation is nearly disabled right away. genmove later applies the half-board rule to it.
  PlayerSettings::resignThreshold = 0.999;
  reply("", true);
}

} // namespace Zelk
