/*
 * Passes trigger entries on; until ManualStart sets a receiver they are dropped.
 */
#include "game/hazards/TriggerReporter.h"

#include "engine/ComponentRegistry.h"

TW_REGISTER_COMPONENT(TriggerReporter)

void TriggerReporter::OnTriggerEnter(Collider* other) {
  if (receiver) receiver->OnEnter(this, other);
}
