// Program-wide settings of the search tree's ladder checks, named as their options. Written by the
// start-up on the main thread before any worker exists; only read afterwards.
#pragma once

namespace Zelk {

extern int shishoCheckMode;    // ladder checks of a new node within shishoCheckMode-2 steps of the root; 0 off
extern int shishoCheckModeNew; // ladder reading of a new node within shishoCheckModeNew-1 steps; 0 off

} // namespace Zelk
