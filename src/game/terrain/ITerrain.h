#pragma once
// What the level asks of its course: where a point is along it, and the road's centre, width, pose
// and progress there.
#include <memory>

#include "engine/Quaternion.h"

class Material;

class ITerrain {
 public:
  virtual ~ITerrain() = default;
  virtual void ManualStart(bool zFlipped) = 0;
  virtual void SetMaterial(std::shared_ptr<Material> material) = 0;
  virtual float GetParameterizedPosition(Vector3 worldPoint) const = 0;
  virtual Vector3 GetStartDirection() const = 0;
  virtual Vector3 GetRoadCenter(float parameterizedPosition) const = 0;
  virtual float GetRoadWidth(float parameterizedPosition) const = 0;
  virtual float GetProgress(float parameterizedPosition) const = 0;
  virtual Quaternion CalcInterpolatedPose(Vector3 worldPoint, float parameterizedPosition) const = 0;
};
