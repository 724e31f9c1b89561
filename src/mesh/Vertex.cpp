/*
 * Blends the attributes of two vertices into a third, whose first edge and index stay as they
 * were.
 */
#include "mesh/Vertex.h"

#include "engine/Mathf.h"

void Vertex::SetLerpExceptPosition(const Vertex& a, const Vertex& b, float blend) {
  float t = Mathf::Clamp01(blend);
  normal = (a.normal + (b.normal - a.normal) * t).Normalized();
  tangent = (a.tangent + (b.tangent - a.tangent) * t).Normalized();
  uv = a.uv + (b.uv - a.uv) * t;
  // The blend is done in float so that a falling channel cannot wrap, then cut to a whole number:
  // 0 and 255 at 0.5 give 127.
  auto channel = [t](uint8_t x, uint8_t y) { return (uint8_t)(int)((float)x + ((float)y - (float)x) * t); };
  color = Color32(channel(a.color.r, b.color.r), channel(a.color.g, b.color.g), channel(a.color.b, b.color.b),
                  channel(a.color.a, b.color.a));
}

void Vertex::SetLerp(Vertex& dst, const Vertex& a, const Vertex& b, ::VertexPosition* position, float blend) {
  dst.SetLerpExceptPosition(a, b, blend);
  dst.position = position;
}
