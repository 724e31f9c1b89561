/*
 * Signals PhysicsPending from the base class, so implementing components need no call themselves.
 */
#include "engine/physics/ICollisionReceiver.h"

#include "engine/physics/PhysicsInternal.h"

ICollisionReceiver::ICollisionReceiver() { PhysicsPending::Changed(); }
ICollisionReceiver::~ICollisionReceiver() { PhysicsPending::Changed(); }
