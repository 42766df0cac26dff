# The longest tests, "name seconds", with their time under AddressSanitizer on 8 cores (the tree
# where they are longest). ctest starts tests of higher COST first; without these a fresh tree
# would start them in file order, and a long test started last leaves the other cores idle.
set(ZELK_TEST_COSTS
  "StartupSweep.EveryOptionEdgeIsRefusedByNameOrPlaysLegalMoves 330"
)
