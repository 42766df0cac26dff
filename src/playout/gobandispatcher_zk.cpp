// The policy dispatcher of the Goban playouts, the one-move query, and the playout loop.
#include <cstdio>
#include <cstdlib>

#include "board/goban_zk.h"
#include "foundations/assert_zk.h"
#include "foundations/gotools_zk.h"

namespace Zelk {

void Goban::policyNotInThisBuild(int mode)
{
  std::fprintf(stderr, "playout policy mode %d is not available in this build\n", mode);
  std::fflush(stderr);
  std::abort();
}

Location Goban::randomOutOneMoveMode9(LocationList*& list) const
{
  if (freeLocationCount() > thresholdRandomSwitch)
    return randomOutOneNotUselessMoveEatingPrefered(list);
  return randomOutOneNotUselessMove(list);
}

Location Goban::randomOutOneMoveMode12(LocationList*& list) const
{
  if (freeLocationCount() < thresholdRandomSwitch)
    return randomOutOneNotUselessMoveEatingPrefered(list);
  return randomOutOneNotUselessMove(list);
}

namespace {

// Modes of the table whose policies this build does not hold.
bool isModeOutsideThisBuild(int mode)
{
  if (mode < 0)
    return true;
  if ((mode >= 4 && mode <= 8) || (mode >= 10 && mode <= 11) || (mode >= 13 && mode <= 18) ||
      (mode >= 20 && mode <= 44))
    return true;
  switch (mode) {
  case 51:
  case 200:
  case 201:
  case 202:
  case 203:
  case 444:
  case 1000:
  case 10000:
  case 44987:
  case 44999:
  case 2015448:
  case 3015445:
  case 20154458:
  case 20154459:
  case 123456789:
  case 201544500:
  case 987654321:
  case 987654322:
    return true;
  default:
    return false;
  }
}

} // namespace

Location Goban::randomOutOneMove(int mode, LocationList*& list, int threshold, bool willBePlayed) const
{
  list = nullptr;
  switch (mode) {
  case 0:
    return randomOutOneNotUselessMove(list);
  case 1:
    return randomOutOneNotUselessMoveEatingPrefered(list);
  case 2:
    return randomOutOneNotUselessMoveEatingPreferedProba(list);
  case 9:
    return randomOutOneMoveMode9(list);
  case 12:
    return randomOutOneMoveMode12(list);
  case 50:
    return randomOutOneMoveMode50(list, threshold);
  case 1044:
    return randomOutOneMoveMode1044(list, threshold);
  case 4044:
    return randomOutOneMoveMode4044(list, threshold);
  case 4428:
    return randomOutOneMoveMode4428(list, threshold);
  case 10044:
    return randomOutOneMoveMode10044(list, threshold);
  case 10144:
    return randomOutOneMoveMode10144(list, threshold);
  case 10244:
    return randomOutOneMoveMode10244(list, threshold);
  case 10344:
    return randomOutOneMoveMode10344(list, threshold);
  case 10444:
    return randomOutOneMoveMode10444(list, threshold);
  case 10544:
    return randomOutOneMoveMode10544(list, threshold);
  case 201544:
    return randomOutOneMoveMode201544(list, threshold);
  case 2015440:
    return randomOutOneMoveMode2015440(list, threshold);
  case 2015441:
    return randomOutOneMoveMode2015441(list, threshold);
  case 2015442:
    return randomOutOneMoveMode2015442(list, threshold);
  case 2015445:
    return randomOutOneMoveMode2015445(list, threshold);
  case 2015446:
    return randomOutOneMoveMode2015446(list, threshold);
  case 2015447:
    return randomOutOneMoveMode2015447(list, threshold);
  case 10201544:
    return randomOutOneMoveMode10201544(list, threshold);
  default:
    break;
  }
  if (isModeOutsideThisBuild(mode))
    policyNotInThisBuild(mode);
  // Every other mode (3, 19, 45, ...) plays policy 1.
  return randomOutOneNotUselessMoveEatingPrefered(list);
}

Location Goban::randomOutOneMove(int mode) const
{
  LocationList* list = nullptr;
  return randomOutOneMove(mode, list, thresholdSelfAtari, false);
}

Location Goban::playOneRandomMove(int mode, int threshold)
{
  LocationList* list = nullptr;
  const Location m = randomOutOneMove(mode, list, threshold, true);
  if (list == nullptr) {
    playMoveOnGoban(m);
    return m;
  }
  if (m == 0) {
    playPassMoveOnGoban();
    return 0;
  }
  if (!isStringInformationOn || isCFGOn) {
    // The graph engines keep their own lists: the general play path serves them.
    playMoveOnGoban(m);
    return m;
  }
  if (Zelk::updateCloseLiberties != 0) {
    for (int i = 0; i < closeLiberties.size(); i++)
      if (closeLiberties[i] == m) {
        closeLiberties[i] = closeLiberties[closeLiberties.size() - 1];
        closeLiberties.pop_back();
        break;
      }
    this->updateCloseLiberties(m);
  }
  nbPlayedMoves++;
  innerPlayMoveOnGoban(m, list);
  return m;
}

double Goban::playOutAndScore(int mode, int* nbMoves, const Bitmap* zone)
{
  isGobanKeyMaintained = false;
  const int cap = 2 * heightOfGoban * widthOfGoban;
  int i = 0;
  int passes = 0;
  for (;;) {
    i++;
    const Location m = playOneRandomMove(mode, thresholdSelfAtari);
    passes = m == 0 ? passes + 1 : 0;
    if (i >= cap) {
      GoTools::print("infinit loop!\n");
      if (nbMoves != nullptr)
        *nbMoves = i;
      return 0.0;
    }
    if (passes == 2)
      break;
  }
  if (nbMoves != nullptr)
    *nbMoves = i;
  return zone != nullptr ? score(*zone) : score();
}

} // namespace Zelk
