#include "engine/render/Light.h"

#include "engine/Node.h"

Vector3 Light::Direction() const { return GetNode() ? GetNode()->Forward() : Vector3::forward(); }
