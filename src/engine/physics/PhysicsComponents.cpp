// Registry entries of the physics components, so that templates and clones can create them.
#include "engine/ComponentRegistry.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConvexMeshCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TriangleMeshCollider.h"

TW_REGISTER_COMPONENT(PhysicsScene)
TW_REGISTER_COMPONENT(RigidBody)
TW_REGISTER_COMPONENT(ArticulationBody)
TW_REGISTER_COMPONENT(BoxCollider)
TW_REGISTER_COMPONENT(SphereCollider)
TW_REGISTER_COMPONENT(CapsuleCollider)
TW_REGISTER_COMPONENT(ConvexMeshCollider)
TW_REGISTER_COMPONENT(TriangleMeshCollider)
