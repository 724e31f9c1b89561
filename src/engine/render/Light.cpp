/*
 * Takes the light's direction from its node, or the default forward without one.
 */
#include "engine/render/Light.h"

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"

Vector3 Light::Direction() const { return GetNode() ? GetNode()->Forward() : Vector3::forward(); }

TW_REGISTER_COMPONENT(Light)
