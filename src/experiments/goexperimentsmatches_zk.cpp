// The matches of research tree-search players (MoveSelector1, UCTSelector1, UCTUpdator, searching
// with the classic scheme 0) against GNU Go, GNU Go a new child process every game:
// "playAgainstGnugoOld" (10 games on 9x9, a running tally in "outputZelk_<p1>_<p2>"), "mc" (nbRuns
// games on 9x9 of an opening player handing over to a research player) and "13" (nbRuns games on
// 13x13); "mc" and "13" save each game as SGF and the tables in "outputZelkAgainstGnuGo_<p1>_<p2>".
#include <cmath>
#include <memory>
#include <string>

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/experimentplayers_zk.h"
#include "experiments/goexperiments_zk.h"
#include "experiments/resultfile_zk.h"
#include "experiments/results_zk.h"
#include "experiments/unittests_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "otherplayers/gtpgoplayer_zk.h"
#include "otherplayers/mcgoplayer_zk.h"
#include "players/gogame_zk.h"
#include "players/mmscoreevaluator_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "selection/moveselector1_zk.h"
#include "selection/openingselector1_zk.h"
#include "selection/uctselector1_zk.h"
#include "tree/stupidcenteropeningscorerupdator_zk.h"
#include "tree/uctupdator_zk.h"

namespace Zelk {

namespace {

// "<prefix>_<p1>_<p2>" with both numbers as "%4.2f".
std::string resultFileName(const char* prefix, double p1, double p2)
{
  std::string name;
  return GoTools::toString(name, "%s_%4.2f_%4.2f", prefix, p1, p2);
}

// finish(success) of "mc" and "13": writes the tables of the games played so far to the result
// file (also when GNU Go failed) and gives success back.
auto resultWriter(const Results& results, double p1, double p2)
{
  return [&results, p1, p2](bool success) {
    ResultFile::write(resultFileName("outputZelkAgainstGnuGo", p1, p2), results.tablesText() + results.summaryText(),
                      false);
    return success;
  };
}

// The research tree policy of the two modes: formula 4, first-play urgency 10000.
MoveSelector1 treePolicy(double p1, double p2) { return MoveSelector1(4, 0, 1.0, 0, p1, p2, 10000.0, 0.4, 0.25); }

// What a game of "mc" or "13" left: why GNU Go failed ("" when it did not) and its final score.
struct MatchGame
{
  std::string failure;
  double score = 0;
};

// Moves of each side after which a game against GNU Go stops and is scored as it stands: a
// program far ahead may never pass and keep giving stones that GNU Go takes, so that neither end
// rule is ever met.
int movesLimit(const Goban& board) { return 2 * board.heightOfGoban * board.widthOfGoban; }

// Says that the game of index game reached the move limit.
void showMovesLimit(const Goban& board, int game)
{
  GoTools::print("game %d stopped after %d moves of each side, scored as it stands\n", game + 1, movesLimit(board));
}

// One game of player (Black) against GNU Go on board until GNU Go's first pass, which is not
// recorded, or the move limit; beforeMove() runs before each of the player's moves and
// afterMove() right after it. game is the game's index, for the failure text.
template <class Before, class After>
MatchGame playUntilGnuGoPasses(GoPlayer& player, GTPGoPlayer& gnugo, Goban& board, GoGame& record, double time,
                               int game, Before beforeMove, After afterMove)
{
  const std::string left = "; game " + std::to_string(game + 1) + " is left out";
  for (int moves = 0;; moves++) {
    if (moves == movesLimit(board)) {
      showMovesLimit(board, game);
      break;
    }
    beforeMove();
    const Location move = player.generateOneMove(board, time);
    afterMove();
    board.playMoveOnGoban(move);
    board.textModeShowGoban(move);
    if (move == PASSMOVE)
      GoTools::print("innerMCGoPlayer has passed!\n");
    record.addMove(move);
    const Location reply = gnugo.playOneMove(move, board, 60.0);
    if (reply < 0)
      return {"GNU Go stopped answering" + left};
    gnugo.showBoard();
    if (reply == PASSMOVE) {
      GoTools::print("gnugo has passed! end of game\n");
      break;
    }
    record.addMove(reply);
  }
  const double score = gnugo.getFinalScore();
  if (std::isnan(score))
    return {"GNU Go gave no score" + left};
  return {"", score};
}

// Counts a game GNU Go scored (a win of Black above 0), prints the tally and enters it in results.
void countMatchGame(double score, int& wins, int& games, Results& results)
{
  games++;
  GoTools::print("Game %d score: %f", games, score);
  if (score > 0)
    wins++;
  GoTools::print("Black wins %d out of %d games.\n", wins, games);
  results.addResult(0, 1, score);
}

} // namespace

bool GoExperiments::playAgainstGnugoOld(int argc, char** argv)
{
  const char* mode = "playAgainstGnugoOld";
  double p1 = 1.0, p2 = 1.0, time = 5.0;
  findDoubleOption(argc, argv, "p1", p1);
  findDoubleOption(argc, argv, "p2", p2);
  findDoubleOption(argc, argv, "time", time);
  if (ExperimentModes::selector1SearchRefused(mode))
    return false;
  const std::string fileName = resultFileName("outputZelk", p1, p2);
  ExperimentModes::useBoardSize(9);
  Goban start(9, 9);
  start.textModeShowGoban();
  MoveSelector1 selector = treePolicy(p1, p2);
  UCTSelector1 finalChoice(0);
  UCTUpdator updator(1.0, 1, 1, 2, 0);
  InnerMCGoPlayer player(start, &selector, &finalChoice, &updator, 0.0);

  int wins = 0, games = 0;
  std::string tally; // the result file's lines so far
  for (int game = 0; game < 10; game++) {
    Goban board(9, 9);
    GTPGoPlayer gnugo("gnugo", "");
    gnugo.sendTimeSettings(0, 0, 0);
    if (!ExperimentPlayers::checkChildStarted(mode, gnugo))
      return false;
    gnugo.setBoardSize(9);
    for (int passes = 0, moves = 0; passes < 2; moves++) {
      if (moves == movesLimit(board)) {
        showMovesLimit(board, game);
        break;
      }
      const Location move = player.generateOneMove(board, time);
      player.showGobanUrgency(board);
      board.playMoveOnGoban(move);
      board.textModeShowGoban(move);
      passes = move == PASSMOVE ? passes + 1 : 0;
      const Location reply = gnugo.playOneMove(move, board, 60.0);
      if (reply < 0)
        return ExperimentModes::refuse(mode, "GNU Go stopped answering; game " + std::to_string(game + 1) +
                                                 " is left out");
      board.textModeShowPosition(reply);
      gnugo.showBoard();
      passes = reply == PASSMOVE ? passes + 1 : 0;
    }
    const double gnugoScore = gnugo.getFinalScore();
    if (std::isnan(gnugoScore))
      return ExperimentModes::refuse(mode, "GNU Go gave no score; game " + std::to_string(game + 1) + " is left out");
    GoTools::print("score by gnugo: %f ", gnugoScore);
    GoTools::print("score by goban: %f ", board.score());
    if (gnugoScore > 0)
      wins++;
    games++;
    std::string line;
    GoTools::toString(line, "black wins %d games out of %d\n", wins, games);
    // On file before its line is shown, so a run stopped at the line keeps the tally.
    tally += line;
    ResultFile::write(fileName, tally, false);
    GoTools::printText(line.c_str());
    // The later games print to standard error.
    GoTools::setPrintMode(0);
  }
  return true;
}

bool UnitTests::testMCGoPlayerAgainstGnugo(int argc, char** argv)
{
  const char* mode = "mc";
  double time = 15.0, komi = 7.5, p1 = 1.0, p2 = 1.0;
  int nbRuns = 50, randomThreshold = 0;
  GoExperiments::findDoubleOption(argc, argv, "time", time);
  GoExperiments::findIntOption(argc, argv, "nbRuns", nbRuns);
  GoExperiments::findDoubleOption(argc, argv, "komi", komi);
  GoExperiments::findDoubleOption(argc, argv, "p1", p1);
  GoExperiments::findDoubleOption(argc, argv, "p2", p2);
  GoExperiments::findIntOption(argc, argv, "randomThreshold", randomThreshold);
  if (ExperimentModes::selector1SearchRefused(mode))
    return false;
  GoTools::print("simple test for MCGoPlayerAgainstGnugo.\n");
  GoTools::srandByTime();
  ExperimentModes::useBoardSize(9);
  const Goban empty(9, 9);
  // The opening player scores its simulations with the morphological evaluator, which lives as
  // long as the mode.
  MMScoreEvaluator evaluator(3, 0, 9, 9);
  OpeningSelector1 openingTree(4, 0, 1.0, randomThreshold, p1, p2, 10000.0, 0.25);
  UCTSelector1 finalChoice(0);
  StupidCenterOpeningScorerUpdator openingUpdator(0, 1, 2);
  InnerMCGoPlayer openingPlayer(empty, &openingTree, &finalChoice, &openingUpdator, 0.0);
  openingPlayer.setEvaluationMode(1);
  openingPlayer.setScoreEvaluator(&evaluator, 0);
  MoveSelector1 innerTree(4, 0, 1.0, randomThreshold, p1, p2, 10000.0, 0.4, 0.25);
  UCTUpdator innerUpdator(1.0, 0, 1, 2, 0);
  InnerMCGoPlayer innerPlayer(empty, &innerTree, &finalChoice, &innerUpdator, 0.0);
  innerPlayer.setKomi(komi);
  MCGoPlayer player(empty, &innerPlayer, &openingPlayer);
  Results results({"MCGoPlayer", "gnugo"}, 0.0);
  const auto finish = resultWriter(results, p1, p2);

  int wins = 0, games = 0;
  for (int game = 0; game < nbRuns; game++) {
    GoGame record(9);
    Goban board(9, 9);
    GTPGoPlayer gnugo("gnugo", "");
    gnugo.setBoardSize(9);
    if (!ExperimentPlayers::checkChildStarted(mode, gnugo))
      return finish(false);
    gnugo.setKomi(komi);
    player.restart();
    const MatchGame played = playUntilGnuGoPasses(player, gnugo, board, record, time, game, [] {}, [&] {
      player.showGobanUrgency(board);
      player.showStatistics(board);
    });
    if (!played.failure.empty())
      return finish(ExperimentModes::refuse(mode, played.failure));
    record.saveSGF("MCGoPlayer_VS_GNUGO_" + GoTools::toString(game), "");
    countMatchGame(played.score, wins, games, results);
    results.print(nullptr, false);
  }
  return finish(true);
}

bool UnitTests::test13x13AgainstGnugo(int argc, char** argv)
{
  const char* mode = "13";
  double time = 15.0, komi = 7.5, p1 = 1.0, p2 = 1.0;
  int nbRuns = 50;
  GoExperiments::findDoubleOption(argc, argv, "time", time);
  GoExperiments::findIntOption(argc, argv, "nbRuns", nbRuns);
  GoExperiments::findDoubleOption(argc, argv, "komi", komi);
  GoExperiments::findDoubleOption(argc, argv, "p1", p1);
  GoExperiments::findDoubleOption(argc, argv, "p2", p2);
  if (ExperimentModes::selector1SearchRefused(mode))
    return false;
  ExperimentModes::useBoardSize(13);
  Results results({"innerMCGoPlayer", "gnugo"}, 0.0);
  GoTools::print("initiation OK.\n");
  const auto finish = resultWriter(results, p1, p2);

  int wins = 0, games = 0;
  for (int game = 0; game < nbRuns; game++) {
    GoGame record(13);
    GoTools::print("gameSaver initiation OK.\n");
    Goban board(13, 13);
    GoTools::print("goban initiation OK.\n");
    GTPGoPlayer gnugo("gnugo", "");
    gnugo.setBoardSize(13);
    if (!ExperimentPlayers::checkChildStarted(mode, gnugo))
      return finish(false);
    GoTools::print("gnugo gobansize initiation OK.\n");
    gnugo.setKomi(komi);
    MoveSelector1 selector = treePolicy(p1, p2);
    selector.setOpeningMode(2, 50);
    GoTools::print("selector1 initiation OK.\n");
    UCTSelector1 finalChoice(0);
    GoTools::print("selector2 initiation OK.\n");
    UCTUpdator unused(1.0, 0, 1, 2, 0);
    GoTools::print("updator1 initiation OK.\n");
    UCTUpdator updator(1.0, 1, 1, 2, 0);
    GoTools::print("updator2 initiation OK.\n");
    InnerMCGoPlayer player(board, &selector, &finalChoice, &updator, komi);
    player.randomMode = 15;
    player.randomMode2 = 15;
    GoTools::print("innerMCGoPlayer initiation OK.\n");

    const MatchGame played = playUntilGnuGoPasses(
        player, gnugo, board, record, time, game, [] { GoTools::print("round %d\n", 0); }, [] {});
    if (!played.failure.empty())
      return finish(ExperimentModes::refuse(mode, played.failure));
    record.saveSGF("13x13innerMCGoPlayer_VS_GNUGO_" + GoTools::toString(game) + "_" +
                       GoTools::toString(played.score, false),
                   "");
    countMatchGame(played.score, wins, games, results);
  }
  return finish(true);
}

} // namespace Zelk
