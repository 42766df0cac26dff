// One game between two GTP engines, every move checked by a third engine acting as referee, and
// the option words that make the engine's side of such a game the same on every run.
#pragma once

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "gtpprocess.h"

struct GameRecord
{
  std::vector<std::string> moves;  // "B E5", "W pass", "B resign", ...
  std::string illegal;             // the first move the referee refused, with its reply
  std::string failure;             // a silent, ended or failing engine, "" when none
  std::string winnerByResign;      // "B" or "W" when a side resigned
  std::string finalScore;          // the referee's final_score after two passes
  int passesInARow = 0;
};

inline bool gtpSuccess(const std::string& reply) { return reply.size() >= 1 && reply[0] == '='; }

inline std::string gtpValue(const std::string& reply)
{
  size_t start = reply.find_first_not_of("=0123456789 ");
  return start == std::string::npos ? "" : reply.substr(start);
}

// GNU Go over GTP at a fixed level and seed: the same position gives the same move on every run
// (without a seed it breaks ties between equal moves by the clock).
inline std::vector<std::string> gnugoCommand(int level)
{
  // The project's scripts put /usr/games on PATH; a plain ctest run may not have it.
  const std::string program = access("/usr/games/gnugo", X_OK) == 0 ? "/usr/games/gnugo" : "gnugo";
  return {program, "--mode", "gtp", "--quiet", "--chinese-rules", "--level", std::to_string(level), "--seed", "1"};
}

// Option words after a preset for a search that plays the same moves on every run and under any
// load: a simulation budget instead of a CPU-time budget (the early stops then count simulations
// too), the fixed seed instead of the wall clock's, no pruning by measured memory. With one worker
// the moves are fixed; with more, only what holds whatever the moves are may be asserted.
inline std::vector<std::string> fixedSearch(int simulations, int workers = 1)
{
  return {"--nbThreads", std::to_string(workers), "--nbTotalSimulations", std::to_string(simulations),
          "--srandByTime", "off", "--limitMemoryUsed", "-1"};
}

// The moves, then what went wrong, for a failure message.
inline std::string describeGame(const GameRecord& game)
{
  std::string text = std::to_string(game.moves.size()) + " moves:";
  for (const std::string& m : game.moves)
    text += " " + m;
  if (!game.illegal.empty())
    text += "\nillegal: " + game.illegal;
  if (!game.failure.empty())
    text += "\nfailure: " + game.failure;
  return text;
}

// Why player did not answer command with success: "gnugo stopped: signal 11 after 181 moves",
// "zelk gave no answer to 'genmove b' within 120 s after 3 moves", "gnugo answered 'play b E5'
// with '? illegal move' after 7 moves".
inline std::string failureOf(GtpProcess& player, const std::string& command, const std::string& reply,
                             double seconds, size_t moves)
{
  const std::string after = " after " + std::to_string(moves) + (moves == 1 ? " move" : " moves");
  if (!reply.empty())
    return player.name() + " answered '" + command + "' with '" + reply + "'" + after;
  const std::string ending = player.ending();
  if (!ending.empty())
    return player.name() + " stopped: " + ending + after;
  if (player.outputEnded())
    return player.name() + " closed its output" + after;
  char limit[32];
  snprintf(limit, sizeof limit, "%g", seconds);
  return player.name() + " gave no answer to '" + command + "' within " + limit + " s" + after;
}

// Plays until two passes, a resignation, maxMoves moves or a fault.
inline GameRecord playRefereedGame(GtpProcess& black, GtpProcess& white, GtpProcess& referee, int size,
                                   double komi, int maxMoves, double secondsPerMove = 120.0)
{
  GameRecord game;
  GtpProcess* players[2] = {&black, &white};
  const char* colours[2] = {"b", "w"};
  // Sends command to p; false, with the failure noted, unless it succeeds.
  const auto exchange = [&](GtpProcess& p, const std::string& command, std::string& reply, double seconds) {
    reply = p.send(command, seconds);
    if (gtpSuccess(reply))
      return true;
    game.failure = failureOf(p, command, reply, seconds, game.moves.size());
    return false;
  };
  std::string reply;
  for (GtpProcess* p : {&black, &white, &referee})
    for (const std::string& command :
         {"boardsize " + std::to_string(size), std::string("clear_board"), "komi " + std::to_string(komi)})
      if (!exchange(*p, command, reply, 60.0))
        return game;
  for (int n = 0; n < maxMoves; n++) {
    int side = n % 2;
    if (!exchange(*players[side], std::string("genmove ") + colours[side], reply, secondsPerMove))
      return game;
    std::string move = gtpValue(reply);
    for (char& c : move)
      c = char(toupper(c));
    game.moves.push_back(std::string(side == 0 ? "B " : "W ") + move);
    if (move == "RESIGN") {
      game.winnerByResign = side == 0 ? "W" : "B";
      return game;
    }
    const std::string play = std::string("play ") + colours[side] + " " + move;
    std::string check = referee.send(play);
    if (check.empty()) {
      game.failure = failureOf(referee, play, check, 60.0, game.moves.size());
      return game;
    }
    if (!gtpSuccess(check)) {
      game.illegal = game.moves.back() + ": " + check;
      return game;
    }
    if (!exchange(*players[1 - side], play, reply, 60.0))
      return game;
    game.passesInARow = move == "PASS" ? game.passesInARow + 1 : 0;
    if (game.passesInARow == 2) {
      game.finalScore = gtpValue(referee.send("final_score"));
      return game;
    }
  }
  return game;
}

// The first of moves ("B E5", "W pass", ...) that GNU Go refuses when they are played in order on
// an empty board, with its reply ("W J10: ? illegal move"); "" when it accepts them all.
inline std::string firstRefusedMove(int size, const std::vector<std::string>& moves)
{
  GtpProcess referee(gnugoCommand(0));
  if (!gtpSuccess(referee.send("boardsize " + std::to_string(size))) || !gtpSuccess(referee.send("clear_board")))
    return "referee: " + referee.name() + " refused the board";
  for (const std::string& move : moves) {
    const std::string reply = referee.send("play " + move);
    if (!gtpSuccess(reply))
      return move + ": " + (reply.empty() ? failureOf(referee, "play " + move, reply, 60.0, 0) : reply);
  }
  return "";
}
