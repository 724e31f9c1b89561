// Drops the test man onto a bumpy course from many random poses and reports the worst figures:
//   ragdolldrop [count=100] [steps=300]
#include <cstdio>
#include <cstdlib>

#include "engine/physics/RagdollDrop.h"

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 100;
  int steps = argc > 2 ? std::atoi(argv[2]) : 300;
  int failures = 0, unsettled = 0;
  float worstSpeed = 0, worstDistance = 0, worstEnergy = 0;
  for (int i = 0; i < count; ++i) {
    RagdollDrop::Result r = RagdollDrop::Run((unsigned)i + 1, steps);
    bool bad = !r.finite || r.maxSpeed >= 30 || r.maxDistance >= 5;
    failures += bad;
    unsettled += r.finalEnergy >= 2;
    if (r.maxSpeed > worstSpeed) worstSpeed = r.maxSpeed;
    if (r.maxDistance > worstDistance) worstDistance = r.maxDistance;
    if (r.finalEnergy > worstEnergy) worstEnergy = r.finalEnergy;
    if (bad || r.finalEnergy >= 2)
      std::printf("seed %d: finite %d speed %.2f distance %.2f energy %.3f\n", i + 1, r.finite, r.maxSpeed,
                  r.maxDistance, r.finalEnergy);
  }
  std::printf("%d drops of %d steps: %d out of bounds, %d not settled; worst speed %.2f, distance %.2f, "
              "final energy %.3f\n",
              count, steps, failures, unsettled, worstSpeed, worstDistance, worstEnergy);
  return failures == 0 ? 0 : 1;
}
