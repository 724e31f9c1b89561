/*
 * Builds one Bullet multibody from a tree of ArticulationBody components and gives access to its
 * poses, velocities, joints and masses. Entry 0 of `links` is the root and maps to Bullet's base,
 * while entry i maps to Bullet link i - 1; nearly every method relies on that shift. Build creates
 * the multibody, colliders, triggers, limits and friction motors, and Release takes them down
 * again; Capture saves the motion beforehand so that a rebuild can continue it. World poses,
 * velocities and impulse responses are computed on demand and kept behind validity flags, so code
 * that changes the state behind one must clear its flag.
 */
#include "engine/physics/Articulation.h"

#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>
#include <BulletDynamics/Featherstone/btMultiBodyJointLimitConstraint.h>
#include <BulletDynamics/Featherstone/btMultiBodyJointMotor.h>
#include <BulletDynamics/Featherstone/btMultiBodySphericalJointMotor.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SwingTwistLimit.h"

namespace {
constexpr float kDegToRad = 0.0174532925f;
// Limits that are not set get a range no joint reaches.
constexpr float kUnlimited = 1000;

// A joint motor that builds no solver rows while its impulse bound is 0.
template <class Motor>
class FrictionMotorOf : public Motor {
 public:
  using Motor::Motor;
  // A bound of 0 would still cost the solver rows that can do nothing; skipping them makes a
  // frictionless joint free until its bound is raised.
  void createConstraintRows(btMultiBodyConstraintArray& rows, btMultiBodyJacobianData& data,
                            const btContactSolverInfo& info) override {
    if (this->m_maxAppliedImpulse > 0) Motor::createConstraintRows(rows, data, info);
  }
};

// Turns an offset in a node's own units into world lengths, still along the node's axes; callers
// rotate it afterwards.
btVector3 Scaled(Vector3 v, Vector3 s) { return ToBt(Vector3::Scale(v, s)); }

struct NodePose {
  btVector3 p;
  btQuaternion q;
  Vector3 s;
};
// The rotation is normalised because Bullet's quaternion inverse is only the conjugate, which is a
// true inverse for unit length alone.
NodePose PoseOf(const Node* n) { return {ToBt(n->Position()), ToBt(n->Rotation()).normalized(), n->LossyScale()}; }

// Brings an angle into the range above -pi up to and including pi. For example 4.712 (270 degrees)
// loses one full turn and becomes -1.571 (-90 degrees).
float WrapPi(float a) {
  const float pi = 3.14159265358979f;
  while (a > pi) a -= 2 * pi;
  while (a <= -pi) a += 2 * pi;
  return a;
}

bool BodyActive(const ArticulationBody* b) { return b->enabled && b->GetNode() && b->GetNode()->ActiveInHierarchy(); }

// Walks the hierarchy depth first and lists each parent before its children, an order that Build
// depends on. A node without a body is passed through: its descendants attach to the nearest body
// above it, whose index is `parent`.
void CollectRec(Node* node, int parent, std::vector<ArticulationBody*>& bodies, std::vector<int>& parents) {
  for (auto& child : node->Children()) {
    if (!child->ActiveInHierarchy()) continue;
    int p = parent;
    if (auto* b = child->GetComponent<ArticulationBody>()) {
      // A disabled body takes its whole subtree out of the articulation; bodies below it are not
      // attached to a higher ancestor.
      if (!b->enabled) continue;
      bodies.push_back(b);
      parents.push_back(parent);
      p = (int)bodies.size() - 1;
    } else if (child->GetComponent<RigidBody>()) {
      // A RigidBody moves on its own, so the walk stops here and bodies beneath it do not join
      // this articulation.
      continue;
    }
    CollectRec(child.get(), p, bodies, parents);
  }
}
}  // namespace

Articulation::Articulation(PhysicsScene* s, ArticulationBody* r) : scene(s), root(r) {}
Articulation::~Articulation() { Release(); }

// An inactive root gives two empty lists, and Build with empty lists only releases what was there.
// The root's parent index is -1.
void Articulation::Collect(ArticulationBody* r, std::vector<ArticulationBody*>& bodies, std::vector<int>& parents) {
  bodies.clear();
  parents.clear();
  if (!BodyActive(r)) return;
  bodies.push_back(r);
  parents.push_back(-1);
  CollectRec(r->GetNode(), 0, bodies, parents);
}

int Articulation::Find(const ArticulationBody* body) const {
  for (size_t i = 0; i < links.size(); ++i)
    if (links[i].body == body) return (int)i;
  return -1;
}

// Appends to `out` without clearing it, so the motion of several articulations can be gathered in
// one list. It must run before Release or Build, which destroy the multibody it reads.
void Articulation::Capture(std::vector<Carried>& out) const {
  if (!multiBody) return;
  // The pose and velocity getters fill caches on demand and so are not const, though the simulated
  // state stays as it is.
  auto* self = const_cast<Articulation*>(this);
  for (size_t i = 0; i < links.size(); ++i) {
    if (!links[i].body) continue;
    Carried c;
    c.body = links[i].body;
    c.parent = links[i].parent >= 0 ? links[links[i].parent].body : nullptr;
    c.wasRoot = i == 0;
    // The root has no joint to its parent here, whatever its component says, so it is recorded as
    // Fixed and marked by wasRoot.
    c.jointType = i == 0 ? ArticulationBody::JointType::Fixed : links[i].body->jointType;
    c.linear = self->LinearVelocity((int)i);
    c.angular = self->AngularVelocity((int)i);
    c.frame = self->Frame((int)i);
    if (i > 0) {
      int l = (int)i - 1;
      const btScalar* q = multiBody->getJointPosMultiDof(l);
      const btScalar* qd = multiBody->getJointVelMultiDof(l);
      int np = multiBody->getLink(l).m_posVarCount, nv = multiBody->getLink(l).m_dofCount;
      // A spherical joint stores a quaternion (4 positions) but only 3 velocities, hence the two
      // separate counts.
      for (int k = 0; k < np && k < 4; ++k) c.q[k] = q[k];
      for (int k = 0; k < nv && k < 3; ++k) c.qd[k] = qd[k];
    }
    out.push_back(c);
  }
}

// Takes things out of the world before freeing them, and users before what they use: constraints
// and colliders hold pointers to the multibody, and colliders also point to the shapes. Without a
// world the objects are simply freed. Calling it on an empty articulation does nothing harmful,
// which lets Build and the destructor call it unconditionally.
void Articulation::Release() {
  btMultiBodyDynamicsWorld* world = scene ? scene->World() : nullptr;
  for (auto& c : limits)
    if (world) world->removeMultiBodyConstraint(c.get());
  limits.clear();
  // These entries are plain pointers to motors owned by `limits`, so the two lists are emptied
  // together.
  frictionMotors.clear();
  for (auto& t : triggers)
    if (world) world->removeCollisionObject(t.object.get());
  triggers.clear();
  if (multiBody && world) world->removeMultiBody(multiBody.get());
  for (auto& l : links) {
    if (l.collider && world) world->removeCollisionObject(l.collider.get());
    l.collider.reset();
    l.shapes.Clear();
    // The body may already have been built into another articulation, whose link must not be
    // erased here.
    if (l.body && l.body->articulation == this) {
      l.body->articulation = nullptr;
      l.body->linkIndex = -1;
    }
  }
  links.clear();
  multiBody.reset();
  kinematicsValid = velocitiesValid = dynamicsCacheValid = false;
}

// A zero inertiaTensor means "take it from the shapes", and a scale of 0 or less counts as 1. The
// result is the diagonal of the inertia along the link frame's axes.
btVector3 Articulation::BodyInertia(int i) const {
  const ArticulationBody* b = links[i].body;
  btVector3 base = b->inertiaTensor == Vector3::zero() ? links[i].shapes.inertia : ToBt(b->inertiaTensor);
  float k = b->inertiaScale > 0 ? b->inertiaScale : 1;
  return base * k;
}

// Replaces whatever was built before. `parents` must name an earlier entry for each body but the
// root, as Collect arranges, because a link's anchors are worked out from its parent's pose.
// `carried` holds motion captured before this call, since the first statement throws the old
// multibody away.
void Articulation::Build(const std::vector<ArticulationBody*>& bodies, const std::vector<int>& parents,
                         const std::vector<Carried>& carried) {
  Release();
  btMultiBodyDynamicsWorld* world = scene->World();
  int n = (int)bodies.size();
  if (n == 0) return;
  root = bodies[0];
  links.resize(n);
  std::vector<btTransform> frames(n);
  std::vector<NodePose> poses(n);
  totalDofs = 0;
  for (int i = 0; i < n; ++i) {
    Link& L = links[i];
    ArticulationBody* b = bodies[i];
    L.body = b;
    L.parent = parents[i];
    b->articulation = this;
    b->linkIndex = i - 1;
    // A body joins the scene of the articulation it is built into; one registered elsewhere
    // would be simulated in two worlds.
    assert(!b->scene || b->scene == scene);
    b->scene = scene;
    L.dofs = i == 0 ? 0 : b->DofCount();
    // Bullet puts the base's six velocities first, so joint velocities start at 6. With a root and
    // two joints of 1 and 3 degrees of freedom, the joints start at 6 and 7 and totalDofs ends at
    // 4.
    L.dofStart = 6 + totalDofs;
    totalDofs += L.dofs;
    poses[i] = PoseOf(b->GetNode());
    L.frameInNode = i == 0 ? btQuaternion(0, 0, 0, 1) : ToBt(b->anchorRotation).normalized();
    L.comInNode = Scaled(b->centerOfMass, poses[i].s);
    // A link's frame has its origin at the centre of mass, as Bullet requires, and its axes along
    // the joint anchor instead of the node. WriteNodes undoes both offsets.
    frames[i] = btTransform(poses[i].q * L.frameInNode, poses[i].p + quatRotate(poses[i].q, L.comInNode));
    // Places the parent-side anchor where the child's anchor is now, so that the joint's zero is
    // the current relative pose. The flag is cleared at the end, so a later rebuild with the joint
    // bent keeps the same zero.
    if (i > 0 && b->matchAnchors) {
      const NodePose& pp = poses[L.parent];
      btVector3 anchor = poses[i].p + quatRotate(poses[i].q, Scaled(b->anchorPosition, poses[i].s));
      Vector3 local = FromBt(quatRotate(pp.q.inverse(), anchor - pp.p));
      // Dividing by the parent's scale cancels the multiplication done when the pivot is computed:
      // 2 units under a scale of 4 are stored as 0.5. An axis with scale 0 keeps its value to
      // avoid a division by zero.
      b->parentAnchorPosition = {pp.s.x != 0 ? local.x / pp.s.x : local.x, pp.s.y != 0 ? local.y / pp.s.y : local.y,
                                 pp.s.z != 0 ? local.z / pp.s.z : local.z};
      b->parentAnchorRotation = FromBt((pp.q.inverse() * poses[i].q * ToBt(b->anchorRotation)).normalized());
      b->matchAnchors = false;
    }
    // SwingTwistLimit takes only a half range for each axis, so a spherical joint's zero is moved
    // to the middle of its limits. A range of -20 to 60 degrees gives a middle of 20 and a half
    // range of 40. JointPosition and SetJointPosition convert between this shifted zero and the
    // one callers use.
    L.mid = btQuaternion(0, 0, 0, 1);
    if (i > 0 && b->jointType == ArticulationBody::JointType::Spherical) {
      auto mid = [](const ArticulationBody::Limit& l) { return l.limited ? 0.5f * (l.lower + l.upper) * kDegToRad : 0; };
      L.mid = btQuaternion(btVector3(1, 0, 0), mid(b->xLimit)) * btQuaternion(btVector3(0, 1, 0), mid(b->yLimit)) *
              btQuaternion(btVector3(0, 0, 1), mid(b->zLimit));
    }
    // The shapes come first because BodyInertia may read the inertia computed with them.
    L.shapes.Build(b->GetNode(), b, scene, frames[i], b->mass);
    L.inertia = BodyInertia(i);
  }

  // The base is not counted among Bullet's links, hence n - 1. The small lower bound on mass
  // prevents a division by zero in the solver.
  multiBody = std::make_unique<btMultiBody>(n - 1, std::max(bodies[0]->mass, 1e-4f), links[0].inertia,
                                            bodies[0]->immovable, false);
  btMultiBody* mb = multiBody.get();
  mb->setBaseWorldTransform(frames[0]);
  std::vector<btQuaternion> zeroInParent(n);
  for (int i = 1; i < n; ++i) {
    Link& L = links[i];
    ArticulationBody* b = bodies[i];
    int p = L.parent;
    const NodePose& pp = poses[p];
    // The joint is described from both sides: the pivot is its place according to the parent, the
    // anchor its place according to the child. Where the two disagree, the multibody still joins
    // them, and the final UpdateKinematics moves the child's node to fit.
    btVector3 pivot = pp.p + quatRotate(pp.q, Scaled(b->parentAnchorPosition, pp.s));
    btQuaternion pivotRot = pp.q * ToBt(b->parentAnchorRotation).normalized() * L.mid;
    btVector3 anchor = poses[i].p + quatRotate(poses[i].q, Scaled(b->anchorPosition, poses[i].s));
    // Bullet wants these offsets in link frames: d runs from the parent's centre of mass to the
    // pivot, and e from the pivot to the child's centre of mass.
    btVector3 d = quatRotate(frames[p].getRotation().inverse(), pivot - frames[p].getOrigin());
    btVector3 e = quatRotate(frames[i].getRotation().inverse(), frames[i].getOrigin() - anchor);
    // The child's rotation relative to its parent when the joint is at zero. Bullet takes the
    // opposite direction, parent to child, so the setup calls pass its inverse.
    btQuaternion q0 = (frames[p].getRotation().inverse() * pivotRot).normalized();
    zeroInParent[i] = q0;
    float m = std::max(b->mass, 1e-4f);
    switch (b->jointType) {
      case ArticulationBody::JointType::Revolute:
        // The hinge always turns about the link's own x axis, since the frame was aligned with the
        // anchor. Parent index p - 1 is -1 for a child of the root, which is Bullet's number for
        // the base.
        mb->setupRevolute(i - 1, m, L.inertia, p - 1, q0.inverse(), btVector3(1, 0, 0), d, e, true);
        break;
      case ArticulationBody::JointType::Spherical:
        mb->setupSpherical(i - 1, m, L.inertia, p - 1, q0.inverse(), d, e, true);
        break;
      default:
        mb->setupFixed(i - 1, m, L.inertia, p - 1, q0.inverse(), d, e);
        break;
    }
  }
  // Sizes the buffers that hold the velocities, so it has to follow the last link setup and
  // precede the joint state set below.
  mb->finalizeMultiDof();
  mb->setHasSelfCollision(false);
  mb->setLinearDamping(bodies[0]->linearDamping);
  mb->setAngularDamping(bodies[0]->angularDamping);
  mb->setMaxCoordinateVelocity(1000);
  mb->setUserPointer(this);

  // Joint state: carried over where the body kept its parent and joint, else read off the poses.
  auto findCarried = [&](const ArticulationBody* b) -> const Carried* {
    for (const Carried& c : carried)
      if (c.body == b) return &c;
    return nullptr;
  };
  for (int i = 1; i < n; ++i) {
    ArticulationBody* b = bodies[i];
    int p = links[i].parent;
    const Carried* c = findCarried(b);
    if (b->jointType == ArticulationBody::JointType::Fixed) continue;
    // Old coordinates mean the same thing only under the same parent and joint type; a body that
    // was the root had no joint coordinates at all.
    if (c && !c->wasRoot && c->parent == bodies[p] && c->jointType == b->jointType) {
      mb->setJointPosMultiDof(i - 1, c->q);
      mb->setJointVelMultiDof(i - 1, c->qd);
      continue;
    }
    btQuaternion rel = frames[p].getRotation().inverse() * frames[i].getRotation();
    // Removes the zero rotation from the relative one, which leaves the turn made by the joint
    // itself.
    btQuaternion j = (zeroInParent[i].inverse() * rel).normalized();
    if (b->jointType == ArticulationBody::JointType::Revolute) {
      // Keeps only the twist about x. A quaternion and its negative are the same rotation but give
      // angles a full turn apart: x = 0.707, w = -0.707 yields 270 degrees, wrapped to -90.
      btScalar a = WrapPi(2 * std::atan2(j.x(), j.w()));
      mb->setJointPos(i - 1, a);
    } else {
      btScalar q[4] = {j.x(), j.y(), j.z(), j.w()};
      mb->setJointPosMultiDof(i - 1, q);
    }
  }
  // A new root that used to be a link keeps its velocity but takes its pose from its node; one
  // that was already the root gets its captured frame back as well.
  if (const Carried* c = findCarried(bodies[0])) {
    mb->setBaseVel(c->linear);
    mb->setBaseOmega(c->angular);
    if (c->wasRoot) mb->setBaseWorldTransform(c->frame);
  }

  // Limits.
  for (int i = 1; i < n; ++i) {
    ArticulationBody* b = bodies[i];
    float impulse = b->limitImpulse;
    // A hinge uses its lower and upper limits as they are, because only spherical joints have
    // their zero moved to the middle.
    if (b->jointType == ArticulationBody::JointType::Revolute && b->xLimit.limited) {
      auto c = std::make_unique<btMultiBodyJointLimitConstraint>(mb, i - 1, b->xLimit.lower * kDegToRad,
                                                                 b->xLimit.upper * kDegToRad);
      c->setMaxAppliedImpulse(impulse);
      limits.push_back(std::move(c));
    } else if (b->jointType == ArticulationBody::JointType::Spherical &&
               (b->xLimit.limited || b->yLimit.limited || b->zLimit.limited)) {
      auto half = [](const ArticulationBody::Limit& l) {
        // An axis without a limit needs some number beside the limited ones, and 1000 radians is
        // beyond any angle a quaternion can express.
        return l.limited ? 0.5f * std::fabs(l.upper - l.lower) * kDegToRad : kUnlimited;
      };
      auto c = std::make_unique<SwingTwistLimit>(mb, i - 1, half(b->xLimit), half(b->yLimit), half(b->zLimit),
                                                 impulse);
      // A fifth of the excess is corrected per sub-step: full correction held limits tighter but
      // threw limp bodies about.
      limits.push_back(std::move(c));
    }
    // Dry joint friction: a motor that holds the joint at speed 0 with a bounded impulse, solved
    // together with the contacts, so it stops a slow limb without the chatter of a torque that
    // flips sign with the speed. Its bound is set before every sub-step (ApplyJointFriction).
    if (b->jointFriction > 0) {
      bool spherical = b->jointType == ArticulationBody::JointType::Spherical;
      if (b->jointType == ArticulationBody::JointType::Revolute) {
        limits.push_back(std::make_unique<FrictionMotorOf<btMultiBodyJointMotor>>(mb, i - 1, 0, btScalar(0), btScalar(0)));
      } else if (spherical) {
        auto m = std::make_unique<FrictionMotorOf<btMultiBodySphericalJointMotor>>(mb, i - 1, btScalar(0));
        // With a position gain of 0 the motor pulls towards no pose; only the target speed of zero
        // acts.
        m->setPositionTarget(btQuaternion::getIdentity(), 0);
        m->setVelocityTarget(btVector3(0, 0, 0), 1);
        limits.push_back(std::move(m));
      }
      // Remembers the motor just added to `limits`. The pointer stays good when that vector grows,
      // because only the owning pointers move.
      if (b->jointType != ArticulationBody::JointType::Fixed)
        frictionMotors.push_back({limits.back().get(), b, spherical});
    }
  }

  world->addMultiBody(mb);
  for (int i = 0; i < n; ++i) {
    Link& L = links[i];
    // Bullet's user pointer refers to this record, so it lives on the heap, where its address does
    // not change with its owner.
    L.info = std::make_unique<PhysicsObjectInfo>();
    L.info->scene = scene;
    L.info->colliders = L.shapes.solid;
    L.info->articulationBody = L.body;
    L.info->articulation = this;
    L.info->bodyIndex = i;
    L.info->layer = L.body->GetNode()->layer;
    L.collider = std::make_unique<btMultiBodyLinkCollider>(mb, i - 1);
    L.collider->setCollisionShape(L.shapes.shape.get());
    L.collider->setWorldTransform(frames[i]);
    L.collider->setFriction(L.shapes.friction);
    L.collider->setRestitution(L.shapes.restitution);
    L.collider->setUserPointer(L.info.get());
    bool fixed = i == 0 && bodies[0]->immovable;
    // An immovable root is treated like static scenery: its mask leaves out other static objects,
    // as none of them can move.
    if (fixed) L.collider->setCollisionFlags(L.collider->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    int group = fixed ? btBroadphaseProxy::StaticFilter : btBroadphaseProxy::DefaultFilter;
    int mask = fixed ? (btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter) : btBroadphaseProxy::AllFilter;
    world->addCollisionObject(L.collider.get(), group, mask);
    if (i == 0)
      mb->setBaseCollider(L.collider.get());
    else
      mb->getLink(i - 1).m_collider = L.collider.get();
    // Each trigger shape becomes an object of its own that reports overlaps but pushes nothing. It
    // is not registered as the link's collider, so Bullet does not move it along; SyncTriggers
    // does.
    for (auto& part : L.shapes.triggers) {
      Trigger t;
      t.body = i;
      t.local = part.local;
      t.info = std::make_unique<PhysicsObjectInfo>();
      t.info->scene = scene;
      t.info->colliders = {part.collider};
      t.info->articulationBody = L.body;
      t.info->articulation = this;
      t.info->bodyIndex = i;
      t.info->layer = part.collider->GetNode()->layer;
      t.info->trigger = true;
      t.object = std::make_unique<btMultiBodyLinkCollider>(mb, i - 1);
      t.object->setCollisionShape(part.shape.get());
      t.object->setWorldTransform(frames[i] * part.local);
      t.object->setCollisionFlags(t.object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      t.object->setUserPointer(t.info.get());
      t.object->setActivationState(DISABLE_DEACTIVATION);
      world->addCollisionObject(t.object.get(), btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
      triggers.push_back(std::move(t));
    }
  }
  for (auto& c : limits) {
    // Bullet sizes a constraint's Jacobians the first time it makes rows, which for a friction
    // motor or a limit may be any later step; sized now, that step allocates nothing. The values
    // are the same whenever it is done (they depend on the multibody's structure alone).
    c->finalizeMultiDof();
    world->addMultiBodyConstraint(c.get());
  }
  dirty = false;
  wasAsleep = false;
  ApplySleepSettings();
  // Brings colliders, triggers and nodes into line with the joint state chosen above, so that
  // queries are right before the first step.
  UpdateKinematics(true);
  // Sized now, so that the first velocity query (the articulation may be asleep until then) does
  // not allocate.
  omegaBuf.resize(links.size());
  velBuf.resize(links.size());
}

// The root's collider answers for the whole articulation; before anything is built the answer is
// false.
bool Articulation::Asleep() const {
  // Bullet skips a multibody whose colliders its island manager marked sleeping.
  return multiBody && !links.empty() && links[0].collider &&
         links[0].collider->getActivationState() == ISLAND_SLEEPING;
}

void Articulation::ApplySleepSettings() {
  if (!multiBody) return;
  bool canSleep = scene->sleepEnabled;
  multiBody->setCanSleep(canSleep);
  // Bullet's measure: the sum of squares of the root's velocities and of every joint velocity.
  multiBody->setSleepThreshold(scene->sleepThreshold);
  multiBody->setSleepTimeout(scene->sleepTime);
  // The state is forced because setActivationState refuses to leave DISABLE_DEACTIVATION, which
  // would keep the colliders awake after sleeping is turned back on.
  for (auto& L : links)
    if (L.collider) L.collider->forceActivationState(canSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
  if (!canSleep) wasAsleep = false;
  multiBody->wakeUp();
}

// Clearing wasAsleep keeps AfterSubStep from seeing this as a wake by the island. With sleeping
// disabled the colliders stay in DISABLE_DEACTIVATION, so nothing more is needed; otherwise the
// rest timer restarts from 0.
void Articulation::WakeUp() {
  if (!multiBody) return;
  multiBody->wakeUp();
  wasAsleep = false;
  if (!scene->sleepEnabled) return;
  for (auto& L : links)
    if (L.collider) {
      L.collider->setActivationState(ACTIVE_TAG);
      L.collider->setDeactivationTime(0);
    }
}

// Compares the sleep state with that of the previous call. Returns false only while it stays
// asleep; the sub-step in which it falls asleep still returns true, so that the final change is
// not missed.
bool Articulation::AfterSubStep() {
  bool asleep = Asleep();
  if (asleep && !wasAsleep) {
    // It rests from now on: what little motion it had is dropped, so that it neither creeps when
    // it wakes nor reports a velocity while it sleeps.
    btMultiBody* mb = multiBody.get();
    mb->setBaseVel(btVector3(0, 0, 0));
    mb->setBaseOmega(btVector3(0, 0, 0));
    // Three zeros are enough for the widest joint; Bullet reads as many as the link has.
    const btScalar zero[3] = {0, 0, 0};
    for (int l = 0; l < mb->getNumLinks(); ++l) mb->setJointVelMultiDof(l, zero);
    for (auto& L : links) L.info->preLinear = L.info->preAngular = btVector3(0, 0, 0);
    velocitiesValid = false;
    wasAsleep = true;
    return true;
  }
  if (!asleep && wasAsleep) {
    // Taken back in by its island (an awake body overlaps it): a real wake, with a new rest time.
    WakeUp();
    return true;
  }
  return !asleep;
}

// Fills worldToLocal and localOrigin for all links in one pass from the base. A repeated call
// costs nothing until the flag is cleared.
void Articulation::EnsureKinematics() {
  if (kinematicsValid || !multiBody) return;
  multiBody->forwardKinematics(worldToLocal, localOrigin);
  kinematicsValid = true;
}

// Call after the joint state has changed. Both flags are cleared first, as otherwise the old poses
// would be handed to the colliders.
void Articulation::UpdateKinematics(bool writeNodes) {
  if (!multiBody) return;
  kinematicsValid = false;
  velocitiesValid = false;
  EnsureKinematics();
  multiBody->updateCollisionObjectWorldTransforms(worldToLocal, localOrigin);
  btMultiBodyDynamicsWorld* world = scene->World();
  // The broadphase keeps its own bounds, so without this, queries made before the next step would
  // look in the old place.
  for (auto& L : links)
    if (L.collider) world->updateSingleAabb(L.collider.get());
  SyncTriggers();
  if (writeNodes) WriteNodes();
}

// Reverses the frame made in Build: the anchor rotation is taken off first, then the centre of
// mass offset, turned by the node's rotation, is subtracted. Parents come first in `links`, so
// moving a parent cannot disturb a child already placed.
void Articulation::WriteNodes() {
  for (size_t i = 0; i < links.size(); ++i) {
    Link& L = links[i];
    btTransform f = Frame((int)i);
    btQuaternion nodeRot = (f.getRotation() * L.frameInNode.inverse()).normalized();
    btVector3 nodePos = f.getOrigin() - quatRotate(nodeRot, L.comInNode);
    Node* node = L.body->GetNode();
    node->SetPosition(FromBt(nodePos));
    node->SetRotation(FromBt(nodeRot));
  }
}

// Bullet's arrays hold the rotation from world to link, so it is inverted to give the link's pose
// in the world. The origin is the centre of mass.
btTransform Articulation::Frame(int i) {
  EnsureKinematics();
  if (i == 0) return multiBody->getBaseWorldTransform();
  return btTransform(worldToLocal[i].inverse(), localOrigin[i]);
}

void Articulation::SyncTriggers() {
  if (triggers.empty()) return;
  btMultiBodyDynamicsWorld* world = scene->World();
  for (auto& t : triggers) {
    t.object->setWorldTransform(Frame(t.body) * t.local);
    world->updateSingleAabb(t.object.get());
  }
}

// The first call after a change computes both velocities of all links, and later calls just read
// the buffers. Bullet gives each link's velocity in that link's own axes, so it is rotated into
// world axes once here.
btVector3 Articulation::LinearVelocity(int i) {
  if (!velocitiesValid) {
    EnsureKinematics();
    omegaBuf.resize(links.size());
    velBuf.resize(links.size());
    multiBody->compTreeLinkVelocities(omegaBuf.data(), velBuf.data());
    for (size_t k = 0; k < links.size(); ++k) {
      btQuaternion toWorld = worldToLocal[k].inverse();
      omegaBuf[k] = quatRotate(toWorld, omegaBuf[k]);
      velBuf[k] = quatRotate(toWorld, velBuf[k]);
    }
    velocitiesValid = true;
  }
  return velBuf[i];
}

btVector3 Articulation::AngularVelocity(int i) {
  // Called only to make sure omegaBuf is up to date.
  LinearVelocity(i);
  return omegaBuf[i];
}

// Stores each body's velocity and centre of mass in its info record. The flag is cleared first
// because Bullet may have changed the velocities without going through this class.
void Articulation::SnapshotVelocities() {
  velocitiesValid = false;
  for (size_t i = 0; i < links.size(); ++i) {
    Link& L = links[i];
    L.info->preLinear = LinearVelocity((int)i);
    L.info->preAngular = AngularVelocity((int)i);
    L.info->preCom = Frame((int)i).getOrigin();
  }
}

// Hands the collected forces to Bullet, but leaves them pending: until ClearPendingForces runs,
// another call adds the same forces again.
void Articulation::ApplyPendingForces() {
  btMultiBody* mb = multiBody.get();
  for (size_t i = 0; i < links.size(); ++i) {
    ArticulationBody* b = links[i].body;
    btVector3 f = ToBt(b->pendingForce), t = ToBt(b->pendingTorque);
    if (i == 0) {
      mb->addBaseForce(f);
      mb->addBaseTorque(t);
      continue;
    }
    int l = (int)i - 1;
    mb->addLinkForce(l, f);
    mb->addLinkTorque(l, t);
    const btScalar* qd = mb->getJointVelMultiDof(l);
    for (int k = 0; k < links[i].dofs; ++k) {
      // A pending joint force may have fewer components than the joint; missing ones count as 0.
      // Damping then opposes the motion: a factor of 2 at a speed of 3 adds -6.
      float q = k < b->pendingJointForce.dofCount ? b->pendingJointForce.values[k] : 0;
      q -= b->jointDamping * qd[k];
      if (q != 0) mb->addJointTorqueMultiDof(l, k, q);
    }
  }
}

void Articulation::ApplyJointFriction(float subStepTime) {
  for (const FrictionMotor& f : frictionMotors) {
    // The solver bounds impulses, so the friction torque is multiplied by the step time: 5 over
    // 0.01 seconds allows 0.05. A negative scale counts as 0, which switches the motor's rows off.
    btScalar impulse = f.body->jointFriction * std::max(0.0f, f.body->jointFrictionScale) * subStepTime;
    f.motor->setMaxAppliedImpulse(impulse);
    // The spherical motor has a second bound for its separate axes. The plain one above must be
    // set too, since FrictionMotorOf tests it.
    if (f.spherical)
      static_cast<btMultiBodySphericalJointMotor*>(f.motor)->setMaxAppliedImpulseMultiDof(
          btVector3(impulse, impulse, impulse));
  }
}

void Articulation::ClearPendingForces() {
  for (auto& L : links) {
    L.body->pendingForce = Vector3::zero();
    L.body->pendingTorque = Vector3::zero();
    // Empties the values but keeps the number of components the caller set.
    L.body->pendingJointForce = ArticulationBody::ReducedSpace(L.body->pendingJointForce.dofCount);
  }
}

// Scales a velocity that is too fast as a whole, so its direction is kept: with a cap of 5, (6, 8,
// 0) has length 10 and becomes (3, 4, 0). A cap of 0 or less means none. For links the cap applies
// to the speed relative to the parent, not to the speed in the world.
void Articulation::ClampVelocities() {
  btMultiBody* mb = multiBody.get();
  float rootCap = links[0].body->maxAngularVelocity;
  if (rootCap > 0) {
    btVector3 w = mb->getBaseOmega();
    float len = w.length();
    if (len > rootCap) mb->setBaseOmega(w * (rootCap / len));
  }
  for (size_t i = 1; i < links.size(); ++i) {
    float cap = links[i].body->maxAngularVelocity;
    int dofs = links[i].dofs;
    if (cap <= 0 || dofs == 0) continue;
    // This pointer leads into the multibody's own storage, so the scaling below takes effect
    // directly.
    btScalar* qd = mb->getJointVelMultiDof((int)i - 1);
    float sq = 0;
    for (int k = 0; k < dofs; ++k) sq += qd[k] * qd[k];
    if (sq > cap * cap) {
      float s = cap / std::sqrt(sq);
      for (int k = 0; k < dofs; ++k) qd[k] *= s;
    }
  }
  velocitiesValid = false;
}

// The root has no degrees of freedom and returns before i - 1 is used as a link index. A hinge
// gives its angle in radians.
ArticulationBody::ReducedSpace Articulation::JointPosition(int i) const {
  const Link& L = links[i];
  ArticulationBody::ReducedSpace r(L.dofs);
  if (L.dofs == 0) return r;
  const btScalar* q = multiBody->getJointPosMultiDof(i - 1);
  if (L.dofs == 1) {
    r.values[0] = q[0];
  } else {
    // Puts back the middle rotation taken out in Build, so the result is measured from the
    // anchor's zero.
    btQuaternion user = (L.mid * btQuaternion(q[0], q[1], q[2], q[3])).normalized();
    Vector3 v = Quaternion::Log(FromBt(user));
    r.values[0] = v.x;
    r.values[1] = v.y;
    r.values[2] = v.z;
  }
  return r;
}

// The inverse of JointPosition, so a value read there can be written back here. Only the multibody
// changes at once; nodes and colliders follow at the next UpdateKinematics.
void Articulation::SetJointPosition(int i, const ArticulationBody::ReducedSpace& v) {
  const Link& L = links[i];
  if (L.dofs == 0) return;
  if (L.dofs == 1) {
    multiBody->setJointPos(i - 1, v.values[0]);
  } else {
    btQuaternion user = ToBt(Quaternion::Exp({v.values[0], v.values[1], v.values[2]}));
    btQuaternion b = (L.mid.inverse() * user).normalized();
    btScalar q[4] = {b.x(), b.y(), b.z(), b.w()};
    multiBody->setJointPosMultiDof(i - 1, q);
  }
  // Impulse responses depend on the pose as well, so their cache goes together with the poses and
  // velocities.
  kinematicsValid = velocitiesValid = dynamicsCacheValid = false;
  WakeUp();
}

ArticulationBody::ReducedSpace Articulation::JointVelocity(int i) const {
  const Link& L = links[i];
  ArticulationBody::ReducedSpace r(L.dofs);
  if (L.dofs == 0) return r;
  const btScalar* qd = multiBody->getJointVelMultiDof(i - 1);
  for (int k = 0; k < L.dofs; ++k) r.values[k] = qd[k];
  return r;
}

void Articulation::SetJointVelocity(int i, const ArticulationBody::ReducedSpace& v) {
  const Link& L = links[i];
  if (L.dofs == 0) return;
  btScalar qd[3] = {v.values[0], v.values[1], v.values[2]};
  multiBody->setJointVelMultiDof(i - 1, qd);
  // Poses and impulse responses do not depend on joint speed, so their caches stay valid.
  velocitiesValid = false;
  WakeUp();
}

void Articulation::EnsureDynamicsCache() {
  if (dynamicsCacheValid) return;
  // The articulated-body inertias that impulse responses need come from one forward-dynamics pass;
  // with a zero time step it leaves the velocities as they are.
  btMultiBody* mb = multiBody.get();
  // This also drops forces already added to the multibody; those still pending in the bodies are
  // untouched.
  mb->clearForcesAndTorques();
  mb->computeAccelerationsArticulatedBodyAlgorithmMultiDof(0, scratchR, scratchV, scratchM, false, false, false);
  dynamicsCacheValid = true;
}

// Applies a linear impulse at a world point and an angular one, axis by axis. For each nonzero
// component it finds how the whole articulation responds to a unit impulse and adds that response
// times the component: a linear impulse of (0, 3, 0) takes one pass, scaled by 3.
void Articulation::ApplyImpulse(int i, btVector3 point, btVector3 linear, btVector3 angular) {
  btMultiBody* mb = multiBody.get();
  EnsureDynamicsCache();
  int size = 6 + mb->getNumDofs();
  jac.assign(size, 0);
  deltaV[0].assign(size, 0);
  const btVector3 zero(0, 0, 0);
  for (int part = 0; part < 2; ++part) {
    const btVector3& j = part == 0 ? linear : angular;
    for (int k = 0; k < 3; ++k) {
      if (j[k] == 0) continue;
      btVector3 axis(0, 0, 0);
      axis[k] = 1;
      std::fill(jac.begin(), jac.end(), 0);
      if (part == 0)
        mb->fillContactJacobianMultiDof(i - 1, point, axis, jac.data(), scratchR, scratchV, scratchM);
      else
        mb->fillConstraintJacobianMultiDof(i - 1, point, axis, zero, jac.data(), scratchR, scratchV, scratchM);
      mb->calcAccelerationDeltasMultiDof(jac.data(), deltaV[0].data(), scratchR, scratchV);
      mb->applyDeltaVeeMultiDof(deltaV[0].data(), j[k]);
    }
  }
  velocitiesValid = false;
  WakeUp();
}

// Gives one body a wanted velocity. The root's is set directly, but a link moves only through its
// joints, so the impulse that produces the change is solved for, and the other links react to it
// too.
void Articulation::SetBodyVelocity(int i, btVector3 target, bool angularPart) {
  btMultiBody* mb = multiBody.get();
  WakeUp();
  if (i == 0) {
    if (angularPart)
      mb->setBaseOmega(target);
    else
      mb->setBaseVel(target);
    velocitiesValid = false;
    return;
  }
  EnsureDynamicsCache();
  int size = 6 + mb->getNumDofs();
  btVector3 com = Frame(i).getOrigin();
  const btVector3 zero(0, 0, 0);
  // All three axes are kept, since the matrix below pairs each axis with each response.
  std::vector<btScalar> rows[3];
  for (int k = 0; k < 3; ++k) {
    btVector3 axis(0, 0, 0);
    axis[k] = 1;
    rows[k].assign(size, 0);
    if (angularPart)
      mb->fillConstraintJacobianMultiDof(i - 1, com, axis, zero, rows[k].data(), scratchR, scratchV, scratchM);
    else
      mb->fillContactJacobianMultiDof(i - 1, com, axis, rows[k].data(), scratchR, scratchV, scratchM);
    deltaV[k].assign(size, 0);
    mb->calcAccelerationDeltasMultiDof(rows[k].data(), deltaV[k].data(), scratchR, scratchV);
  }
  // Response matrix: velocity change along axis a per unit impulse along axis b.
  btMatrix3x3 a;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      btScalar s = 0;
      for (int d = 0; d < size; ++d) s += rows[r][d] * deltaV[c][d];
      a[r][c] = s;
    }
  btVector3 current = angularPart ? AngularVelocity(i) : LinearVelocity(i);
  // If each axis answered only itself, with 0.5 per unit impulse, a missing speed of 2 would need
  // an impulse of 4.
  btVector3 lambda = a.inverse() * (target - current);
  // Joints may leave a direction in which the body cannot move, and the matrix then may have no
  // inverse; the velocities are left as they were.
  if (!std::isfinite(lambda.x()) || !std::isfinite(lambda.y()) || !std::isfinite(lambda.z())) return;
  for (int k = 0; k < 3; ++k) mb->applyDeltaVeeMultiDof(deltaV[k].data(), lambda[k]);
  velocitiesValid = false;
}

void Articulation::SetMass(int i, float mass) {
  float m = std::max(mass, 1e-4f);
  // Inertia from the shapes grows in proportion to mass, so going from 2 to 6 triples it. This
  // must precede the next line, which overwrites the old mass. An explicit inertiaTensor is not
  // scaled.
  links[i].shapes.inertia = links[i].shapes.inertia * (m / std::max(links[i].body->mass, 1e-4f));
  links[i].body->mass = mass;
  links[i].inertia = BodyInertia(i);
  if (i == 0) {
    multiBody->setBaseMass(m);
    multiBody->setBaseInertia(links[i].inertia);
  } else {
    multiBody->getLink(i - 1).m_mass = m;
    multiBody->getLink(i - 1).m_inertiaLocal = links[i].inertia;
  }
  dynamicsCacheValid = false;
  WakeUp();
}

// Takes the final diagonal, with no scale applied. It is not written to the component, so a later
// SetMass or Build computes the inertia anew.
void Articulation::SetInertia(int i, btVector3 inertia) {
  links[i].inertia = inertia;
  if (i == 0)
    multiBody->setBaseInertia(inertia);
  else
    multiBody->getLink(i - 1).m_inertiaLocal = inertia;
  dynamicsCacheValid = false;
  WakeUp();
}

// The inertia is diagonal only in the link's frame, so the vector is turned into that frame,
// multiplied by component and turned back.
btVector3 Articulation::WorldInertiaApply(int i, btVector3 v) {
  btQuaternion r = Frame(i).getRotation();
  btVector3 local = quatRotate(r.inverse(), v);
  btVector3 in = links[i].inertia;
  return quatRotate(r, btVector3(local.x() * in.x(), local.y() * in.y(), local.z() * in.z()));
}
