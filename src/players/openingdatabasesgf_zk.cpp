// Database3: export of the book's positions as SGF files with their estimated values.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/fileaccess_zk.h"
#include "foundations/gotools_zk.h"
#include "players/openingdatabase_zk.h"

namespace Zelk {

bool Database3::saveToSGF(const char* prefix, double lambda, std::string& why) const
{
  // An empty book writes no files and counts as success.
  if (allGobans.empty()) {
    GoTools::print("nbGobans == 0!\n");
    return true;
  }
  // Every position reached by a legal stored move from another stored position is marked; the
  // unmarked ones are roots.
  KeyMarks marks;
  for (const auto& entry : allGobans)
    if (marks.count(entry.first) == 0)
      iterativeMarkPositions(entry.first, marks);
  KeyValues allPositionsValues, allPositionsWeights;
  // Roots are estimated first with 0.5 as the prior value; the recursion fills in every position
  // they reach.
  for (const auto& entry : allGobans)
    if (marks.count(entry.first) == 0)
      computePositionEstimates(lambda, 0.5, entry.first, allPositionsValues, allPositionsWeights);
  // Positions of a cycle that no root reaches get their estimate as roots of their own.
  for (const auto& entry : allGobans)
    if (allPositionsValues.count(entry.first) == 0)
      computePositionEstimates(lambda, 0.5, entry.first, allPositionsValues, allPositionsWeights);

  const std::string prefixText(prefix);
  // The scores go to a replacing file, so the old .scores file is replaced only when every line
  // has been written.
  ReplacingFile scores(prefixText + ".scores");
  auto cannotWrite = [&why](const std::string& name) {
    why = name + " cannot be written (" + std::strerror(errno) + ")";
    return false;
  };
  if (!scores.good())
    return cannotWrite(scores.target());
  int number = 0;
  for (const auto& entry : allGobans) {
    ZK_ASSERT(allPositionsValues.count(entry.first)>0);
    ZK_ASSERT(allPositionsWeights.count(entry.first)>0);
    const double value = allPositionsValues[entry.first];
    Goban board(entry.first);
    const int nbStones = board.nbStones();
    char numberText[16];
    // Numbers are zero-padded to five digits, so position 0 with prefix "out" saves as "out00000".
    std::snprintf(numberText, sizeof numberText, "%05i", number);
    char gameName[64];
    std::snprintf(gameName, sizeof gameName, "value=%f;nbStones=%i", value, nbStones);
    if (!board.saveSGF(prefixText + numberText, gameName, &why))
      return false;
    // One line per position, in the same order as the numbered SGF files.
    std::fprintf(scores.get(), "%f %i\n", value, nbStones);
    number++;
  }
  return scores.commit() || cannotWrite(scores.target());
}

} // namespace Zelk
