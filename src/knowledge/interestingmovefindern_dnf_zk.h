// Term filters: move filters in disjunctive normal form over the feature vector. N_DNF holds terms
// of any length (evolved by the optimisation mode "gpOptimization"), 3DNF terms of exactly three
// literals; Beagle stands for a filter of an outside genetic-programming library and answers
// false. Owned by the mode that builds them; main thread only, read by playouts while installed.
#pragma once

#include <unordered_map>
#include <vector>

#include "playout/interestingmovefinder_zk.h"
#include "knowledge/interestingmovefindern_term_zk.h"

namespace Zelk {

class InterestingMoveFinderN_DNF : public InterestingMoveFinder
{
public:
  // True at the first term that holds; false without terms.
  bool isInteresting(const std::vector<int>& features) const override;
  // The terms joined by " || ", then "\n".
  void print() override;
  // Each term's details in order.
  void printDetails() override;
  // Mutates one term drawn at random (at least one term).
  void mutate(double rate);
  // nbTerms terms of termSize literals, drawn term by term; stores the bounds.
  void randomInitialisation(int termSize, int nbTerms, int nbVariables, int nbValues);

  std::vector<InterestingMoveFinderN_Term> terms; // the disjunction, in order
  int nbVariables = 0; // exclusive bound of the drawn feature indexes
  int nbValues = 0;    // exclusive bound of the drawn values
};

class InterestingMoveFinder3DNF : public InterestingMoveFinder
{
public:
  struct Literal
  {
    bool notOperator = false; // the literal forbids its value
    int numVariable = 0;      // index of the tested feature
    int valueVariable = 0;    // the compared value
  };

  // True when all three literals of some term hold.
  bool isInteresting(const std::vector<int>& features) const override;
  // "(" l " AND " l " AND " l ")" per term, each literal "S%i==%i" or "S%i!=%i", " OR " between
  // terms, then "\n".
  void print() override;
  // nbTerms terms; per term the three negations, then the three variables, then the three values.
  void randomInitialisation(int nbTerms, int nbVariables, int nbValues);

  std::vector<std::vector<Literal>> terms; // each of exactly three literals
};

class InterestingMoveFinderBeagle : public InterestingMoveFinder
{
public:
  // op (the outside library's evaluation operator) is not null (assertion "op").
  InterestingMoveFinderBeagle(void* op, void* individual, void* context);
  ~InterestingMoveFinderBeagle() override;
  bool isInteresting(const std::vector<int>&) const override { return false; }

  void* op;         // the outside library's evaluation operator, not owned
  void* individual; // its individual, not owned
  void* context;    // its context, not owned
  std::unordered_map<long long, bool> answers; // empty; cleared by the destructor
};

} // namespace Zelk
