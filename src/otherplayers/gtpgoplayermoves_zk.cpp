// GTPGoPlayer: move requests (genmove, gg_genmove, reg_genmove, top moves) and the checks of
// what the child answers.
#include <string>
#include <vector>

#include "foundations/gotools_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"

namespace Zelk {


GTPGoPlayer::MoveAnswer GTPGoPlayer::requestMove(const std::string& verb, const Goban& goban, bool withSeed)
{
  MoveAnswer result;
  // The colour is taken from goban's turn, not from the child's board, so a request reads like
  // "gg_genmove white 12345" when a seed is asked for.
  std::string command = verb + " " + (goban.isBlacksTurn() ? "black" : "white");
  if (withSeed)
    command += " " + std::to_string(GoTools::rand());
  std::vector<std::string> answer;
  // A false return counts as a "?" answer only when the child neither failed nor was given up;
  // refused then tells playOneMove that the child played nothing on its own board.
  if (!sendCommand(command, answer)) {
    result.refused = !failed && !abandoned;
    if (!answer.empty())
      result.text = answer[0];
    return result;
  }
  result.text = answer[0];
  if (verbose)
    report("GnuGo anwsers :[ " + result.text + " ]\n");
  const std::vector<std::string> words = wordsOf(result.text);
  const std::string word = words.empty() ? "" : words[0];
  // Any first word beginning with "resign" counts, and move becomes PASSMOVE so that callers
  // ignoring resign still get a pass. An empty answer fails this test and the vertex test below,
  // which leaves move at -1.
  if (word.compare(0, 6, "resign") == 0) {
    report("gnugo resigns, return PASSMOVE\n");
    result.resign = true;
    result.move = PASSMOVE;
    return result;
  }
  // Vertices are read at goban's size, so a word that is not a vertex, a point off that board or
  // an illegal point all leave move at -1.
  const Location move = vertexToLocation(word, goban.heightOfGoban, goban.widthOfGoban);
  if (move >= 0 && goban.isLegal(move))
    result.move = move;
  return result;
}

Location GTPGoPlayer::generateOneMove(const Goban& goban, double time)
{
  resigned = false;
  // A pass as the last move is handed on as -1; the overload below does not read this argument.
  const Location last = goban.lastPlayedMove == PASSMOVE ? -1 : goban.lastPlayedMove;
  return generateOneMove(last, goban, time);
}

Location GTPGoPlayer::generateOneMove(Location, const Goban& goban, double)
{
  resigned = false;
  // Clearing both flags keeps a give-up or resignation from an earlier request from being taken
  // for this one; each later return checks them again.
  abandoned = false;
  followPosition(goban);
  if (failed || abandoned)
    return -1;
  if (moveChoice < 2) {
    // A zelk child knows no gg_genmove; both leave the child's board as it was.
    const bool zelkChild = engineName == "zelk";
    // The seed goes only to a GNU Go child and only for choice 1, so choice 0 asks without one.
    const MoveAnswer answer = requestMove(zelkChild ? "reg_genmove" : "gg_genmove", goban, moveChoice == 1 && !zelkChild);
    if (failed || abandoned)
      return -1;
    if (answer.resign)
      resigned = true;
    // A refused request also ends here as no move, so the caller gets a pass rather than -1.
    if (answer.move < 0) {
      report("Warning: child engine " + engineName + " gave no move ('" + answer.text.substr(0, 80) +
           "'), pass instead\n");
      return PASSMOVE;
    }
    return answer.move;
  }
  std::vector<Location> moves = topMoves(goban.isBlacksTurn(), nullptr);
  if (failed || abandoned)
    return -1;
  // Draws without replacement. With moves {D4, pass} and D4 illegal, D4 is dropped and pass is
  // then returned. An empty or wholly illegal list gives pass, and points are bounds-checked
  // against goban's state before isLegal.
  while (!moves.empty()) {
    const int index = GoTools::zelkRand((int)moves.size());
    const Location move = moves[index];
    if (move == PASSMOVE || (move > 0 && move < (int)goban.getGobanState().size() && goban.isLegal(move)))
      return move;
    moves.erase(moves.begin() + index);
  }
  return PASSMOVE;
}

Location GTPGoPlayer::playOneMove(Location lastMove, Goban& goban, double time)
{
  resigned = false;
  abandoned = false;
  followPosition(goban);
  if (failed || abandoned)
    return -1;
  const bool black = goban.isBlacksTurn();
  Location move;
  std::string said;        // the child's answer when it names no point
  bool childHasIt = false; // the child played move on its own board
  // Choices 1 and up leave the child's board as it was, so playMove sends the move afterwards;
  // only genmove makes the child play the move itself.
  if (moveChoice != 0) {
    move = generateOneMove(lastMove, goban, time);
    if (failed || abandoned)
      return -1;
  } else {
    const MoveAnswer answer = requestMove("genmove", goban, false);
    if (failed || abandoned)
      return -1;
    resigned = answer.resign;
    move = answer.move;
    said = answer.text.substr(0, 80);
    // childHasIt means the child's board already holds the move, so only the model is updated and
    // no play is sent. A non-point answer that the child did play leaves its board unknown;
    // forgetting the model makes the next followPosition send the whole position.
    if (move >= 0 && !answer.resign)
      childHasIt = true;
    else if (move < 0 && !answer.refused)
      forgetModel(); // the child played what it answered, a point this board does not know
  }

  // The random replacement must reach the child as well. If the child had already played its own
  // choice, the model is forgotten and the replacement is sent with play.
  if (move < 0 || !goban.isLegal(move)) {
    report("Warning !! GTPGoPlayer wanted to play an illegal move on " + (move < 0 ? "'" + said + "'" : vertexOf(move)) +
           "!!\n");
    showBoard();
    goban.textModeShowGoban();
    move = goban.randomOutOneMove(1);
    report("Too bad we play a random move in " + vertexOf(move) + "!!\n");
    if (childHasIt)
      forgetModel();
    childHasIt = false;
  }
  if (childHasIt)
    modelPlays(black, move);
  else
    playMove(black, move);
  goban.playMoveOnGoban(move);
  return move;
}

std::vector<Location> GTPGoPlayer::topMoves(bool black, std::vector<double>* values)
{
  std::vector<Location> moves;
  if (values)
    values->clear();
  // GNU Go lists the top moves of its last move generation.
  std::string generate = std::string("gg_genmove ") + (black ? "black" : "white");
  // The gg_genmove before top_moves gives GNU Go a move generation to list moves from; its own
  // answer is not used.
  if (moveChoice != 0)
    generate += " " + std::to_string(GoTools::rand());
  sendCommand(generate);
  std::vector<std::string> answer;
  if (!sendCommand(std::string("top_moves ") + (black ? "black" : "white"), answer))
    return moves;
  if (verbose)
    report("GnuGo anwsers:[ " + answer[0] + " ]\n");
  const std::vector<std::string> words = wordsOf(answer[0].substr(0, 10000));
  // Reads vertex-value pairs, so "D4 12.5 E5 8" gives moves {D4, E5} and values {12.5, 8}. The
  // first value that is not a number ends the list, a word naming no point skips its pair, and a
  // trailing odd word is ignored. Vertices use the child's size.
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    double value = 0;
    if (!GoTools::stringToDouble(words[i + 1].c_str(), value))
      break;
    const Location move = vertexToLocation(words[i], childHeight, childWidth);
    if (move < 0)
      continue;
    if (verbose)
      report("res " + std::to_string(move) + "\n");
    moves.push_back(move);
    if (values)
      values->push_back(value);
  }
  return moves;
}

} // namespace Zelk
