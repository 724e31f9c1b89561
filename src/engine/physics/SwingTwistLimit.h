#pragma once
// Internal: the limit of a spherical joint as a swing cone (an ellipse of the swing about the joint
// frame's x and y) plus a twist range about its z. Replaces Bullet's spherical limit, which reads
// the swing as Euler angles (these jump near 90° and past it, and wide shoulder ranges get there)
// and corrects along axes that do not match the error, so a limp limb resting near a limit was
// kicked again and again.
#include <BulletDynamics/Featherstone/btMultiBodyConstraint.h>

class SwingTwistLimit : public btMultiBodyConstraint {
 public:
  // Half ranges in radians, symmetric about the joint's zero pose.
  SwingTwistLimit(btMultiBody* body, int link, btScalar swingX, btScalar swingY, btScalar twist,
                  btScalar maxAppliedImpulse);

  void finalizeMultiDof() override;
  int getIslandIdA() const override;
  int getIslandIdB() const override;
  void createConstraintRows(btMultiBodyConstraintArray& rows, btMultiBodyJacobianData& data,
                            const btContactSolverInfo& info) override;
  void debugDraw(class btIDebugDraw*) override {}

  // Share of the excess corrected per solver step (on top of the solver's own error reduction).
  btScalar positionGain = 0.2f;

 private:
  btScalar swingX, swingY, twist;
};
