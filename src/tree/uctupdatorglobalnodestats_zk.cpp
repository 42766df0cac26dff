// UCTUpdatorGlobal: the back-ups that record how the simulated games ended in the statistics rows
// of the path's nodes: final ownership (the territory back-up, which also replaces the score by an
// estimate from a well-visited node) and eye counts. Both run on the classic scheme under the
// player's tree lock, so each node's rows have one writer; readers outside the lock (the move
// values of the next playouts) read the cells by relaxed atomics.
#include <vector>

#include "board/goban_zk.h"
#include "board/gobanbitmap_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"
#include "tree/gobannode_zk.h"
#include "tree/uctupdatorglobal_zk.h"

namespace Zelk {

namespace {

constexpr float referenceRecords = 5.0f; // records a node needs beyond this to serve as reference
constexpr float reportLow = 999.0f, reportHigh = 1000.0f; // the root's record count of the report

} // namespace

void UCTUpdatorGlobal::update(GoGameTree& tree, const NodeSequence& currentSequence,
                              const std::vector<int>& territory, const Goban& goban, double komi,
                              const FastSmallVector<int, true>& playoutMoves, std::vector<int>& moveStamps,
                              std::vector<int>& descentRecord, const std::vector<int>& treeMoves)
{
  const int size = currentSequence.size();
  GobanNode* reference = nullptr;
  for (int f = size - 2; f >= 0; f--) {
    GobanNode* node = currentSequence[f];
    if (node->numberOfSimulation() < useEndTerritories)
      continue;
    NodeStats& rows = node->getStats();
    if (rows.getNbStats() == 0)
      growRows(node, 1, betaForTerritoryScore);
    rows.addAllValues(0, territory);
    if (!reference && rows.load(0, 0) > referenceRecords)
      reference = node;
  }

  // The points of the deepest zone bitmap keep the simulation's own owner.
  thread_local std::vector<int> zone;
  zone.clear();
  for (int f = size - 2; f >= 0 && zone.empty(); f--) {
    GobanNode* node = currentSequence[f];
    ScopedNodeGuard held(nodeGuard, node);
    zone = node->bitmap();
  }

  const double c = coefForTerritoryScore;
  double estimate = 0;
  const int width = goban.widthOfGoban;
  for (int row = 1; row <= goban.heightOfGoban; row++)
    for (int column = 1; column <= width; column++) {
      const int l = row * (width + 2) + column;
      const bool mixed = reference && (zone.empty() || !GobanBitmap::getBitValue(zone, l));
      if (mixed) {
        const NodeStats& rows = reference->getStats();
        estimate += (1 - c) * territory[l] + c * (rows.load(0, l) / (rows.load(0, 0) + 1e-10));
      } else {
        estimate += territory[l];
      }
    }
  estimatedBlackWins = (reference ? estimatedBlackWins : 0.0) + (estimate > komi ? 1.0 : 0.0);

  update(nullptr, tree, currentSequence, goban, estimate, komi, playoutMoves, moveStamps, descentRecord, treeMoves);
  update(tree, currentSequence, goban, estimate, komi);

  if (size == 0)
    return;
  NodeStats& rootRows = currentSequence[0]->getStats();
  if (rootRows.getNbStats() >= 1) {
    const float records = rootRows.load(0, 0);
    if (records > reportLow && records <= reportHigh)
      GoTools::print("Estimate the position as: %f for black\n", estimatedBlackWins * 0.001);
  }
}

void UCTUpdatorGlobal::updateWithNodeStats(GoGameTree& tree, const NodeSequence& currentSequence,
                                           const std::vector<int>& blackEyes, const std::vector<int>& whiteEyes,
                                           const Goban& goban, double score, double komi,
                                           const FastSmallVector<int, true>& playoutMoves,
                                           std::vector<int>& moveStamps, std::vector<int>& descentRecord,
                                           const std::vector<int>& treeMoves)
{
  for (int f = currentSequence.size() - 2; f >= 0; f--) {
    GobanNode* node = currentSequence[f];
    if (node->numberOfSimulation() < useEyes)
      continue;
    NodeStats& rows = node->getStats();
    if (rows.getNbStats() == 0)
      growRows(node, 2, 1.0);
    ZK_ASSERT_MSG(rows.getNbStats() >= 2, "the eye statistics need rows 0 and 1; the node's rows were started by "
                                          "another writer");
    rows.addAllValues(0, blackEyes);
    rows.addAllValues(1, whiteEyes);
  }
  update(nullptr, tree, currentSequence, goban, score, komi, playoutMoves, moveStamps, descentRecord, treeMoves);
  update(tree, currentSequence, goban, score, komi);
}

} // namespace Zelk
