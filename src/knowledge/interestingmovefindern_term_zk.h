// InterestingMoveFinderN_Term: one conjunction of literals of an evolved term filter; a literal
// demands (or, negated, forbids) one value at one feature of a move's feature vector, and takes
// part only while it is active. A plain value owned by its filter; main thread only.
#pragma once

#include <vector>

namespace Zelk {

class InterestingMoveFinderN_Term
{
public:
  // ---- queries ----
  // True when every active literal holds (a literal on a feature beyond the vector does not);
  // true for a term without active literals.
  bool isTrue(const std::vector<int>& features) const;
  // "(" active literals "v[%i]==%i" or "v[%i]!=%i" joined by " && " ")", no newline.
  void print() const;
  // The term drawn over the 3x3 square of the 8-feature layout: per cell "?" (free), the demanded
  // value, or "!" and the forbidden values; nothing for a term that can never hold, only "\n" for
  // one on a feature beyond the square.
  void printDetails() const;

  // ---- changes ----
  // Switches a random inactive literal on, or redraws an active one (80 in 100) or switches it
  // off (20 in 100). rate is not used. At least one literal.
  void mutate(double rate, int nbVariables, int nbValues);
  // termSize literals, each drawn in turn: negation, variable below nbVariables, value below
  // nbValues, active flag.
  void randomInitialisation(int termSize, int nbVariables, int nbValues);

  // ---- data (one entry per literal) ----
  std::vector<bool> notOperators;  // the literal forbids its value
  std::vector<int> numVariables;   // index of the tested feature
  std::vector<int> valueVariables; // the compared value
  std::vector<bool> activeLiterals; // the literal takes part in the conjunction

private:
  void assertSizes() const;
};

} // namespace Zelk
