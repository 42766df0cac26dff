/*
 * Runs the Go Text Protocol loop: run takes bytes from standard input through readLineIfAvailable,
 * which splits them into lines, parseCommandLine cleans each line into an optional id and words,
 * and executeCommand dispatches on the first word to a handler that must call reply exactly once.
 * The position lives in playerGoban, with three parallel vectors (historyGobans, insertedPasses,
 * resignations) holding one entry per position; the constructor, playOnEngineSide and
 * restartHistory extend or reset them together. When no input is waiting and pondering is due, the
 * loop spends one-second pondering chunks on the position. currentId and replied are per-command
 * state that executeCommand sets and reply reads.
 */
#include "frontend/gtpengine_zk.h"

#include <sys/select.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "foundations/cputimer_zk.h"
#include "foundations/gotools_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"
#include "players/gogame_zk.h"
#include "players/goplayer_zk.h"
#include "players/playersettings_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "tree/treesettings_zk.h"

namespace Zelk {

namespace {

// Longest command line kept; the rest of a longer line is dropped (the line still gets its reply).
const size_t maxLineLength = 1 << 20;
// Longest text of a transcript line.
const int maxTranscriptText = 200;

// Writes the prefix and at most maxTranscriptText characters of text, so a 300-character line
// keeps only its first 200. Does nothing while no transcript is open.
void transcript(const char* prefix, const std::string& text, bool flush)
{
  if (!GTPEngine::debugFile)
    return;
  std::fprintf(GTPEngine::debugFile, "%s%.*s\n", prefix, maxTranscriptText, text.c_str());
  if (flush)
    std::fflush(GTPEngine::debugFile);
}

} // namespace

// A board dimension that is 0 or less in the current geometry falls back to 9.
GTPEngine::GTPEngine(GoPlayer* player, int playsAgainstHuman, double timeMultiplier, double timeDivider,
                     double timeShift, double komi, double forgetKomiValue, int defaultParameterSize)
    : player(player),
      playerGoban(GobanLocation::height > 0 ? GobanLocation::height : 9,
                  GobanLocation::width > 0 ? GobanLocation::width : 9),
      timeLeft(20), timePerMove(15.0), gameSaver(nullptr), komi(komi), baseKomi(komi), lastMoveSearched(false),
      thinkOverOtherTime(false), keepTreeIfPossible(false), ponderStopped(false), openingGenerating(false),
      openingDatabase(9, false), databaseName("openingZ"), playsAgainstHuman(playsAgainstHuman),
      timeMultiplier(timeMultiplier), timeDivider(timeDivider), defaultResignThreshold(PlayerSettings::resignThreshold),
      handicapGame(false), timeShift(timeShift), forgetKomiValue(forgetKomiValue),
      defaultParameterSize(defaultParameterSize), timeManagementMode(0), maxBeginning(0.0), numMoveBeginning(0),
      engineColor(EMPTY), currentId(-1), replied(false), pendingTruncated(false)
{
  // All three entries, index 0 included, start limited with timeLeft (20) seconds of main time.
  for (Clock& clock : clocks) {
    clock.limited = true;
    clock.mainLeft = timeLeft;
  }
  // When the geometry differs from the board just built (for example an unset size against the 9x9
  // fallback), the shared geometry and bitmap tables are rebuilt from this board.
  if (GobanLocation::height != playerGoban.heightOfGoban || GobanLocation::width != playerGoban.widthOfGoban) {
    GobanLocation::resize(playerGoban);
    GobanBitmap::initiate(playerGoban);
  }
  // The transcript is a static shared by every engine, so only the first engine opens it, and the
  // destructor of any engine closes it for all of them.
  if (!debugFile)
    debugFile = std::fopen("debugGTPEngine", "w");
  initiateKnownCommands();
  // The history starts with the empty position. The three vectors must stay of equal length.
  historyGobans.push_back(playerGoban);
  insertedPasses.push_back(false);
  resignations.push_back(EMPTY);
  // The keep-tree setting is copied here so that applyKeepTreeSetting can restore it after turning
  // it off while time is short.
  if (auto* treeSearch = dynamic_cast<InnerMCGoPlayer*>(player))
    keepTreeIfPossible = treeSearch->keepTreeIfPossible;
}

GTPEngine::~GTPEngine()
{
  if (gameSaver) {
    saveGame();
    delete gameSaver;
    gameSaver = nullptr;
  }
  if (debugFile) {
    std::fclose(debugFile);
    debugFile = nullptr;
  }
}

// ================= Known commands =================

void GTPEngine::initiateKnownCommands()
{
  // Clearing first lets the list be rebuilt without duplicates.
  knownCommands.clear();
  static const char* const names[] = {
      "protocol_version", "name", "version", "known_command", "list_commands", "quit", "play", "genmove",
      "time_left", "final_status_list", "clear_board", "time_settings", "reg_genmove", "undo", "show_sequence",
      "showboard", "show_history", "show_free_location", "update_location_list", "is_atari_saving_move",
      "is_still_eating_move", "set_random_mode", "show_territory", "kgs-genmove_cleanup", "show_evaluation",
      "place_free_handicap", "set_free_handicap", "komi", "boardsize", "mode", "set_database_name",
      "VT-getArgumentNames", "VT-getChildren"};
  for (const char* name : names) {
    // "undo" is listed only when undoMode is 1, which matches the dispatch. A later change of
    // undoMode reaches the dispatch but not this list until it is rebuilt.
    if (std::strcmp(name, "undo") == 0 && undoMode != 1)
      continue;
    addKnownCommand(name);
  }
}

void GTPEngine::addKnownCommand(const char* name) { knownCommands.push_back(name); }

bool GTPEngine::isKnownCommand(const std::string& word) const
{
  for (const std::string& name : knownCommands)
    if (name == word)
      return true;
  return false;
}

std::string GTPEngine::listCommands() const
{
  std::string text;
  for (size_t i = 0; i < knownCommands.size(); i++) {
    if (i > 0)
      text += "\n";
    text += knownCommands[i];
  }
  return text;
}

// ================= Replies =================

void GTPEngine::reply(const std::string& text, bool success)
{
  // Each command gets exactly one reply. A second call is reported on standard error and dropped,
  // so the controller sees no extra response.
  if (replied) {
    std::fprintf(stderr, "BUG GTPEngine::reply: a second reply dropped\n");
    return;
  }
  replied = true;
  std::string out = success ? "=" : "?";
  // For id 12 and text "C3", a success gives "=12 C3\n\n"; without an id it gives "= C3\n\n". The
  // blank line ends the response.
  if (currentId >= 0)
    out += std::to_string(currentId);
  out += " ";
  out += text;
  out += "\n\n";
  if (debugFile)
    std::fwrite(out.data(), 1, out.size(), debugFile);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

void GTPEngine::print(const char* format, ...)
{
  // vsnprintf cuts output longer than 9999 characters and always terminates the buffer.
  char buffer[10000];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  std::fputs(buffer, stdout);
  std::fflush(stdout);
}

// ================= Vertices and colours =================

std::string GTPEngine::locationToString(Location location) const
{
  return GTPGoPlayer::locationToVertex(location, playerGoban.heightOfGoban, playerGoban.widthOfGoban);
}

Location GTPEngine::stringToLocation(const std::string& text) const
{
  return GTPGoPlayer::vertexToLocation(text, playerGoban.heightOfGoban, playerGoban.widthOfGoban);
}

StoneColor GTPEngine::parseColor(const std::string& word)
{
  std::string lower;
  for (char c : word)
    lower += (char)std::tolower((unsigned char)c);
  // Lowering the word first makes "Black" and "WHITE" both parse. Any other word, empty included,
  // gives EMPTY.
  if (lower == "b" || lower == "black")
    return BLACK;
  if (lower == "w" || lower == "white")
    return WHITE;
  return EMPTY;
}

void GTPEngine::prepareColor(StoneColor color)
{
  // When the named colour is not the side to move (for example "play white D4" with black to
  // move), a pass is played for black first and marked as inserted, so that opponentHasPassed
  // ignores it.
  if ((color == BLACK && !playerGoban.isBlacksTurn()) || (color == WHITE && playerGoban.isBlacksTurn())) {
    playOnEngineSide(PASSMOVE);
    // back() is the entry that playOnEngineSide has just pushed for the pass.
    insertedPasses.back() = true;
  }
}

bool GTPEngine::opponentHasPassed() const
{
  // The size check excludes a history in which no move has been played yet.
  return historyGobans.size() > 1 && playerGoban.lastPlayedMove == PASSMOVE && !insertedPasses.back();
}

void GTPEngine::playOnEngineSide(Location move)
{
  playerGoban.playMoveOnGoban(move);
  if (gameSaver)
    gameSaver->addMove(move);
  if (player)
    player->addHistoryGoban(playerGoban);
  // All three vectors are pushed together to keep them aligned per position.
  historyGobans.push_back(playerGoban);
  insertedPasses.push_back(false);
  resignations.push_back(EMPTY);
}

void GTPEngine::restartHistory(const Goban& position)
{
  playerGoban = position;
  if (player)
    player->clearHistory();
  historyGobans.clear();
  historyGobans.push_back(playerGoban);
  // assign resets the vectors to one entry rather than appending to them.
  insertedPasses.assign(1, false);
  resignations.assign(1, EMPTY);
}

// ================= Lines =================

bool GTPEngine::parseCommandLine(const std::string& line, GTPCommand& command)
{
  command.id = -1;
  command.words.clear();
  std::string clean;
  clean.reserve(line.size());
  for (char c : line) {
    unsigned char u = (unsigned char)c;
    // '#' ends the usable text. Tabs become blanks and the other control characters, DEL included,
    // are dropped, so "1\tplay b C3 # x\r" becomes "1 play b C3 ".
    if (c == '#')
      break;
    if (c == '\t')
      clean += ' ';
    else if (u < 32 || u == 127)
      continue;
    else
      clean += c;
  }
  std::string word;
  // i runs up to clean.size() so that the last word is flushed. Runs of blanks produce no empty
  // words.
  for (size_t i = 0; i <= clean.size(); i++) {
    if (i == clean.size() || clean[i] == ' ') {
      if (!word.empty())
        command.words.push_back(word);
      word.clear();
    } else
      word += clean[i];
  }
  if (command.words.empty())
    return false;
  const std::string& first = command.words[0];
  // The first word is taken as an id only when it is all digits and at most 9 long, which keeps
  // atoi within int. "12 name" gives id 12 with words {"name"}, while a ten-digit first word stays
  // as the command. A lone id returns true with no words.
  bool digits = first.size() <= 9;
  for (char c : first)
    digits = digits && std::isdigit((unsigned char)c);
  if (digits) {
    command.id = std::atoi(first.c_str());
    command.words.erase(command.words.begin());
  }
  return true;
}

bool GTPEngine::executeLine(const std::string& line)
{
  GTPCommand command;
  // A blank or comment-only line gets no reply, and the loop goes on.
  if (!parseCommandLine(line, command))
    return true;
  return executeCommand(command);
}

bool GTPEngine::readLineIfAvailable(std::string& line, bool& endOfInput, bool waitForInput)
{
  endOfInput = false;
  // Lines already split off are served first; standard input is read only when none are queued.
  while (readyLines.empty()) {
    fd_set readSet;
    FD_ZERO(&readSet);
    FD_SET(0, &readSet);
    // Polls for 100 microseconds when not waiting; a null timeout makes select block.
    struct timeval timeout = {0, 100};
    int ready = select(1, &readSet, nullptr, nullptr, waitForInput ? nullptr : &timeout);
    // An interrupted call yields no line and no end of input, and the caller loops again.
    if (ready < 0 && errno == EINTR)
      return false;
    if (ready < 0) {
      endOfInput = true;
      return false;
    }
    if (ready == 0)
      return false;
    char buffer[65536];
    ssize_t got = ::read(0, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      return false;
    // At end of input, or on a read error, any partial line still buffered is handed out as the
    // final line.
    if (got <= 0) {
      endOfInput = true;
      if (pendingInput.empty() && !pendingTruncated)
        return false;
      line.swap(pendingInput);
      pendingInput.clear();
      pendingTruncated = false;
      return true;
    }
    for (ssize_t i = 0; i < got; i++) {
      char c = buffer[i];
      // A newline ends the line and clears truncation, so the next line starts fresh. A carriage
      // return stays in the line until parseCommandLine drops it.
      if (c == '\n') {
        readyLines.push_back(std::move(pendingInput));
        pendingInput.clear();
        pendingTruncated = false;
      } else if (pendingTruncated) {
        continue;
      } else if (pendingInput.size() < maxLineLength) {
        pendingInput += c;
      } else {
        pendingTruncated = true;
      }
    }
  }
  // Hands out one line per call even when a single read produced several; the rest wait in
  // readyLines.
  line = std::move(readyLines.front());
  readyLines.pop_front();
  return true;
}

int GTPEngine::run()
{
  GoTools::setOutputFile("ZelkGTP.log", false);
  GoTools::setPrintMode(1);
  GoTools::print("Zelk GTP log file.\n");
  GoTools::setOutputFile("ZelkGTP.log", true);
  GoTools::setPrintMode(3);
  while (true) {
    applyKeepTreeSetting();
    std::string line;
    bool endOfInput = false;
    // Nothing to ponder: sleep until the controller speaks.
    if (readLineIfAvailable(line, endOfInput, !ponderingDue())) {
      if (!executeLine(line))
        break;
      // Once the last, unterminated line has run, the loop stops.
      if (endOfInput)
        break;
      continue;
    }
    if (endOfInput)
      break;
    if (ponderingDue()) {
      CPUTimer timer;
      // Both shisho check modes are off while pondering and restored afterwards.
      int savedShishoCheckMode = shishoCheckMode;
      int savedShishoCheckModeNew = shishoCheckModeNew;
      shishoCheckMode = 0;
      shishoCheckModeNew = 0;
      ponder(1.0);
      shishoCheckMode = savedShishoCheckMode;
      shishoCheckModeNew = savedShishoCheckModeNew;
      // A chunk that used under 0.7 of the 1.0 CPU seconds asked stops pondering until
      // executeCommand clears ponderStopped.
      if (timer.getTime() < 0.7)
        ponderStopped = true;
    }
  }
  return 0;
}

bool GTPEngine::ponderingDue() const
{
  // All four conditions are needed; with exactly 30 seconds left there is no pondering.
  return thinkOverOtherTime && lastMoveSearched && timeLeft > 30 && !ponderStopped;
}

void GTPEngine::applyKeepTreeSetting()
{
  // Short of time (or without a clock), the next search starts from a fresh tree.
  if (auto* treeSearch = dynamic_cast<InnerMCGoPlayer*>(player))
    treeSearch->setKeepTreeIfPossible(timeLeft >= 30 ? keepTreeIfPossible : false);
}

// ================= Dispatch =================

bool GTPEngine::executeCommand(const GTPCommand& command)
{
  // The id is set before dispatch so that reply can print it, and it is reset to -1 afterwards.
  currentId = command.id;
  replied = false;
  // Any command lets pondering resume.
  ponderStopped = false;
  // A lone id reaches here with no words; the empty word falls through to "unknown command".
  const std::string word = command.words.empty() ? std::string() : command.words[0];
  transcript("command read = ", word, true);
  // While a command runs every diagnostic goes to standard error and the log; replies are written
  // to standard output directly, so nothing else can reach it.
  GoTools::setPrintMode(5);
  bool keepGoing = true;

  if (word == "play") {
    play(command);
    // After the opponent's move, the engine's last move is no longer the latest, so no pondering
    // happens until the next genmove.
    lastMoveSearched = false;
  } else if (word == "genmove")
    genmove(command, playsAgainstHuman);
  else if (word == "kgs-genmove_cleanup")
    genmove(command, 0);
  else if (word == "protocol_version")
    reply("2", true);
  else if (word == "quit") {
    // quit replies before returning false, so the controller gets its answer before the loop ends.
    reply("", true);
    keepGoing = false;
  } else if (word == "name")
    reply(player ? player->getName() : std::string("Zelk"), true);
  else if (word == "boardsize")
    boardsize(command);
  else if (word == "known_command") {
    if (command.words.size() < 2)
      reply("syntax error", false);
    else
      reply(isKnownCommand(command.words[1]) ? "true" : "false", true);
  } else if (word == "list_commands")
    reply(listCommands(), true);
  else if (word == "version")
    reply(versionText(), true);
  else if (word == "clear_board")
    clearBoard();
  else if (word == "komi")
    komiCommand(command);
  else if (word == "time_left")
    timeLeftCommand(command);
  else if (word == "final_status_list")
    finalStatusList(command);
  else if (word == "time_settings")
    timeSettings(command);
  else if (word == "reg_genmove")
    regGenmove(command);
  else if (word == "undo" && undoMode == 1)
    undo();
  else if (word == "show_sequence")
    showSequence(command);
  else if (word == "showboard")
    showboard();
  else if (word == "show_history")
    showHistory();
  else if (word == "show_free_location")
    showFreeLocation();
  else if (word == "update_location_list")
    updateLocationList();
  else if (word == "is_atari_saving_move")
    tacticalQuery(command, true);
  else if (word == "is_still_eating_move")
    tacticalQuery(command, false);
  else if (word == "set_random_mode")
    setRandomMode(command);
  else if (word == "show_territory")
    showTerritory();
  else if (word == "mode")
    setMode(command);
  else if (word == "set_database_name")
    setDatabaseName(command);
  else if (word == "show_evaluation")
    showEvaluation();
  else if (word == "place_free_handicap")
    placeFreeHandicap(command);
  else if (word == "set_free_handicap")
    setFreeHandicap(command);
  else if (word == "VT-getArgumentNames")
    reply("node_name lastMove value nbSimulations RAVE_value RAVE_nb", true);
  else if (word == "VT-getChildren")
    vtGetChildren(command);
  else
    reply("unknown command", false);

  // Restores print mode 3, the mode run set before the loop.
  GoTools::setPrintMode(3);
  // A handler that wrote no reply gets "internal error", so the controller is never left waiting.
  if (!replied) {
    std::fprintf(stderr, "BUG GTPEngine::executeCommand: no reply to %.50s\n", word.c_str());
    reply("internal error", false);
  }
  currentId = -1;
  return keepGoing;
}

std::string GTPEngine::versionText() const
{
  return "Zelk, release 1, a Monte-Carlo tree-search Go engine; see the project's web page for more "
         "information. This is a public release, not an official development version. Its strength "
         "depends on the hardware and on the time settings.";
}

} // namespace Zelk
