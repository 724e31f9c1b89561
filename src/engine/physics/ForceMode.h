#pragma once
// How a force or torque handed to a body is interpreted.
//  Force:          a force (N) or torque (N·m) held for every sub-step of the next PhysicsScene::Step.
//  Acceleration:   like Force, but multiplied by the mass (or the inertia) so mass does not matter.
//  Impulse:        an impulse (N·s) or angular impulse applied at once.
//  VelocityChange: like Impulse, but multiplied by the mass (or the inertia).
enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };
