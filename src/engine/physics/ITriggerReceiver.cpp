/*
 * Signals PhysicsPending whenever a trigger receiver is made or destroyed.
 */
#include "engine/physics/ITriggerReceiver.h"

#include "engine/physics/PhysicsInternal.h"

ITriggerReceiver::ITriggerReceiver() { PhysicsPending::Changed(); }
ITriggerReceiver::~ITriggerReceiver() { PhysicsPending::Changed(); }
