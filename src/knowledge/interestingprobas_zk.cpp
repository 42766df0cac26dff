/*
 * Prints, mutates and redraws the evolved probability vector, drawing every new value with
 * GoTools::zelkRandUniform.
 */
#include "knowledge/interestingprobas_zk.h"

#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

void InterestingProbas::print() const
{
  for (double p : probabilities)
    GoTools::print("%4.2f ", p);
  GoTools::print("\n");
}

void InterestingProbas::mutate()
{
  ZK_ASSERT(!probabilities.empty());
  const int i = GoTools::zelkRand((int)probabilities.size());
  probabilities[i] = GoTools::zelkRandUniform();
}

void InterestingProbas::resize(int n)
{
  // Existing entries are redrawn too, not only the ones the resize adds.
  probabilities.resize(n, 0.0);
  for (double& p : probabilities)
    p = GoTools::zelkRandUniform();
}

} // namespace Zelk
