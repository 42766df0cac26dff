/*
 * Evaluates, prints and evolves the term filters. An N_DNF answers true when any of its
 * InterestingMoveFinderN_Term terms holds, and a 3DNF when all three literals of some inline term
 * hold. The Beagle filter only keeps its outside-library handles and a cache. randomInitialisation
 * stores the bounds that later N_DNF mutations draw from, so it has to run before mutate.
 */
#include "knowledge/interestingmovefindern_dnf_zk.h"

#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

bool InterestingMoveFinderN_DNF::isInteresting(const std::vector<int>& features) const
{
  // Stops at the first term that holds, so later terms are not evaluated for that move.
  for (const InterestingMoveFinderN_Term& term : terms)
    if (term.isTrue(features))
      return true;
  return false;
}

void InterestingMoveFinderN_DNF::print()
{
  for (int i = 0; i < (int)terms.size(); i++) {
    if (i > 0)
      GoTools::print(" || ");
    terms[i].print();
  }
  GoTools::print("\n");
}

void InterestingMoveFinderN_DNF::printDetails()
{
  for (const InterestingMoveFinderN_Term& term : terms)
    term.printDetails();
}

void InterestingMoveFinderN_DNF::mutate(double rate)
{
  ZK_ASSERT(!terms.empty());
  // One term, drawn uniformly, is mutated with the bounds stored at initialisation.
  terms[GoTools::zelkRand((int)terms.size())].mutate(rate, nbVariables, nbValues);
}

void InterestingMoveFinderN_DNF::randomInitialisation(int termSize, int nbTerms, int nbVariables, int nbValues)
{
  terms.resize(nbTerms);
  // The bounds are kept for mutate; the terms themselves receive them as arguments.
  this->nbVariables = nbVariables;
  this->nbValues = nbValues;
  for (InterestingMoveFinderN_Term& term : terms)
    term.randomInitialisation(termSize, nbVariables, nbValues);
}

bool InterestingMoveFinder3DNF::isInteresting(const std::vector<int>& features) const
{
  for (const std::vector<Literal>& term : terms) {
    bool holds = true;
    for (const Literal& l : term) {
      const int v = l.numVariable;
      // A literal on a feature beyond the vector fails. Otherwise it holds when the equality test
      // differs from its negation flag, e.g. S2==1 holds on features[2]=1 and S2!=1 fails there.
      if (v < 0 || v >= (int)features.size() || (features[v] == l.valueVariable) == l.notOperator) {
        holds = false;
        break;
      }
    }
    if (holds)
      return true;
  }
  return false;
}

void InterestingMoveFinder3DNF::print()
{
  for (int t = 0; t < (int)terms.size(); t++) {
    if (t > 0)
      GoTools::print(" OR ");
    GoTools::print("(");
    for (int i = 0; i < (int)terms[t].size(); i++) {
      const Literal& l = terms[t][i];
      // The '!' or '=' placed before "=%i" renders each literal as "S2!=1" or "S2==1".
      GoTools::print("%sS%i%c=%i", i > 0 ? " AND " : "", l.numVariable, l.notOperator ? '!' : '=', l.valueVariable);
    }
    GoTools::print(")");
  }
  GoTools::print("\n");
}

void InterestingMoveFinder3DNF::randomInitialisation(int nbTerms, int nbVariables, int nbValues)
{
  terms.resize(nbTerms);
  for (std::vector<Literal>& term : terms) {
    term.resize(3);
    for (Literal& l : term)
      l.notOperator = GoTools::zelkRand(2) != 0;
    for (Literal& l : term)
      l.numVariable = GoTools::zelkRand(nbVariables);
    for (Literal& l : term)
      l.valueVariable = GoTools::zelkRand(nbValues);
  }
}

InterestingMoveFinderBeagle::InterestingMoveFinderBeagle(void* op, void* individual, void* context)
    : op(op), individual(individual), context(context)
{
  ZK_ASSERT(op);
}

InterestingMoveFinderBeagle::~InterestingMoveFinderBeagle()
{
  // Clearing the cache is all the destructor does; the three handles are not released here.
  answers.clear();
}

} // namespace Zelk
