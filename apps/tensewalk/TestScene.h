#pragma once
// A fixed scene for checking the renderer by eye: lit, metallic and emissive shapes on a ground
// plane, pillars fading into fog, a shadowing sun; red stands at +x and blue at -x.
#include <memory>

#include "engine/Node.h"
#include "engine/render/Camera.h"

std::unique_ptr<Node> BuildTestScene();
// The first active camera in the tree, or null.
Camera* FindCamera(Node* root);
