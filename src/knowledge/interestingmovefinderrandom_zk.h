// The fixed move filters, baselines of the optimisation modes: Random answers true with a fixed
// probability, Always and Never as named. Owned by the mode that builds them; read-only, so
// playouts of any thread may consult them.
#pragma once

#include "playout/interestingmovefinder_zk.h"

namespace Zelk {

// Answers true with probability q = 1 - (1 - p)^(1/64) per call (so p is the chance that one of
// 64 calls does), drawn with GoTools::zelkRand(100000).
class InterestingMoveFinderRandom : public InterestingMoveFinder
{
public:
  explicit InterestingMoveFinderRandom(double p) : probability(p) {}
  bool isInteresting(const std::vector<int>& features) const override;
  double probability; // chance in 0..1 that one of 64 calls answers true
};

class InterestingMoveFinderAlways : public InterestingMoveFinder
{
public:
  bool isInteresting(const std::vector<int>&) const override { return true; }
};

class InterestingMoveFinderNever : public InterestingMoveFinder
{
public:
  bool isInteresting(const std::vector<int>&) const override { return false; }
};

} // namespace Zelk
