// One game between two GTP engines, every move checked by a third engine acting as referee.
#pragma once

#include <string>
#include <vector>

#include "gtpprocess.h"

struct GameRecord
{
  std::vector<std::string> moves;  // "B E5", "W pass", "B resign", ...
  std::string illegal;             // the first move the referee refused, with its reply
  std::string failure;             // a silent or failing engine, "" when none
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

// Plays until two passes, a resignation, maxMoves moves or a fault.
inline GameRecord playRefereedGame(GtpProcess& black, GtpProcess& white, GtpProcess& referee, int size,
                                   double komi, int maxMoves, double secondsPerMove = 120.0)
{
  GameRecord game;
  GtpProcess* players[2] = {&black, &white};
  const char* colours[2] = {"b", "w"};
  for (GtpProcess* p : {&black, &white, &referee}) {
    if (!gtpSuccess(p->send("boardsize " + std::to_string(size))) || !gtpSuccess(p->send("clear_board"))
        || !gtpSuccess(p->send("komi " + std::to_string(komi)))) {
      game.failure = "set-up refused";
      return game;
    }
  }
  for (int n = 0; n < maxMoves; n++) {
    int side = n % 2;
    std::string reply = players[side]->send(std::string("genmove ") + colours[side], secondsPerMove);
    if (!gtpSuccess(reply)) {
      game.failure = std::string("genmove ") + colours[side] + " answered '" + reply + "'";
      return game;
    }
    std::string move = gtpValue(reply);
    for (char& c : move)
      c = char(toupper(c));
    game.moves.push_back(std::string(side == 0 ? "B " : "W ") + move);
    if (move == "RESIGN") {
      game.winnerByResign = side == 0 ? "W" : "B";
      return game;
    }
    std::string check = referee.send(std::string("play ") + colours[side] + " " + move);
    if (!gtpSuccess(check)) {
      game.illegal = game.moves.back() + ": " + check;
      return game;
    }
    std::string relay = players[1 - side]->send(std::string("play ") + colours[side] + " " + move);
    if (!gtpSuccess(relay)) {
      game.failure = "opponent refused " + game.moves.back() + ": " + relay;
      return game;
    }
    game.passesInARow = move == "PASS" ? game.passesInARow + 1 : 0;
    if (game.passesInARow == 2) {
      game.finalScore = gtpValue(referee.send("final_score"));
      return game;
    }
  }
  return game;
}
