/*
 * Evaluates, prints and mutates one evolved conjunction. It is kept as four parallel per-literal
 * vectors (negation, feature index, value, active flag), and every method first asserts that their
 * lengths are equal. isTrue tests only the active literals. printDetails folds them into per-cell
 * constraints over the 8 features of a 3x3 square. randomInitialisation sizes the vectors that
 * mutate needs non-empty.
 */
#include "knowledge/interestingmovefindern_term_zk.h"

#include <string>

#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "playout/playoutsettings_zk.h"

namespace Zelk {

void InterestingMoveFinderN_Term::assertSizes() const
{
  // The four vectors describe one literal per index, so a length mismatch would misread literals.
  ZK_ASSERT(notOperators.size()==numVariables.size());
  ZK_ASSERT(notOperators.size()==valueVariables.size());
  ZK_ASSERT(notOperators.size()==activeLiterals.size());
}

bool InterestingMoveFinderN_Term::isTrue(const std::vector<int>& features) const
{
  assertSizes();
  for (int i = 0; i < (int)notOperators.size(); i++) {
    if (!activeLiterals[i])
      continue;
    const int v = numVariables[i];
    if (v < 0 || v >= (int)features.size())
      return false;
    // Fails when the equality test matches the negation flag: a plain literal needs its value and
    // a negated one needs its absence.
    if ((features[v] == valueVariables[i]) == notOperators[i])
      return false;
  }
  return true;
}

void InterestingMoveFinderN_Term::print() const
{
  assertSizes();
  GoTools::print("(");
  bool first = true;
  for (int i = 0; i < (int)notOperators.size(); i++) {
    if (!activeLiterals[i])
      continue;
    if (!first)
      GoTools::print(" && ");
    first = false;
    GoTools::print("v[%i]%c=%i", numVariables[i], notOperators[i] ? '!' : '=', valueVariables[i]);
  }
  GoTools::print(")");
}

void InterestingMoveFinderN_Term::printDetails() const
{
  assertSizes();
  // Per feature of the 3x3 square: one demanded value (code value+10) or forbidden ones (-(value+10)).
  std::vector<std::vector<int>> status(8);
  for (int i = 0; i < (int)notOperators.size(); i++) {
    if (!activeLiterals[i])
      continue;
    // The offset 10 keeps value 0 signed, so a demanded 0 codes 10 and a forbidden 0 codes -10.
    const int code = notOperators[i] ? -(valueVariables[i] + 10) : valueVariables[i] + 10;
    const int v = numVariables[i];
    ZK_ASSERT(numVariables[i]>=0);
    // Only features 0 to 7 lie in the square; any other feature ends the drawing after a newline.
    if (v > 7) {
      GoTools::print("\n");
      return;
    }
    std::vector<int>& codes = status[v];
    // The first code is kept as it is. A demanded value then overrides forbidden ones, and
    // forbidden values arriving beside a demanded one are dropped. Forbidden values are stored
    // once each.
    if (codes.empty()) {
      codes.push_back(code);
    } else if (codes[0] > 0) {
      if (code > 0 && code != codes[0])
        return; // two demanded values: the term never holds
    } else if (code > 0) {
      codes = {code};
    } else if (GoTools::find(codes, code) < 0) {
      codes.push_back(code);
    }
  }
  static const std::vector<std::string> plain = {"+", "X", "O", "@"};
  static const std::vector<std::string> withLiberties = {"+ ", "X1", "X2", "X3", "O1", "O2", "O3", "@ "};
  const std::vector<std::string>& vToChar = PlayoutSettings::useLibertiesForGP ? withLiberties : plain;
  auto text = [&](int value) -> const char* {
    ZK_ASSERT(value >= 0 && value < (int)vToChar.size());
    return vToChar[value].c_str();
  };
  GoTools::print("\n");
  // Cells run row by row. The centre cell 4 gets a blank as wide as an entry and uses no feature,
  // so k walks features 0 to 7 over the other eight cells.
  for (int cell = 0, k = 0; cell < 9; cell++) {
    if (cell % 3 == 0)
      GoTools::print("\n");
    if (cell == 4) {
      GoTools::print(PlayoutSettings::useLibertiesForGP ? "    " : "   ");
      continue;
    }
    const std::vector<int>& codes = status[k++];
    if (codes.empty()) {
      GoTools::print(" ? ");
    } else if (codes[0] > 0) {
      GoTools::print(" %s ", text(codes[0] - 10));
    } else {
      std::string forbidden;
      for (int code : codes)
        forbidden += text(-code - 10);
      GoTools::print("!%s ", forbidden.c_str());
    }
  }
  GoTools::print("\n");
}

void InterestingMoveFinderN_Term::mutate(double, int nbVariables, int nbValues)
{
  assertSizes();
  ZK_ASSERT(!notOperators.empty());
  const int i = GoTools::zelkRand((int)notOperators.size());
  if (!activeLiterals[i]) {
    // A literal switched back on keeps the negation, variable and value it had when it was
    // switched off.
    activeLiterals[i] = true;
    return;
  }
  // A draw of 20 to 99 redraws all three parts of the literal; a draw of 0 to 19 switches it off.
  if (GoTools::zelkRand(100) > 19) {
    notOperators[i] = GoTools::zelkRand(2) != 0;
    numVariables[i] = GoTools::zelkRand(nbVariables);
    valueVariables[i] = GoTools::zelkRand(nbValues);
  } else {
    activeLiterals[i] = false;
  }
}

void InterestingMoveFinderN_Term::randomInitialisation(int termSize, int nbVariables, int nbValues)
{
  notOperators.resize(termSize);
  numVariables.resize(termSize);
  valueVariables.resize(termSize);
  activeLiterals.resize(termSize);
  for (int i = 0; i < termSize; i++) {
    notOperators[i] = GoTools::zelkRand(2) != 0;
    numVariables[i] = GoTools::zelkRand(nbVariables);
    valueVariables[i] = GoTools::zelkRand(nbValues);
    activeLiterals[i] = GoTools::zelkRand(2) != 0;
  }
}

} // namespace Zelk
