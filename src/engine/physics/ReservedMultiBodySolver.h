#pragma once
// Bullet's multibody constraint solver with its working arrays reserved when the world is made.
// Bullet refills them every sub-step and keeps their capacity, but grows them the first time a
// step has more solver rows or constrained coordinates than any before; with room for a busy level
// from the start (about four times what one needs: some 130 contact rows, 260 friction rows, 3500
// Jacobian entries, 80 solver bodies), such a step allocates nothing. What is solved, and how, is
// Bullet's own.
#include <BulletDynamics/Featherstone/btMultiBodyConstraintSolver.h>

class ReservedMultiBodySolver : public btMultiBodyConstraintSolver {
 public:
  // Rows of each kind in use here: contacts and their friction directions, of rigid bodies and of
  // multibodies, and the multibodies' joint limits and motors. (No rolling, torsional or spinning
  // friction is asked for, and no rigid-body joints are made.)
  static constexpr int kRows = 1024;
  // Entries of the multibody rows' Jacobians and their responses (each row spans its multibody's
  // six base coordinates and all its joint coordinates).
  static constexpr int kJacobianEntries = 16384;
  // Coordinates of all multibodies together.
  static constexpr int kCoordinates = 2048;
  // Solver bodies of one solve.
  static constexpr int kBodies = 256;

  ReservedMultiBodySolver();
};
