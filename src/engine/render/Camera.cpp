/*
 * Converts points between world, viewport and pixel space. The way to the screen goes through the
 * view and projection matrices, the way back through CameraSpaceOf and the node's pose, so both
 * must keep using the same field of view, size and aspect. Without a node the camera sits
 * unrotated at the origin.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"

void Camera::SetPixelSize(int width, int height) {
  // At least 1, because the screen conversions divide by both sizes.
  pixelWidth = width > 0 ? width : 1;
  pixelHeight = height > 0 ? height : 1;
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
  const Node* n = GetNode();
  if (!n) return Matrix4x4::identity();
  return Matrix4x4::TRS(n->Position(), n->Rotation(), Vector3::one()).Inverse();
}

Matrix4x4 Camera::ProjectionMatrix() const {
  float aspect = Aspect();
  if (orthographic) {
    float h = orthographicSize;
    return Matrix4x4::Ortho(-h * aspect, h * aspect, -h, h, nearClipPlane, farClipPlane);
  }
  return Matrix4x4::Perspective(fieldOfView, aspect, nearClipPlane, farClipPlane);
}

Vector3 Camera::CameraSpaceOf(Vector3 s) const {
  // Maps pixels to -1..1: at a width of 800, x = 600 gives 2 * 600 / 800 - 1 = 0.5.
  float nx = 2.0f * s.x / (float)pixelWidth - 1.0f;
  float ny = 2.0f * s.y / (float)pixelHeight - 1.0f;
  if (orthographic) return {nx * orthographicSize * Aspect(), ny * orthographicSize, 0.0f};
  // Half the view's height at depth 1, about 0.577 for 60 degrees.
  float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  return {nx * t * Aspect(), ny * t, 1.0f};
}

Ray Camera::ScreenPointToRay(Vector3 screenPoint) const {
  const Node* n = GetNode();
  Vector3 pos = n ? n->Position() : Vector3::zero();
  Quaternion rot = n ? n->Rotation() : Quaternion::identity();
  Vector3 c = CameraSpaceOf(screenPoint);
  // Orthographic rays are parallel, so the screen point moves the origin and leaves the direction
  // alone.
  if (orthographic) return Ray(pos + rot * Vector3(c.x, c.y, nearClipPlane), rot * Vector3::forward());
  // c has z = 1, so scaling it by the near distance puts the origin on the near plane.
  return Ray(pos + rot * (c * nearClipPlane), rot * c);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screenPoint) const {
  const Node* n = GetNode();
  Vector3 pos = n ? n->Position() : Vector3::zero();
  Quaternion rot = n ? n->Rotation() : Quaternion::identity();
  Vector3 c = CameraSpaceOf(screenPoint);
  if (orthographic) return pos + rot * Vector3(c.x, c.y, screenPoint.z);
  return pos + rot * (c * screenPoint.z);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 v = WorldToCameraMatrix().MultiplyPoint3x4(world);
  Vector4 clip = ProjectionMatrix() * Vector4(v, 1.0f);
  // A point behind the camera still gets a finite (mirrored) answer, as callers test z first.
  float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  // z stays the camera-space depth, not the clip depth, since ScreenToWorldPoint takes that depth
  // back.
  return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 vp = WorldToViewportPoint(world);
  return {vp.x * (float)pixelWidth, vp.y * (float)pixelHeight, vp.z};
}

TW_REGISTER_COMPONENT(Camera)
