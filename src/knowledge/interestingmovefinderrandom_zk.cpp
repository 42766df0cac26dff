/*
 * Draws each answer of the random baseline against zelkRand(100000) * 0.00001; e.g. p 0.5 gives q
 * near 0.0108.
 */
#include "knowledge/interestingmovefinderrandom_zk.h"

#include <cmath>

#include "foundations/gotools_zk.h"

namespace Zelk {

bool InterestingMoveFinderRandom::isInteresting(const std::vector<int>&) const
{
  const double q = 1 - std::pow(1 - probability, 1.0 / 64);
  return q > GoTools::zelkRand(100000) * 0.00001;
}

} // namespace Zelk
