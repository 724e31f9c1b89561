/*
 * Supplies the edge's direction and centre from the node's current pose, and passes itself to the
 * man part that owns a collider entering its trigger.
 */
#include "game/hazards/Blade.h"

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/physics/Collider.h"
#include "game/ManPart.h"

TW_REGISTER_COMPONENT(Blade)

Vector3 Blade::EdgeVector() const { return GetNode()->Up(); }

Vector3 Blade::EdgeCenter() const { return GetNode()->Position(); }

void Blade::OnTriggerEnter(Collider* other) {
  if (!other) return;
  if (auto* part = GetOwner<ManPart>(other->GetNode())) part->OnHitBladeTrigger(this);
}
