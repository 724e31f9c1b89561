// Fog by depth in front of the camera: 0 off, 1 linear from start to end, 2 exponential,
// 3 exponential squared (x = start, y = end, z = density).
uniform int uFogMode;
uniform vec3 uFogParams;
uniform vec3 uFogColor;

float FogFactor(float depth) {
  float d = max(depth, 0.0);
  if (uFogMode == 1) {
    if (uFogParams.y <= uFogParams.x) return d >= uFogParams.y ? 1.0 : 0.0;
    return clamp((d - uFogParams.x) / (uFogParams.y - uFogParams.x), 0.0, 1.0);
  }
  if (uFogMode == 2) return 1.0 - exp(-uFogParams.z * d);
  if (uFogMode == 3) {
    float e = uFogParams.z * d;
    return 1.0 - exp(-e * e);
  }
  return 0.0;
}

vec3 ApplyFog(vec3 color, float depth) { return mix(color, uFogColor, FogFactor(depth)); }
