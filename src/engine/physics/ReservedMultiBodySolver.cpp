/*
 * Reserves capacity in arrays inherited from Bullet's solver, with the arrays grouped by element
 * type so that each loop walks pointers of one type. Reserving changes capacity only: every array
 * still has size zero after construction.
 */
#include "engine/physics/ReservedMultiBodySolver.h"

#include <initializer_list>

ReservedMultiBodySolver::ReservedMultiBodySolver() {
  m_tmpSolverBodyPool.reserve(kBodies);
  for (btConstraintArray* rows : {&m_tmpSolverContactConstraintPool, &m_tmpSolverContactFrictionConstraintPool})
    rows->reserve(kRows);
  for (btAlignedObjectArray<int>* order : {&m_orderTmpConstraintPool, &m_orderFrictionConstraintPool})
    order->reserve(kRows);
  for (btMultiBodyConstraintArray* rows :
       {&m_multiBodyNonContactConstraints, &m_multiBodyNormalContactConstraints, &m_multiBodyFrictionContactConstraints})
    rows->reserve(kRows);
  m_data.m_jacobians.reserve(kJacobianEntries);
  m_data.m_deltaVelocitiesUnitImpulse.reserve(kJacobianEntries);
  m_data.m_deltaVelocities.reserve(kCoordinates);
}
