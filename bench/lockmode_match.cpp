// Lock modes 0 and 3 side by side against GNU Go: 9x9, the 9x9 preset with a fixed simulation
// budget a move, game g of each mode against GNU Go seeded g + 1, Zelk black in the even games.
// Every move is checked by a third GNU Go, which also counts the final score. Prints one line per
// game as it ends (standard error), then the W/D/L table of each mode and the seed-by-seed
// comparison (standard output). A game without a result (a fault, the move limit) counts as D.
// Usage: nice bench/lockmode_match <zelk binary> [games a mode, 40] [games at once, 2]
//        [simulations a move, 5000] [workers, 8] [gnugo level, 10] [komi, 7.5]

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/refereedgame.h"

namespace {

constexpr int lockModes[] = {0, 3};
constexpr int nbModes = 2;

struct Settings
{
  std::string zelk;
  int games = 40, parallel = 2, simulations = 5000, workers = 8, level = 10;
  double komi = 7.5;
};

// +1 Zelk won, -1 lost, 0 no result.
struct Outcome
{
  int result = 0;
  std::string text; // "W+3.5", "B+Resign", the failure
  size_t moves = 0;
};

// Zelk's side of the result: the winner's colour from a resignation or the referee's score.
int zelkResult(const GameRecord& game, bool zelkBlack)
{
  std::string winner = game.winnerByResign;
  if (winner.empty() && !game.finalScore.empty() && (game.finalScore[0] == 'B' || game.finalScore[0] == 'W'))
    winner = game.finalScore.substr(0, 1);
  if (winner.empty())
    return 0;
  return (winner == "B") == zelkBlack ? 1 : -1;
}

Outcome playOne(const Settings& s, int game, int lockMode)
{
  std::vector<std::string> zelk = {s.zelk, "--9"};
  for (const std::string& word : fixedSearch(s.simulations, s.workers))
    zelk.push_back(word);
  zelk.insert(zelk.end(), {"--innerMCGoPlayerStaticV1", std::to_string(lockMode)});
  std::vector<std::string> gnugo = gnugoCommand(s.level);
  gnugo.back() = std::to_string(game + 1); // the seed
  GtpProcess engine(zelk), opponent(gnugo), referee(gnugoCommand(0));
  const bool zelkBlack = game % 2 == 0;
  const GameRecord record = zelkBlack ? playRefereedGame(engine, opponent, referee, 9, s.komi, 300)
                                      : playRefereedGame(opponent, engine, referee, 9, s.komi, 300);
  Outcome outcome;
  outcome.result = zelkResult(record, zelkBlack);
  outcome.moves = record.moves.size();
  if (!record.winnerByResign.empty())
    outcome.text = record.winnerByResign + "+Resign";
  else if (!record.finalScore.empty())
    outcome.text = record.finalScore;
  else if (!record.illegal.empty())
    outcome.text = "illegal " + record.illegal;
  else if (!record.failure.empty())
    outcome.text = record.failure;
  else
    outcome.text = "move limit";
  return outcome;
}

int argument(int argc, char** argv, int i, int fallback) { return argc > i ? std::atoi(argv[i]) : fallback; }

} // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <zelk> [games a mode] [games at once] [simulations] [workers] [level] [komi]\n",
                 argv[0]);
    return 1;
  }
  Settings s;
  s.zelk = argv[1];
  s.games = argument(argc, argv, 2, s.games);
  s.parallel = argument(argc, argv, 3, s.parallel);
  s.simulations = argument(argc, argv, 4, s.simulations);
  s.workers = argument(argc, argv, 5, s.workers);
  s.level = argument(argc, argv, 6, s.level);
  if (argc > 7)
    s.komi = std::atof(argv[7]);
  if (s.games < 1 || s.parallel < 1) {
    std::fprintf(stderr, "%s: games and games at once must be at least 1\n", argv[0]);
    return 1;
  }

  // Job j: game j / 2 in lock mode j % 2, so that both modes of a seed run near each other.
  std::vector<Outcome> outcomes(size_t(s.games) * nbModes);
  std::atomic<int> next{0};
  std::mutex printing;
  std::vector<std::thread> runners;
  for (int r = 0; r < s.parallel; r++)
    runners.emplace_back([&] {
      for (int j; (j = next.fetch_add(1)) < int(outcomes.size());) {
        const int game = j / nbModes, mode = lockModes[j % nbModes];
        outcomes[j] = playOne(s, game, mode);
        std::lock_guard<std::mutex> lock(printing);
        std::fprintf(stderr, "game %2d lock mode %d, zelk %s: %s after %zu moves\n", game, mode,
                     game % 2 == 0 ? "black" : "white", outcomes[j].text.c_str(), outcomes[j].moves);
      }
    });
  for (std::thread& runner : runners)
    runner.join();

  std::printf("9x9, komi %g, %d simulations a move, %d workers, against gnugo --level %d, %d games a mode\n\n",
              s.komi, s.simulations, s.workers, s.level, s.games);
  std::printf("| lock mode | W | D | L |\n|---|---|---|---|\n");
  for (int m = 0; m < nbModes; m++) {
    int count[3] = {0, 0, 0};
    for (int g = 0; g < s.games; g++)
      count[outcomes[size_t(g) * nbModes + m].result + 1]++;
    std::printf("| %d | %d | %d | %d |\n", lockModes[m], count[2], count[1], count[0]);
  }
  int better[nbModes] = {0, 0};
  for (int g = 0; g < s.games; g++) {
    const int a = outcomes[size_t(g) * nbModes].result, b = outcomes[size_t(g) * nbModes + 1].result;
    if (a != b)
      better[a > b ? 0 : 1]++;
  }
  std::printf("\nseed by seed: lock mode %d better in %d games, lock mode %d in %d\n", lockModes[0], better[0],
              lockModes[1], better[1]);
  return 0;
}
