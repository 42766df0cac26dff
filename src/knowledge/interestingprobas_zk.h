// InterestingProbas: a vector of evolved move probabilities (six for the probability-driven
// playout policy 44987), evolved by the optimisation mode "probasOptimization". Owned by that
// mode; main thread only.
#pragma once

#include <vector>

namespace Zelk {

class InterestingProbas
{
public:
  virtual ~InterestingProbas() = default;

  // Prints every entry with "%4.2f " in index order, then "\n".
  virtual void print() const;
  // Replaces one entry, drawn uniformly, by a uniform value in [0, 1) (index drawn first).
  // Needs at least one entry.
  void mutate();
  // n entries, every one freshly drawn uniform in [0, 1) in index order.
  void resize(int n);

  std::vector<double> probabilities; // each in [0, 1)
};

} // namespace Zelk
