// BadPositionDetector: drops of the root value between searches, with the position saved as SGF.
#include "players/badpositiondetector_zk.h"

#include <string>

#include "foundations/gotools_zk.h"
#include "tree/gobannode_zk.h"

namespace Zelk {

namespace {

constexpr double reportedDrop = 0.2; // a larger drop of the root value is reported

double valueOf(const GobanNode* node)
{
  const int n = node->numberOfSimulation();
  return n > 0 ? node->valueAt(1) / double(n) : 0.5;
}

// The move of the first child more simulated than every child before it and than 0; the pass
// when no child has a simulation.
int mostSimulatedMove(const GobanNode* node)
{
  int best = 0, bestCount = 0;
  const int nbChildren = node->childNode().size();
  for (int i = 0; i < nbChildren; i++) {
    const GobanNode* child = node->childNode()[i];
    if (child && child->numberOfSimulation() > bestCount) {
      best = node->childMove()[i];
      bestCount = child->numberOfSimulation();
    }
  }
  return best;
}

} // namespace

void BadPositionDetector::detectBadPosition(const GobanNode* root, const Goban& position)
{
  Goban working(position);
  if (!started) {
    started = true;
    lastRoot = root;
    savedBoard = position;
    candidateBoard = position;
  }
  if (root != lastRoot) {
    if (previousValue - currentValue > reportedDrop) {
      GoTools::print("bad position %f (%f)\n", currentValue, previousValue);
      savedBoard.textModeShowGoban(0, false, nullptr, false);
      savedBoard.saveSGF("badPosition_" + std::to_string(fileCounter), "");
      fileCounter++;
    }
    savedBoard = candidateBoard;
    previousValue = currentValue;
    lastRoot = root;
  }
  const int move = mostSimulatedMove(root);
  if (working.isLegal(move))
    working.playMoveOnGoban(move);
  currentValue = valueOf(root);
  candidateBoard = working;
}

} // namespace Zelk
