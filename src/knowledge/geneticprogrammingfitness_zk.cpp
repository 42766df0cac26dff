// Fitness over stored positions: how the errors of the positions make one value.
#include <algorithm>
#include <cmath>

#include "knowledge/geneticprogramming_zk.h"

namespace Zelk {

double GeneticProgramming::fitnessOfErrors(const std::vector<double>& errors, bool useMedian)
{
  if (errors.empty())
    return 0;
  if (useMedian) {
    std::vector<double> sorted = errors;
    std::stable_sort(sorted.begin(), sorted.end());
    return 1 - sorted[sorted.size() / 2];
  }
  double sumOfSquares = 0;
  for (double e : errors)
    sumOfSquares += e * e;
  return 1 - std::sqrt(sumOfSquares / errors.size());
}

} // namespace Zelk
