// Drops the test man onto a bumpy course from many random poses and reports the worst figures:
//   ragdolldrop [--sleep] [count=100] [steps=300]   (--sleep: with sleeping on; reports who fell asleep)
//   ragdolldrop --trace SEED [steps=300]   (kinetic energy of each body every 0.5 s of one drop)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Node.h"
#include "engine/physics/ArticulationBody.h"
#include "support/engine/physics/RagdollDrop.h"
#include "support/engine/physics/TestRagdoll.h"

// Runs seeded ragdoll drops at a fixed 0.02 s step and judges them by limits on speed, distance
// and finiteness. A trace run handles one seed, prints energies from the step callback and returns
// before any judging. Otherwise seeds 1 to count are dropped in turn, their results folded into
// totals and maxima, and the exit code is 1 if a drop broke a limit.
int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--trace") {
    int steps = argc > 3 ? std::atoi(argv[3]) : 300;
    RagdollDrop::Run((unsigned)std::atoi(argv[2]), steps, 0.02f, [](int step, const TestRagdoll& man) {
      // Passes steps 24, 49, 74 and so on; step 24 prints as (24 + 1) * 0.02 = 0.50 s.
      if (step % 25 != 24) return;
      std::printf("t %5.2f ke %8.4f |", (step + 1) * 0.02f, man.KineticEnergy());
      for (ArticulationBody* b : man.bodies)
        std::printf(" %s %.3f", b->GetNode()->Name().c_str(), b->KineticEnergy());
      std::printf("\n");
    });
    return 0;
  }
  bool sleep = argc > 1 && std::string(argv[1]) == "--sleep";
  if (sleep) {
    // Shifts the arguments by one, so that count and steps are read from argv[1] and argv[2] with
    // or without the flag.
    --argc;
    ++argv;
  }
  int count = argc > 1 ? std::atoi(argv[1]) : 100;
  int steps = argc > 2 ? std::atoi(argv[2]) : 300;
  int asleep = 0;
  float latestSleep = 0;
  int failures = 0, unsettled = 0;
  float worstSpeed = 0, worstDistance = 0, worstEnergy = 0;
  for (int i = 0; i < count; ++i) {
    RagdollDrop::Result r = RagdollDrop::Run((unsigned)i + 1, steps, 0.02f, nullptr, sleep);
    asleep += r.asleep;
    if (r.asleep && r.asleepAt > latestSleep) latestSleep = r.asleepAt;
    // A NaN compares false with both limits, so finite needs its own test.
    bool bad = !r.finite || r.maxSpeed >= 30 || r.maxDistance >= 5;
    failures += bad;
    // Counted apart from failures: a drop with energy 2 or more is printed but leaves the exit
    // code alone.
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
  if (sleep) std::printf("sleeping on: %d of %d asleep at the end, the last fell asleep at %.2f s\n", asleep, count, latestSleep);
  return failures == 0 ? 0 : 1;
}
