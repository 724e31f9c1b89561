/*
 * Registers the control point component, whose settings RouteTerrain reads.
 */
#include "game/terrain/RouteTerrainPoint.h"

#include "engine/ComponentRegistry.h"

TW_REGISTER_COMPONENT(RouteTerrainPoint)
