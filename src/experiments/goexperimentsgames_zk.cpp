// The games played inside the process: the self-play games of "inner" and of
// UnitTests::testInnerAlpha and the console game of "playAgainstHumanInTextMode", with tree-search
// players of MoveSelector1 set-ups built directly on 9x9.
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

#include "board/goban_zk.h"
#include "experiments/experimentmode_zk.h"
#include "experiments/goexperiments_zk.h"
#include "experiments/unittests_zk.h"
#include "foundations/goexperimentsoptions_zk.h"
#include "foundations/gotools_zk.h"
#include "players/gogame_zk.h"
#include "search/innermcgoplayer_zk.h"
#include "search/searchsettings_zk.h"
#include "selection/moveselector1_zk.h"
#include "selection/uctselector1_zk.h"
#include "selection/uctselectoralpha_zk.h"
#include "tree/mixupdator_zk.h"
#include "tree/uctupdator_zk.h"
#include "tree/uctupdatoralpha_zk.h"

namespace Zelk {

namespace {

// The tree selector of the games: urgency formula with p1 and p2; selection method 0, c 1.0,
// no random threshold, first-play urgency 10000, 0.4 and 0.25.
MoveSelector1 gameTreeSelector(int formula, double p1, double p2)
{
  return MoveSelector1(formula, 0, 1.0, 0, p1, p2, 10000.0, 0.4, 0.25);
}

// The tree policy, final choice and back-up of one side; the players clone them.
struct SetUp
{
  MoveSelector* treeSelector;
  MoveSelector* playSelector;
  TreeUpdator* updator;
};

// A new player of setUp on the empty 9x9 board: playout policy 1 throughout, correlated playouts
// as asked, komi.
std::unique_ptr<InnerMCGoPlayer> selfPlayPlayer(const SetUp& setUp, bool correlated, double komi)
{
  const Goban empty(9, 9);
  auto player = std::make_unique<InnerMCGoPlayer>(empty, setUp.treeSelector, setUp.playSelector, setUp.updator, 0.0);
  player->randomMode = 1;
  player->randomMode2 = 1;
  player->setCorrelatedMode(correlated ? 1 : 0);
  player->setKomi(komi);
  return player;
}

// One turn: the player's move within seconds, recorded, shown with the player's statistics and
// played. Returns the move (0: pass).
Location playTurn(InnerMCGoPlayer& player, Goban& board, GoGame& record, double seconds)
{
  const Location move = player.generateOneMove(board, seconds);
  record.addMove(move);
  player.showGobanUrgency(board);
  player.showTreeStatistics(board, -1, 3);
  board.playMoveOnGoban(move);
  board.textModeShowGoban(move);
  player.showTreeSize();
  return move;
}

// nbGames games of black's set-up against white's on 9x9, both players rebuilt for each game; a
// game ends at two passes in a row, is saved as "game<i>.sgf" and its board score (komi not taken
// off) counts as a win of black above 0. announce: "correlatedOn!" before each correlated white.
void playSelfPlayGames(const SetUp& black, const SetUp& white, bool whiteCorrelated, bool announce, double seconds,
                       double komi, int nbGames)
{
  int wins = 0, games = 0;
  for (int game = 0; game < nbGames; game++) {
    const std::unique_ptr<InnerMCGoPlayer> blackPlayer = selfPlayPlayer(black, false, komi);
    if (whiteCorrelated && announce)
      GoTools::print("correlatedOn!\n");
    const std::unique_ptr<InnerMCGoPlayer> whitePlayer = selfPlayPlayer(white, whiteCorrelated, komi);
    Goban board(9, 9);
    GoGame record(9);
    for (int passes = 0;;) {
      if (playTurn(*blackPlayer, board, record, seconds) == PASSMOVE) {
        GoTools::print("black pass!\n");
        passes++;
      } else {
        passes = 0;
      }
      if (passes >= 2)
        break;
      if (playTurn(*whitePlayer, board, record, seconds) == PASSMOVE) {
        GoTools::print("white pass!\n");
        passes++;
      } else {
        passes = 0;
      }
      if (passes >= 2)
        break;
    }
    const double score = board.score();
    record.saveSGF("game" + std::to_string(game), "");

    GoTools::pushOutputSettings();
    GoTools::setPrintMode(3);
    games++;
    GoTools::print("Game %d score: %f", games, score);
    if (score > 0)
      wins++;
    GoTools::print("Black wins %d out of %d games.\n", wins, games);
    GoTools::popOutputSettings();
  }
}

// Reads one whitespace-delimited word of standard input: true with at most maxLength characters
// in word, tooLong when the word had more (the rest is read and dropped); false at end of input.
bool readWord(std::string& word, bool& tooLong, size_t maxLength)
{
  std::fflush(stdout);
  int c = std::getchar();
  while (c != EOF && std::isspace(c))
    c = std::getchar();
  if (c == EOF)
    return false;
  word.clear();
  tooLong = false;
  for (; c != EOF && !std::isspace(c); c = std::getchar()) {
    if (word.size() < maxLength)
      word += char(c);
    else
      tooLong = true;
  }
  return true;
}

// The point a console word names: its leading digits give the row n counted from 1 at the top,
// its second character the column (A the first, letters as they are). 0 names a pass (n 0 and the
// character before A); -1 for a word naming no point of goban.
Location consolePoint(const std::string& word, const Goban& goban)
{
  int n = 0;
  for (size_t i = 0; i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])); i++)
    n = 10 * n + (word[i] - '0');
  const int column = (word.size() > 1 ? static_cast<unsigned char>(word[1]) : 0) - 'A';
  if (n == 0 && column == -1)
    return PASSMOVE;
  if (n < 1 || n > goban.heightOfGoban || column < 0 || column >= goban.widthOfGoban)
    return -1;
  return goban.indexOnArray(n - 1, column);
}

} // namespace

bool GoExperiments::inner(int argc, char** argv)
{
  double p1 = 1.0, p2 = 1.0, time = 20.0, komi = 7.5;
  std::string correlatedMode = "off", playerName = "Zelk";
  GoExperiments::findDoubleOption(argc, argv, "p1", p1);
  GoExperiments::findDoubleOption(argc, argv, "p2", p2);
  GoExperiments::findDoubleOption(argc, argv, "time", time);
  GoExperiments::findDoubleOption(argc, argv, "komi", komi);
  GoExperiments::findStringOption(argc, argv, "correlatedMode", correlatedMode);
  int mix = 10000;
  double alpha = 0.002, beta = 1.0;
  GoExperiments::findIntOption(argc, argv, "mix", mix);
  GoExperiments::findDoubleOption(argc, argv, "alpha", alpha);
  GoExperiments::findDoubleOption(argc, argv, "beta", beta);
  GoExperiments::findStringOption(argc, argv, "playerName", playerName);
  if (const char* why = MoveSelector1::configurationError(4, 0, p1, 0.0, false))
    return ExperimentModes::refuse("inner", GoExperiments::namedRefusal(why));
  const bool correlated = correlatedMode == "on";
  if (correlated && SearchSettings::nbThreads > 1 && !GoTools::getFastRand())
    return ExperimentModes::refuse("inner", "option correlatedMode: with several workers needs the per-thread "
                                            "generator (--fastRand 1)");
  if (ExperimentModes::selector1SearchRefused("inner"))
    return false;
  ExperimentModes::useBoardSize(9);
  GoTools::print("test innerGo launched!\n");

  // Every set-up is built; playerName (compared exactly) chooses black's.
  MoveSelector1 defaultTree = gameTreeSelector(4, p1, p2), fixedTree = gameTreeSelector(4, 1.0, 1.0);
  MoveSelector1 alphaTree = gameTreeSelector(6, 1.0, 1.0), betaTree = gameTreeSelector(7, 1.0, 1.0);
  UCTSelector1 finalChoice(0);
  UCTSelectorAlpha alphaChoice;
  UCTSelectorBeta betaChoice;
  UCTUpdator defaultUpdator(1.0, 0, 1, 2, 0), whiteUpdator(1.0, 0, 1, 2, 0);
  MixUpdator mixUpdator(mix, 1, 1, 2);
  UCTUpdatorAlpha alphaUpdator(alpha, 1, 1, 2, 3, 4);
  UCTUpdatorBeta betaUpdator(beta, 1, 1, 2, 3);
  SetUp black = {&defaultTree, &finalChoice, &defaultUpdator};
  if (playerName == "MixZelk")
    black = {&fixedTree, &finalChoice, &mixUpdator};
  else if (playerName == "testAlpha")
    black = {&alphaTree, &alphaChoice, &alphaUpdator};
  else if (playerName == "testBeta")
    black = {&betaTree, &betaChoice, &betaUpdator};
  GoTools::srandByTime();
  GoTools::setPrintMode(3);
  playSelfPlayGames(black, {&fixedTree, &finalChoice, &whiteUpdator}, correlated, true, time, komi, 10);
  return true;
}

bool UnitTests::testInnerAlpha(double secondsPerMove, int nbGames)
{
  ExperimentModes::useBoardSize(9);
  GoTools::print("test innerGo launched!\n");
  MoveSelector1 blackTree = gameTreeSelector(6, 1.0, 1.0), whiteTree = gameTreeSelector(4, 1.0, 1.0);
  UCTSelectorAlpha blackChoice;
  UCTSelector1 whiteChoice(0);
  UCTUpdatorAlpha blackUpdator(0.001, 1, 1, 2, 3, 4);
  UCTUpdator whiteUpdator(1.0, 1, 1, 2, 0);
  GoTools::srandByTime();
  GoTools::setPrintMode(3);
  playSelfPlayGames({&blackTree, &blackChoice, &blackUpdator}, {&whiteTree, &whiteChoice, &whiteUpdator}, true, false,
                    secondsPerMove, 7.5, nbGames);
  return true;
}

bool GoExperiments::playAgainstHumanInTextMode()
{
  if (ExperimentModes::selector1SearchRefused("playAgainstHumanInTextMode"))
    return false;
  ExperimentModes::useBoardSize(9);
  MoveSelector1 treeSelector = gameTreeSelector(4, 1.0, 1.0);
  UCTSelector1 playSelector(0);
  UCTUpdator updator(1.0, 1, 1, 2, 0);
  Goban board(9, 9);
  InnerMCGoPlayer player(board, &treeSelector, &playSelector, &updator, 0.0);
  board.textModeShowGoban();
  std::string word;
  bool tooLong = false;
  for (;;) {
    GoTools::print("input your move:");
    if (!readWord(word, tooLong, 4))
      return true;
    const Location move = tooLong ? -1 : consolePoint(word, board);
    if (move >= 0)
      board.textModeShowPosition(move);
    if (move < 0 || !board.isLegal(move)) {
      GoTools::print("sorry but your move is illegal.\n");
      continue;
    }
    board.playMoveOnGoban(move);
    board.textModeShowGoban(move);
    const Location answer = player.generateOneMove(board, 3.0);
    player.showGobanUrgency(board);
    player.showTreeStatistics(board, -1, 3);
    board.playMoveOnGoban(answer);
    board.textModeShowGoban(answer);
  }
}

} // namespace Zelk
