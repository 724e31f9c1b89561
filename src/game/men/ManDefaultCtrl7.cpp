/*
 * Registers this walker and passes its frame update to UpdateParts.
 */
#include "game/men/ManDefaultCtrl7.h"

#include "engine/ComponentRegistry.h"

TW_REGISTER_COMPONENT(ManDefaultCtrl7)

void ManDefaultCtrl7::ManualUpdate(float deltaTime) { UpdateParts(deltaTime); }
