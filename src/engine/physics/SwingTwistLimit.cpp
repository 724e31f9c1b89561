#include "engine/physics/SwingTwistLimit.h"

#include <BulletDynamics/Featherstone/btMultiBody.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>

#include <cmath>

SwingTwistLimit::SwingTwistLimit(btMultiBody* body, int link, btScalar x, btScalar y, btScalar z,
                                 btScalar maxAppliedImpulse)
    : btMultiBodyConstraint(body, body, link, body->getLink(link).m_parent, 3, true, MULTIBODY_CONSTRAINT_SPHERICAL_LIMIT),
      swingX(x),
      swingY(y),
      twist(z) {
  m_maxAppliedImpulse = maxAppliedImpulse;
}

void SwingTwistLimit::finalizeMultiDof() {
  allocateJacobiansMultiDof();
  m_numDofsFinalized = m_jacSizeBoth;
}

int SwingTwistLimit::getIslandIdA() const {
  const btMultiBodyLinkCollider* c =
      m_linkA < 0 ? m_bodyA->getBaseCollider() : m_bodyA->getLink(m_linkA).m_collider;
  return c ? c->getIslandTag() : -1;
}

int SwingTwistLimit::getIslandIdB() const {
  const btMultiBodyLinkCollider* c =
      m_linkB < 0 ? m_bodyB->getBaseCollider() : m_bodyB->getLink(m_linkB).m_collider;
  return c ? c->getIslandTag() : -1;
}

void SwingTwistLimit::createConstraintRows(btMultiBodyConstraintArray& rows, btMultiBodyJacobianData& data,
                                           const btContactSolverInfo& info) {
  if (m_numDofsFinalized != m_jacSizeBoth) finalizeMultiDof();
  if (m_numDofsFinalized != m_jacSizeBoth || m_maxAppliedImpulse == 0) return;

  const btScalar* p = m_bodyA->getJointPosMultiDof(m_linkA);
  btQuaternion q(p[0], p[1], p[2], p[3]);
  q.normalize();
  // Swing-twist split about the bone (z): q = swing · twist.
  const btVector3 z(0, 0, 1);
  btVector3 bone = quatRotate(q, z);
  btQuaternion swing = shortestArcQuat(z, bone.normalized());
  btQuaternion twistQ = (swing.inverse() * q).normalized();
  if (twistQ.w() < 0) twistQ = -twistQ;
  btScalar twistAngle = 2 * std::atan2(twistQ.z(), twistQ.w());

  // The swing as seen in the link's own frame, where the rows act: a rotation about an axis in the
  // link's x-y plane. Its rotation vector is the swing error; its axis is the row's direction, so
  // the correction turns the bone straight back towards the cone instead of along a frame axis.
  btQuaternion rel = (q.inverse() * twistQ).normalized();
  if (rel.w() < 0) rel = -rel;
  btVector3 v(rel.x(), rel.y(), 0);
  btScalar s = v.length();
  btMatrix3x3 frame;
  frame.setIdentity();
  frame = m_bodyA->localFrameToWorld(m_linkA, frame);
  const btVector3 zero(0, 0, 0);
  auto addRow = [&](const btVector3& localAxis, btScalar excess) {
    // excess > 0: past the limit along +localAxis; the impulse may only push back.
    btMultiBodySolverConstraint& row = rows.expandNonInitializing();
    btVector3 n = frame * localAxis;
    fillMultiBodyConstraint(row, data, nullptr, nullptr, n, zero, zero, zero, positionGain * excess, info,
                            -m_maxAppliedImpulse, 0, true, 1, false, 0, 0, 1);
    row.m_orgConstraint = this;
    row.m_orgDofIndex = 0;
  };
  if (s > 1e-6f) {
    btScalar angle = 2 * std::atan2(s, rel.w());
    btVector3 u = v / s;
    // The allowed swing in this direction: the ellipse through the x and y half ranges.
    btScalar a = u.x() / swingX, b = u.y() / swingY;
    btScalar allowed = 1 / std::sqrt(a * a + b * b);
    if (angle > allowed) addRow(-u, angle - allowed);
  }
  if (twistAngle > twist)
    addRow(btVector3(0, 0, 1), twistAngle - twist);
  else if (twistAngle < -twist)
    addRow(btVector3(0, 0, -1), -twist - twistAngle);
}
