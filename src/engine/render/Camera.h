#pragma once
// A view into the scene from its node (looking along the node's +z, y up), with its projection,
// clearing and target; converts between world space and screen pixels (origin bottom-left).
#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Matrix4x4.h"
#include "engine/Serialization.h"
#include "engine/render/Ray.h"

class RenderTexture;

class Camera : public Component {
 public:
  enum class ClearFlags { SolidColor = 0, Depth = 1, Nothing = 2 };

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view's height in world units
  ClearFlags clearFlags = ClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  int cullingMask = -1;  // bit i set: nodes on layer i are drawn
  float depth = 0.0f;    // cameras draw in increasing depth
  // Draws into this texture instead of the screen when set (not owned).
  RenderTexture* targetTexture = nullptr;

  template <class V>
  void Fields(V& v) {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("orthographic", orthographic);
    v("orthographicSize", orthographicSize);
    v("clearFlags", clearFlags);
    v("backgroundColor", backgroundColor);
    v("cullingMask", cullingMask);
    v("depth", depth);
  }
  TW_FIELDS(Camera)

  // The pixel size of what the camera last drew into (or was told); screen conversions use it.
  int PixelWidth() const { return pixelWidth; }
  int PixelHeight() const { return pixelHeight; }
  void SetPixelSize(int width, int height);
  float Aspect() const { return pixelHeight > 0 ? (float)pixelWidth / (float)pixelHeight : 1.0f; }
  bool CullsLayer(int layer) const { return layer >= 0 && layer < 32 && ((unsigned)cullingMask >> layer & 1u) == 0; }

  // World to camera space: the node's pose without scale, inverted.
  Matrix4x4 WorldToCameraMatrix() const;
  Matrix4x4 ProjectionMatrix() const;

  // Screen point in pixels (x right, y up from the bottom-left); the ray starts on the near plane.
  Ray ScreenPointToRay(Vector3 screenPoint) const;
  // Pixels (x, y from the bottom-left) and z = depth in world units in front of the camera.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // Inverse of WorldToScreenPoint: z is the depth in front of the camera.
  Vector3 ScreenToWorldPoint(Vector3 screenPoint) const;
  // Normalised viewport coordinates: (0, 0) bottom-left, (1, 1) top-right.
  Vector3 WorldToViewportPoint(Vector3 world) const;

 private:
  // A point on the camera's z = 1 plane (perspective) or its offset (orthographic) for a screen point.
  Vector3 CameraSpaceOf(Vector3 screenPoint) const;

  int pixelWidth = 1;
  int pixelHeight = 1;
};
