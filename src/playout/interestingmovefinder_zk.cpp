// The move-filter base and its two program-wide slots.
#include "playout/interestingmovefinder_zk.h"

namespace Zelk {

InterestingMoveFinder* activeInterestingMoveFinder = nullptr;
InterestingMoveFinder* secondInterestingMoveFinder = nullptr;

InterestingMoveFinder::~InterestingMoveFinder() {}

int InterestingMoveFinder::classify(const std::vector<int>&) { return 0; }

void InterestingMoveFinder::print() {}

void InterestingMoveFinder::printDetails() {}

} // namespace Zelk
