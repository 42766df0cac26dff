// GeneticProgrammingMatches over stored positions: its settings and the known results of the
// book's entries.
#include "experiments/geneticprogrammingmatches_zk.h"

#include "board/goban_zk.h"
#include "players/openingdatabase_zk.h"

namespace Zelk {

GeneticProgrammingMatches::GeneticProgrammingMatches(int randomModeIn, int nbMoyIn, int gobanSizeIn,
                                                     bool useMedianIn, Database3* positionsIn)
    : randomMode(randomModeIn), nbMoy(nbMoyIn), gobanSize(gobanSizeIn), positions(positionsIn),
      useMedian(useMedianIn)
{
}

std::vector<bool> GeneticProgrammingMatches::getResultsOfPositions(std::vector<std::vector<unsigned>>& keys) const
{
  // The move number that marks a position black loses.
  constexpr Location blackLoses = 60;
  std::vector<Location> moves;
  keys.clear();
  positions->getAllEntries(keys, moves);
  std::vector<bool> blackWins;
  blackWins.reserve(moves.size());
  for (Location move : moves)
    blackWins.push_back(move != blackLoses);
  return blackWins;
}

} // namespace Zelk
