#pragma once
// A bare course blade for tests: a thin kinematic box carrying a Blade, moved by setting its pose.
#include "engine/Node.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"

class Blade;

class BladeRig {
 public:
  // The plate spans the node's x and y axes (y is the edge), thin along z. With `trigger` the box
  // only reports overlaps.
  BladeRig(Node* parent, Vector3 position, Quaternion rotation, Vector3 size = {0.4f, 0.8f, 0.02f},
           bool trigger = false);

  Node* GetNode() const { return node; }
  Blade* GetBlade() const { return blade; }
  // Moves the blade by `delta` (the kinematic body follows over the next physics step).
  void Move(Vector3 delta);

 private:
  Node* node = nullptr;
  Blade* blade = nullptr;
};
