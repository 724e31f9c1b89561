#pragma once
// What the offer and the settings screens do with their men: make one from his template, hold
// him where he stands, and push a tapped body part.
#include <optional>
#include <random>
#include <string>

#include "engine/Node.h"
#include "engine/Vector3.h"
#include "game/men/Man.h"

class ArticulationBody;
class ManPart;

namespace ScreenMen {

// Makes the man `name` through a ShownMan wrapper under parent, started in `level` with the given
// materials (null: his own) and colour, and stands him at `position` (Stand). Null (logged) when
// there is no such man.
Man* Make(const std::string& name, Node* parent, IManLevel* level, const Man::Materials* materials,
          std::optional<Vector3> color, Vector3 position);
// Puts his node at `position` and warps him there, facing -z, with his feet just above it.
void Stand(Man& man, Vector3 position);
// Destroys a man made by Make, with his wrapper.
void Destroy(Man* man);
// A fixed step of a man on show: he walks in place, his centre body held over `spot` (x and z),
// it and his head upright and facing -z by springs with the pid's gains.
void FixedUpdate(Man& man, float deltaTime, Vector3 spot, const Velbo::PidSettings& hold);
// Turns the body upright and towards -z by a spring with the pid's gains (an angular acceleration).
void HoldUpright(ArticulationBody& body, const Velbo::PidSettings& hold);
// Pushes the part's body with an impulse of random direction and the given size at the point.
void Push(ManPart& part, float force, Vector3 point, std::mt19937& random);

}  // namespace ScreenMen
