// The experiment side of GoExperiments: the dispatcher that runs one research or test mode by its
// word, and the modes that belong to GoExperiments itself. main calls the dispatcher after the
// start-up when the words do not begin with "--mode gtp". Main thread only.
#pragma once

#include <string>
#include <vector>

namespace Zelk {
class Goban;
}

namespace Zelk::GoExperiments {

// ================= Dispatcher =================
// The mode word of option "test"; "playAgainstGnugo" when the option is absent.
std::string experimentModeName(int argc, char** argv);
// Runs the mode named by option "test" with the expanded words and returns its row's result.
// Without the option, first says on standard error which mode runs by default. false, with a
// message on standard error, for a word of no row (the words are listed), a mode this build does
// not hold, or a mode refusing its options.
bool test(int argc, char** argv);

// ================= Modes of GoExperiments =================
// "bigBoards": one random game on a gobanSize x gobanSize board (default 100, at most
// maxBigBoardSize) drawn as "res_<k>.pbm" images of falling resolution. Resizes the board
// geometry; false (message) for a size out of range.
bool bigBoards(int argc, char** argv);
inline constexpr int maxBigBoardSize = 1000; // largest side "bigBoards" accepts
// The first image of "bigBoards", one int per point in row-major order: black stones 1, white 0;
// an empty point takes the colour of the first stone among its left, upper, right and lower
// neighbours, 0 when none. goban is square.
std::vector<int> bigBoardImage(const Goban& goban);
// The image of side n / 3 made from an n x n image: a pixel is 1 when at least 5 of its 3x3 block
// are (rows and columns past 3 x (n / 3) take no part).
std::vector<int> reduceBigBoardImage(const std::vector<int>& image, int n);

} // namespace Zelk::GoExperiments
