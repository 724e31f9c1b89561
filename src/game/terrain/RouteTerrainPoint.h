#pragma once
// One control point of the course, placed in the level template; its settings hold from here to the
// next point (blended smoothly, except the gap flag, which holds until the next point).
#include "engine/Component.h"
#include "engine/Serialization.h"

class RouteTerrainPoint : public Component {
 public:
  float sectorAngle = 180;
  float width = 128;
  float tangentGridSize = 1;
  float bumpFactor = 1;
  float meshUpOffset = 0;
  bool isGap = false;
  bool usesUpVector = false;

  float SectorAngle() const { return sectorAngle; }
  float Width() const { return width; }
  float TangentGridSize() const { return tangentGridSize; }
  float BumpFactor() const { return bumpFactor; }
  float MeshUpOffset() const { return meshUpOffset; }
  bool IsGap() const { return isGap; }
  bool UsesUpVector() const { return usesUpVector; }

  template <class V>
  void Fields(V& v) {
    v("sectorAngle", sectorAngle);
    v("width", width);
    v("tangentGridSize", tangentGridSize);
    v("bumpFactor", bumpFactor);
    v("meshUpOffset", meshUpOffset);
    v("isGap", isGap);
    v("usesUpVector", usesUpVector);
  }
  TW_FIELDS(RouteTerrainPoint)
};
