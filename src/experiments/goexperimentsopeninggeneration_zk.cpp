// The self-play opening-book generation modes: "generateOpening3" (book moves and player moves,
// games scored and exchanged between generating processes) and "generateOpening4" (the players'
// own choices counted with a neutral value).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/experimentplayers_zk.h"
#include "experiments/goexperiments_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "otherplayers/goplayerfactory_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"
#include "players/openingdatabase_zk.h"
#include "players/openingdatabaserecords_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/parallelizedzelk_zk.h"
#include "search/parallelizedzelkclient_zk.h"
#include "search/parallelizedzelkserver_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

namespace {

// What both generation modes read from the command line.
struct GenerationOptions
{
  // Checked by error() to lie from 1 to 19; the default comes from the mode, 9 for
  // generateOpening3 and 19 for generateOpening4.
  int gobanSize;
  std::string fileName;
  // Nonzero loads the mode's existing book from fileName before the first game; 0 starts from an
  // empty book.
  int continueOpening = 1;
  int discardNonBeginningGobans = 0;
  // Both modes save when the game count is a multiple of savePeriod, so error() requires at least
  // 1 to keep the modulus away from zero; 5 saves after games 5, 10, 15 and so on.
  int savePeriod = 1;
  // Caps the boards GameRecord keeps per game; generateOpening4 also stops each game after this
  // many plies, so 0 records nothing there.
  int maxNumberMoves = 20;
  // 0 shows no board, 2 shows every move, and 1 shows only book moves (generateOpening3) or moves
  // the book has seen (generateOpening4).
  int display = 1;
  int player0 = 0, player1 = 0; // 0 tree search, 1 "gnugoFast", 2 "gnugoDefault"
  double time = 15.0;           // seconds per move
  double komi = 7.5;

  // Defaults first, then any option on the command line overrides them; nothing is checked here,
  // so callers must read error() before using the values.
  GenerationOptions(int argc, char** argv, int defaultSize, const char* defaultName)
      : gobanSize(defaultSize), fileName(defaultName)
  {
    using namespace GoExperiments;
    findIntOption(argc, argv, "gobanSize", gobanSize);
    findStringOption(argc, argv, "fileName", fileName);
    findIntOption(argc, argv, "continueOpening", continueOpening);
    findIntOption(argc, argv, "discardNonBeginningGobans", discardNonBeginningGobans);
    findIntOption(argc, argv, "savePeriod", savePeriod);
    findIntOption(argc, argv, "maxNumberMoves", maxNumberMoves);
    findIntOption(argc, argv, "display", display);
    findIntOption(argc, argv, "player0", player0);
    findIntOption(argc, argv, "player1", player1);
    findDoubleOption(argc, argv, "time", time);
    findDoubleOption(argc, argv, "komi", komi);
  }

  // Why the options cannot run (naming the option), or "".
  std::string error() const
  {
    // Checks run in this order and only the first failing one is reported.
    if (gobanSize < 1 || gobanSize > 19)
      return "option gobanSize: must be from 1 to 19";
    if (savePeriod < 1)
      return "option savePeriod: must be at least 1";
    if (player0 < 0 || player0 > 2)
      return "option player0: must be 0 (tree search), 1 (gnugoFast) or 2 (gnugoDefault)";
    if (player1 < 0 || player1 > 2)
      return "option player1: must be 0 (tree search), 1 (gnugoFast) or 2 (gnugoDefault)";
    if (maxNumberMoves < 0)
      return "option maxNumberMoves: must be at least 0";
    // isfinite is needed as well as the comparison, because a NaN time fails "time < 0" and would
    // otherwise pass.
    if (!std::isfinite(time) || time < 0)
      return "option time: must be a number of seconds, at least 0";
    if (!std::isfinite(komi))
      return "option komi: must be a number";
    return "";
  }
};

// The two players of the games; one object plays both colours when their kinds are the same.
struct GenerationPlayers
{
  // The owned pointers keep the players alive; whiteOwned stays null when both colours share the
  // black object, which is why white is compared with black before each second call.
  std::unique_ptr<GoPlayer> blackOwned, whiteOwned;
  GoPlayer* black = nullptr;
  GoPlayer* white = nullptr;

  // Even plies are Black's, so ply 0 is Black's first move.
  GoPlayer* mover(int ply) const { return ply % 2 == 0 ? black : white; }
  // The GTP child engines among the players are told the move of that colour.
  void tellChildEngines(bool blackMoved, Location move) const
  {
    // A GTP child keeps its own board, so it must hear both colours' moves; when one object plays
    // both colours it is told once, not twice.
    if (auto* child = dynamic_cast<GTPGoPlayer*>(black))
      child->playMove(blackMoved, move);
    if (white != black)
      if (auto* child = dynamic_cast<GTPGoPlayer*>(white))
        child->playMove(blackMoved, move);
  }
  void setGoban(const Goban& board) const
  {
    // The -1 is passed to both distinct players alike.
    black->setGoban(board, -1);
    if (white != black)
      white->setGoban(board, -1);
  }
};

// The player of a kind code, or null after a refusal of mode.
std::unique_ptr<GoPlayer> buildPlayerOfCode(const char* mode, int argc, char** argv, int code)
{
  // error() has already limited the code to 0, 1 or 2, so any code other than 0 and 1 builds the
  // gnugoDefault player.
  if (code == 0)
    return ExperimentPlayers::buildSearchPlayer(mode, argc, argv);
  std::string name;
  std::unique_ptr<GoPlayerFactory> factory(
      ExperimentPlayers::buildFactory(mode, argc, argv, code == 1 ? "gnugoFast" : "gnugoDefault", name));
  if (!factory)
    return nullptr;
  // moveChoice is set only when the factory really is a GNU Go factory.
  if (auto* gnugo = dynamic_cast<GnuGoPlayerFactory*>(factory.get()))
    gnugo->moveChoice = 1;
  std::unique_ptr<GoPlayer> player(factory->createPlayer());
  // Codes 1 and 2 must give a GTP child, since checkChildStarted and the game loops' scoring and
  // move telling go through GTPGoPlayer.
  auto* child = dynamic_cast<GTPGoPlayer*>(player.get());
  if (!child) {
    ExperimentModes::refuse(mode, "the player builder gives no GNU Go player");
    return nullptr;
  }
  if (!ExperimentPlayers::checkChildStarted(mode, *child))
    return nullptr;
  return player;
}

// On false a refusal has already been given and players may be half filled; callers return at
// once.
bool buildPlayers(const char* mode, int argc, char** argv, const GenerationOptions& options,
                  GenerationPlayers& players)
{
  players.blackOwned = buildPlayerOfCode(mode, argc, argv, options.player0);
  if (!players.blackOwned)
    return false;
  players.black = players.blackOwned.get();
  // Equal codes share one player, so a GNU Go child plays both colours on a single board.
  if (options.player1 == options.player0) {
    players.white = players.black;
  } else {
    players.whiteOwned = buildPlayerOfCode(mode, argc, argv, options.player1);
    if (!players.whiteOwned)
      return false;
    players.white = players.whiteOwned.get();
  }
  // Komi goes to each distinct object once.
  players.black->setKomi(options.komi);
  if (players.white != players.black)
    players.white->setKomi(options.komi);
  return true;
}

// Loads the mode's own book for a continued run, keeping entries of a single game. true when it
// loaded, or when there is no file (loaded false, book empty); false, with a refusal, when a file
// exists but does not load whole.
bool continueOwnBook(const char* mode, Database3& book, const GenerationOptions& options, bool& loaded)
{
  // Reset before any return, so a missing file leaves the caller with an empty book and loaded
  // false.
  loaded = false;
  book.clear();
  if (!GoTools::fileExists(options.fileName))
    return true;
  OpeningFileReport report;
  if (!book.loadFromFile(options.fileName, options.discardNonBeginningGobans != 0, true, &report))
    return ExperimentModes::refuse(mode, "the book " + options.fileName + " exists but does not load whole (" +
                                             report.describe(options.fileName) +
                                             "); move it away or give --continueOpening 0 to start a new one");
  loaded = true;
  return true;
}

// The game's recorded boards and moves, with the keys of the recorded boards.
struct GameRecord
{
  // gobans[i] is the board before moves[i]; keys holds the key of every recorded board, for
  // finding repeats.
  std::vector<Goban> gobans;
  std::vector<int> moves;
  std::unordered_set<std::vector<unsigned>, hashGobanKey, equalGobanKey> keys;

  // Records (before, move) when before was not recorded in this game, fewer than maxNumberMoves
  // are recorded, and the last recorded board is known to book (or at most one is recorded).
  bool record(const Goban& before, Location move, int maxNumberMoves, const Database3& book)
  {
    // A board repeated within the game, as in a ko fight, is kept only the first time; once
    // maxNumberMoves boards are kept no more are added.
    if (keys.count(before.getGobanKey()) || int(moves.size()) >= maxNumberMoves)
      return false;
    // The first two boards are always kept; a third is kept only if the second is in book. After a
    // refusal here back() stays the same, so every later call in that game is refused too:
    // recording stops where the game leaves the book.
    if (gobans.size() > 1 && !book.isInDatabase(gobans.back()))
      return false;
    gobans.push_back(before);
    moves.push_back(move);
    keys.insert(before.getGobanKey());
    return true;
  }
};

// The mover's move, or -1 after a message when the player gave none that board allows.
Location playerMove(const char* mode, GoPlayer& mover, const Goban& board, double time)
{
  // A move counts only if it is non-negative, on the board and legal there.
  const Location move = mover.generateOneMove(board, time);
  if (move >= 0 && board.isOnBoardLocation(move) && board.isLegal(move))
    return move;
  // A failed GTP child gets its own cause named; any other bad move gets the player's name.
  if (auto* child = dynamic_cast<GTPGoPlayer*>(&mover); child && child->hasFailed())
    ExperimentModes::refuse(mode, "GNU Go failed: " + child->failureCause());
  else
    ExperimentModes::refuse(mode, "the player " + mover.getName() + " gave no legal move");
  // Callers take a negative move as the end of the run.
  return -1;
}

void showMove(const Goban& board, Location move, bool shown)
{
  if (shown)
    board.textModeShowGoban(move);
}

// Writes book over fileName and says so; false, after a refusal of mode naming the file and the
// system's cause, when a book holding positions cannot be written (the file keeps its last book).
bool reportSave(const char* mode, const Database3& book, const std::string& fileName)
{
  // errno is read right after the save, before print can change it, so the refusal names the
  // save's cause.
  const bool saved = book.saveToFile(fileName.c_str(), true);
  const int cause = errno;
  GoTools::print("saving to %s = %i\n", fileName.c_str(), saved ? 1 : 0);
  // A failed save of a book with no positions is not refused.
  if (saved || book.nbGobans == 0)
    return true;
  return ExperimentModes::refuse(mode, "the book " + fileName + " cannot be written (" + std::strerror(cause) + ")");
}

} // namespace

// Runs games without end, keeping two books: output holds the scored results and is what the
// server writes, and playing supplies book moves, filled from the bootstrap book, the continued
// file and the games.
bool GoExperiments::generateOpening3(int argc, char** argv)
{
  const char* const mode = "generateOpening3";
  GoTools::srandByTime();
  GenerationOptions options(argc, argv, 9, "openingValues");
  std::string bootstrapDatabaseName;
  int useOldFormat = 0, moreDeterministic = 0, useUTC = 1, isServer = 1, randomMoves = 0;
  int serverPort = clusterDefaultPort;
  double p2Meta = 1.0;
  std::string serverHostName = "localhost", serverBindAddress = "127.0.0.1";
  findStringOption(argc, argv, "bootstrapDatabaseName", bootstrapDatabaseName);
  findIntOption(argc, argv, "useOldFormat", useOldFormat);
  findIntOption(argc, argv, "moreDeterministic", moreDeterministic);
  findIntOption(argc, argv, "useUTC", useUTC);
  findDoubleOption(argc, argv, "p2Meta", p2Meta);
  findIntOption(argc, argv, "isServer", isServer);
  findIntOption(argc, argv, "randomMoves", randomMoves);
  findIntOption(argc, argv, "serverPort", serverPort);
  findStringOption(argc, argv, "serverHostName", serverHostName);
  findStringOption(argc, argv, "serverBindAddress", serverBindAddress);
  std::string refused = options.error();
  if (refused.empty())
    refused = ZelkServer::portError(serverPort);
  if (refused.empty() && isServer != 0)
    refused = ZelkServer::bindAddressError(serverBindAddress);
  if (refused.empty() && !std::isfinite(p2Meta))
    refused = "option p2Meta: must be a number";
  if (!refused.empty())
    return ExperimentModes::refuse(mode, refused);
  ExperimentModes::useBoardSize(options.gobanSize);
  const int size = options.gobanSize;
  const bool discard = options.discardNonBeginningGobans != 0;

  Database3 output(size, useOldFormat != 0), playing(size, useOldFormat != 0);
  if (!bootstrapDatabaseName.empty()) {
    OpeningFileReport report;
    // A bootstrap file that cannot be opened is skipped; only one that opens but does not load
    // whole stops the run.
    if (!playing.loadFromFile(bootstrapDatabaseName, discard, false, &report) && report.opened)
      return ExperimentModes::refuse(mode, "option bootstrapDatabaseName: the book does not load whole (" +
                                               report.describe(bootstrapDatabaseName) + ")");
  }
  GoTools::setDontDisplay(true);
  // The server writes the book, continued or new: it holds the book's lock for the run. A client
  // only reads the book, which the server replaces whole, and takes no lock.
  std::unique_ptr<FileLock> lock;
  // The lock lives in the unique_ptr until the mode returns.
  if (isServer != 0 && !(lock = ExperimentModes::lockForRun(mode, "book", options.fileName)))
    return false;
  if (options.continueOpening != 0) {
    bool loaded = false;
    if (!continueOwnBook(mode, output, options, loaded))
      return false;
    // The continued book also feeds playing, so earlier results steer move choice.
    if (loaded)
      playing.addFromFile(options.fileName, discard, true);
  }
  GenerationPlayers players;
  if (!buildPlayers(mode, argc, argv, options, players))
    return false;
  GoTools::print("start generation of opening third version\n");

  std::unique_ptr<MachinesPool> pool;
  std::unique_ptr<ZelkServer> server;
  std::unique_ptr<ZelkClient> client;
  if (isServer != 0) {
    pool = std::make_unique<MachinesPool>();
    // One playout per node is what a worker accepts in a description; game messages do not use it.
    server = std::make_unique<ZelkServer>(serverPort, pool.get(), 0, 1, 1, 3, serverBindAddress);
  } else {
    client = std::make_unique<ZelkClient>(serverHostName, serverPort, 0.0, 0, 0, nullptr);
    if (!client->connectToServer())
      return ExperimentModes::refuse(mode, "option serverHostName: cannot reach the server " + serverHostName);
  }

  // nbRight and nbWrong count games where the book's prediction leaned away from 0.5.
  int nbGames = 0, nbRight = 0, nbWrong = 0;
  for (;;) {
    Goban board(size, size);
    players.setGoban(board);
    GameRecord record;
    // 0.5 is the neutral prediction; it changes only when output gives a nonzero value for a move
    // played.
    double prediction = 0.5;
    int passes = 0;
    bool resigned = false, blackWins = false;
    // The ply cap is 2 * size * size, 162 on 9x9, so a game with endless captures still ends.
    for (int ply = 0; ply < 2 * size * size && passes < 2; ply++) {
      GoPlayer* mover = players.mover(ply);
      const Goban lastGoban(board);
      Location move = PASSMOVE;
      // The book is tried first; only when it gives no move is the player asked.
      const bool fromDatabase = useUTC != 0 ? playing.chooseAMoveWithUCT(board, move, p2Meta)
                                            : playing.chooseAMoveRandomly(board, move, moreDeterministic != 0);
      if (!fromDatabase && (move = playerMove(mode, *mover, board, options.time)) < 0)
        return false;
      const int n = playing.nbRepresentativesOfGobanInDatabase(board);
      // With randomMoves at its default 0 this never fires; otherwise a board held 2 to
      // randomMoves-1 times in playing gets a random move instead.
      if (1 < n && n < randomMoves) {
        move = board.randomOutOneMove(0);
        GoTools::print("random plays this move %i\n", move);
      }
      double wins = 0, losses = 0;
      // wins + losses > 0 means output has results for this move on this board.
      const double value = output.getValuesOfMove(board, move, wins, losses);
      if (wins + losses > 0) {
        GoTools::print("For move ");
        board.textModeShowPosition(move);
        GoTools::print(" the database predicts : %f (%f wins/%f loss)\n", value, wins, losses);
      }
      if (value != 0)
        prediction = value;
      // Told before the move is played, so isBlacksTurn still names the mover's colour.
      players.tellChildEngines(board.isBlacksTurn(), move);
      board.playMoveOnGoban(move);
      showMove(board, move, fromDatabase ? options.display != 0 : options.display == 2);
      if (move != PASSMOVE) {
        // Passes are never recorded; a refused record leaves the game running.
        record.record(lastGoban, move, options.maxNumberMoves, playing);
        passes = 0;
      } else {
        passes++;
        // A GTP child's pass ends the game at once.
        if (dynamic_cast<GTPGoPlayer*>(mover))
          passes = 2;
        else if (!fromDatabase && dynamic_cast<InnerMCGoPlayer*>(mover) && mover->hasResigned()) {
          passes = 2;
          resigned = true;
          // The resigner's pass has already been played, so the side to move is its opponent; true
          // when White resigned.
          blackWins = board.isBlacksTurn();
        }
      }
    }

    double result;
    // When either code is 1 or 2 a GTP child exists among the players and scores the game, after
    // being told the final position.
    if (options.player0 != 0 || options.player1 != 0) {
      auto* child = dynamic_cast<GTPGoPlayer*>(players.black);
      if (!child)
        child = dynamic_cast<GTPGoPlayer*>(players.white);
      child->followPosition(board);
      result = child->getFinalScore();
      if (std::isnan(result))
        return ExperimentModes::refuse(mode, "GNU Go gave no final score");
    } else if (resigned)
      result = blackWins ? 50 : -50;
    else
      result = board.score() - options.komi;
    GoTools::print("The score for black is : %f\n", result);
    // A result of exactly 0 is kept out of both books and the exchange, but still counted in
    // nbGames.
    const bool draw = result == 0;
    if (draw)
      GoTools::print("a draw: the game goes to no book and to no other process\n");
    else
      addGameToDatabases(isServer != 0, record.gobans, record.moves, result, playing, output);
    nbGames++;
    // Only the server writes the book; a client's output is never saved here.
    if (isServer != 0 && nbGames % options.savePeriod == 0 && !reportSave(mode, output, options.fileName))
      return false;
    // Called for every game; the last argument tells it whether the game is to be shared.
    handleServerAndClientForDatabaseGeneration(isServer != 0, record.gobans, record.moves, result, server.get(),
                                               client.get(), playing, output, size, !draw);
    if (prediction != 0.5) {
      // The prediction leans towards Black above 0.5; 0.7 with a result of +3.5 gives 0.2 * 3.5 >
      // 0, a right prediction, and 0.7 with -2 gives a wrong one; a draw with a prediction counts
      // as wrong.
      if ((prediction - 0.5) * result > 0)
        nbRight++;
      else
        nbWrong++;
    }
    if (nbRight + nbWrong > 0)
      GoTools::print("Prediction accuracy : %i/%i = %g\n", nbRight, nbRight + nbWrong,
                     double(nbRight) / double(nbRight + nbWrong));
  }
}

// Plays games of the players' own choices, each one stopping after its first move the book has not
// seen, so a game adds at most one new position; every recorded move gets equal win and loss
// values.
bool GoExperiments::generateOpening4(int argc, char** argv)
{
  const char* const mode = "generateOpening4";
  GoTools::srandByTime();
  GenerationOptions options(argc, argv, 19, "openingValues_19");
  const std::string refused = options.error();
  if (!refused.empty())
    return ExperimentModes::refuse(mode, refused);
  ExperimentModes::useBoardSize(options.gobanSize);
  const int size = options.gobanSize;

  Database3 book(size, false);
  GoTools::setDontDisplay(true);
  bool loaded = false;
  // A run writes the book, continued or new: it holds the book's lock for the run.
  const std::unique_ptr<FileLock> lock = ExperimentModes::lockForRun(mode, "book", options.fileName);
  if (!lock)
    return false;
  if (options.continueOpening != 0 && !continueOwnBook(mode, book, options, loaded))
    return false;
  GenerationPlayers players;
  if (!buildPlayers(mode, argc, argv, options, players))
    return false;
  GoTools::print("start generation of opening fourth version\n");

  // nbGames starts at 1, so the save check counts finished games.
  for (int nbGames = 1;; nbGames++) {
    Goban board(size, size);
    players.setGoban(board);
    GameRecord record;
    int passes = 0;
    // Plies are capped by maxNumberMoves here, not by the board's size.
    for (int ply = 0; ply < options.maxNumberMoves && passes < 2; ply++) {
      GoPlayer* mover = players.mover(ply);
      const Goban lastGoban(board);
      const Location move = playerMove(mode, *mover, board, options.time);
      if (move < 0)
        return false;
      double wins = 0, losses = 0;
      const double value = book.getValuesOfMove(board, move, wins, losses);
      const bool seen = wins + losses > 0;
      if (!seen) {
        GoTools::print("unseen\n");
        // The board shown is the one before the unseen move.
        lastGoban.textModeShowGoban();
      } else
        GoTools::print("For move %i the database predicts : %f (%f wins/%f loss)\n", move, value, wins, losses);
      players.tellChildEngines(board.isBlacksTurn(), move);
      board.playMoveOnGoban(move);
      showMove(board, move, (seen && options.display != 0) || options.display == 2);
      if (move != PASSMOVE) {
        // Only a newly recorded board gets values; the equal 10 and 10 leave its value neutral.
        if (record.record(lastGoban, move, options.maxNumberMoves, book))
          book.addValues(lastGoban, move, 10.0, 10.0, false, true);
        passes = 0;
      } else
        passes = dynamic_cast<GTPGoPlayer*>(mover) ? 2 : passes + 1;
      // After the first unseen move, recorded above, the game stops, so each game extends the book
      // by at most one step.
      if (!seen)
        break;
    }
    if (nbGames % options.savePeriod == 0 && !reportSave(mode, book, options.fileName))
      return false;
  }
}

} // namespace Zelk
