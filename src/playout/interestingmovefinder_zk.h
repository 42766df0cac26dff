#pragma once
// InterestingMoveFinder: a learned move filter that says, from the feature vector of a candidate
// point alone, whether a move there is worth offering to a playout policy. Filters are owned by
// whoever builds them (start-up, the optimisation modes); the two program-wide slots only point at
// them. The slots are written by the main thread while no playout reads them; playouts of any
// thread then call isInteresting, which must not change the filter.

#include <vector>

namespace Zelk {

class InterestingMoveFinder {
public:
  virtual ~InterestingMoveFinder();

  // Whether the candidate whose feature vector is features should be offered.
  virtual bool isInteresting(const std::vector<int>& features) const = 0;
  // The filter's class of the vector; 0 for filters without classes.
  virtual int classify(const std::vector<int>& features);
  // Prints the filter (through GoTools::print); nothing for filters without a text form.
  virtual void print();
  // Prints the filter's details; nothing for filters without them.
  virtual void printDetails();
};

// The filter consulted by playout policy 987654321; null until installed. Never owned.
extern InterestingMoveFinder* activeInterestingMoveFinder;
// The filter consulted by playout policy 987654322 (finder comparisons); null until installed.
extern InterestingMoveFinder* secondInterestingMoveFinder;

} // namespace Zelk
