/*
 * Registers Ground with the component registry; its code is in the header.
 */
#include "game/Ground.h"

#include "engine/ComponentRegistry.h"

TW_REGISTER_COMPONENT(Ground)
