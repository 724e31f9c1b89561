#pragma once
// A short straight course made to be busy: a blade sweeping across the road at the men's knees, an
// obstacle generator at a high rate above a spinning blade that cuts what falls on it, and the
// goal far beyond. With the rival forced on, the player, the rival, the obstacles and their pieces
// all move at once, and the men are cut when they walk into the sweep.
#include "engine/Template.h"

namespace BusyLevel {
// Obstacles alive at most (pieces included).
constexpr int kCapacity = 8;
Template Build();
}  // namespace BusyLevel
