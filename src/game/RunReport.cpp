/*
 * Builds up the figures of a run step by step and turns them into JSON text. SampleStep notices a
 * new level or man by comparing pointers with those of the step before, and settles the counters
 * at each change. Finish has to run before ToJsonText or Write, because it alone fills in the
 * final state and the wall time.
 */
#include "game/RunReport.h"

#include <algorithm>

#include "engine/AtomicFile.h"
#include "engine/Node.h"
#include "engine/physics/ArticulationBody.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/men/ManDefault.h"
#include "game/terrain/RouteTerrain.h"

RunReport::RunReport() : started(std::chrono::steady_clock::now()) {}

namespace {
// The level's own player once it has started (no search of its tree every step), else a search.
Player* PlayerOf(const Level& lvl) {
  return lvl.GetPlayer() ? lvl.GetPlayer() : lvl.GetNode()->GetComponentInChildren<Player>();
}
// The active articulation bodies under a node, into a buffer that keeps its capacity.
void CollectBodies(const Node* node, std::vector<ArticulationBody*>& out) {
  // An inactive node ends the descent, so its whole subtree is left out.
  if (!node->ActiveInHierarchy()) return;
  if (auto* b = node->GetComponent<ArticulationBody>()) out.push_back(b);
  for (int i = 0; i < node->ChildCount(); ++i) CollectBodies(node->Child(i), out);
}

}  // namespace

Man* RunReport::PlayerMan(const Level& lvl) {
  Player* player = PlayerOf(lvl);
  return player ? player->GetMan() : nullptr;
}

float RunReport::PlayerProgress(const Level& lvl) {
  Player* player = PlayerOf(lvl);
  RouteTerrain* terrain = lvl.GetNode()->GetComponentInChildren<RouteTerrain>();
  if (!player || !terrain || !terrain->GetMesh()) return 0;
  return terrain->GetProgress(terrain->GetParameterizedPosition(player->CenterPosition()));
}

void RunReport::SampleStep(const Level* lvl, float deltaTime) {
  ++fixedSteps;
  simSeconds += deltaTime;
  if (lvl != watchedLevel) {
    watchedLevel = lvl;
    watchedCleared = false;
    // The null test comes first so that a missing level is not counted. Later levels still raise
    // the counter but leave the first course's size alone.
    if (lvl && ++levelsStarted == 1 && lvl->terrain && lvl->terrain->GetMesh()) {
      courseLength = lvl->terrain->RouteSpline().EndTime();
      courseVertices = lvl->terrain->GetMesh()->VertexCount();
    }
  }
  if (!lvl) return;
  if (levelsStarted == 1 && lvl->GetEnemy()) firstLevelRival = true;
  // Cleared() may hold for many steps, so the flag lets each level count once. If the third level
  // begun is the first one cleared, firstClearTries becomes 3.
  if (lvl->Cleared() && !watchedCleared) {
    watchedCleared = true;
    if (++levelsCleared == 1) {
      firstClearSeconds = simSeconds;
      firstClearTries = levelsStarted;
    }
  }
  const Man* man = PlayerMan(*lvl);
  // A man's resets are a running total, so the old man's last total is banked before the new one
  // is watched: 3 from the first man and 2 from the next give 5.
  if (man != watchedMan) {
    resetsOfEarlierMen += resetsOfWatchedMan;
    resetsOfWatchedMan = 0;
    watchedMan = man;
  }
  if (!man) return;
  // Gathered afresh every step: a cut destroys some of the man's bodies and adds the pieces.
  bodies.clear();
  CollectBodies(man->GetNode(), bodies);
  // Assigned, not added, for the same reason; a man of another class stays at 0.
  if (auto* walker = dynamic_cast<const ManDefault*>(man)) resetsOfWatchedMan = walker->EnergyResets();
  energyResets = resetsOfEarlierMen + resetsOfWatchedMan;
  for (ArticulationBody* b : bodies) maxBodySpeed = std::max(maxBodySpeed, b->Velocity().Magnitude());
}

void RunReport::Finish(const Level* lvl, int levelIndex) {
  level = levelIndex;
  wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  cleared = lvl && lvl->Cleared();
  Man* man = lvl ? PlayerMan(*lvl) : nullptr;
  alive = man && man->Alive();
  crashed = man && man->Crashed();
  progress = lvl ? PlayerProgress(*lvl) : 0;
}

std::string RunReport::ToJsonText() const { return ToJson(*this).dump(2) + "\n"; }

bool RunReport::Write(const std::string& file, std::string* error) const {
  return AtomicFile::Write(file, ToJsonText(), error);
}
