// Helpers of the filter tests: a term from a list of literals, and what a call prints.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/gotools_zk.h"
#include "knowledge/interestingmovefindern_term_zk.h"

namespace Zelk::FiltersFixture {

struct Literal
{
  bool negated;
  int variable;
  int value;
  bool active;
};

inline InterestingMoveFinderN_Term termOf(const std::vector<Literal>& literals)
{
  InterestingMoveFinderN_Term term;
  for (const Literal& l : literals) {
    term.notOperators.push_back(l.negated);
    term.numVariables.push_back(l.variable);
    term.valueVariables.push_back(l.value);
    term.activeLiterals.push_back(l.active);
  }
  return term;
}

// The text f prints through GoTools::print (print mode 0, standard error).
template <class F>
std::string printed(F&& f)
{
  GoTools::setPrintMode(0);
  ::testing::internal::CaptureStderr();
  f();
  return ::testing::internal::GetCapturedStderr();
}

} // namespace Zelk::FiltersFixture
