#pragma once
// MMScoreEvaluator: estimates a position by mathematical morphology: stones radiate influence
// (dilations), the influence is then worn down (erosions), and the points left owned by each
// colour are counted. Built by the speed tests and an experiment mode, for one board size.
// Threads: evaluate rewrites the evaluator's own arrays, so one instance serves one thread at a time.

#include <vector>

#include "players/scoreevaluator_zk.h"

namespace Zelk {

class MMScoreEvaluator : public ScoreEvaluator
{
public:
  // Zeroed arrays for a height x width board.
  MMScoreEvaluator(int nbDilations, int nbErosions, int width, int height);

  // Black's share in [0, 1] of the points owned after the dilations and erosions (0.5: even),
  // komi not counted. A board of another size: a message and 0.5.
  double evaluate(const Goban& goban, double* second, double time) override;
  // Stores the komi of this evaluator (which it does not read).
  void setKomi(double newKomi) override { komi = newKomi; }
  ScoreEvaluator* clone() const override { return new MMScoreEvaluator(*this); }
  // Values each position on its own: a search's root needs no preparation.
  void loadRootGoban(const Goban&, const std::vector<int>&) override {}

  // One pass over every board point of goban (the position last initialised by evaluate).
  void dilate(const Goban& goban);
  void erode(const Goban& goban);
  // Prints owner and value as boards.
  void showInfluence(const Goban& goban) const;

  double komi;                     // komi given to this evaluator, not read
  int nbDilations;                 // dilation passes of evaluate
  int nbErosions;                  // erosion passes of evaluate
  std::vector<int> previousOwner;  // owner before the current pass, per location
  std::vector<int> previousValue;  // value before the current pass, per location
  std::vector<int> owner;          // 0 none, 1 black, 2 white (3 border), per location
  std::vector<int> value;          // influence, per location
  int width;                       // board size of the arrays
  int height;

private:
  // Saves owner and value as the previous ones, then step(p, board colours) for every board point.
  template <typename Step>
  void pass(const Goban& goban, Step step);
};

class StupidCenterOpeningEvaluator : public ScoreEvaluator
{
public:
  // A 9x9 evaluator fills its ring around the centre; other sizes leave it empty (evaluate is then
  // not usable). mode is stored only.
  StupidCenterOpeningEvaluator(int mode, int height, int width);

  // Black's share in [0, 1] of the ring around the centre and the key points; a board of another
  // size: a message and 0.5.
  double evaluate(const Goban& goban, double* second, double time) override;
  ScoreEvaluator* clone() const override { return new StupidCenterOpeningEvaluator(*this); }
  // Values each position on its own: a search's root needs no preparation.
  void loadRootGoban(const Goban&, const std::vector<int>&) override {}

  // Each adds to score (+ for black): runs of one colour along the ring and the liberties of the
  // ring's stones; the key points' strings.
  void countBorderScore(const Goban& goban, double& score) const;
  void keyPointsScore(const Goban& goban, double& score) const;
  // The ring becomes the cyclic list border, with its last point in front and its first behind.
  void setBorder(const std::vector<Location>& border);
  // +1 per black, -1 per white stone whose string has more than three liberties.
  void countStrongStringScore(const Goban& goban, double& score) const;
  // For every point of list (between its two extra entries) holding a stone whose string is in
  // atari, that string's number of stones.
  void countAtariStones(const std::vector<Location>& list, const Goban& goban, double& score) const;

  std::vector<Location> openingAreaBorder; // the ring with one extra point at each end (18 on 9x9)
  std::vector<Location> keyPoints;         // 8 points of the 9x9 centre
  std::vector<int> borderSamples;          // indices of the ring's corners and edge middles, not read
  int mode;                                // stored only
  int height;                              // board size of this evaluator
  int width;
};

} // namespace Zelk
