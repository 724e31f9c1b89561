// Base colour and map, metallic and smoothness, emission, one directional light with a
// filtered shadow map, ambient light with a sky-and-ground reflection, and fog.
#include "Fog.glsl"

in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in float vDepth;
out vec4 fragColor;

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform float _Metallic;
uniform float _Smoothness;
uniform vec4 _EmissionColor;

uniform vec3 uCameraPosition;
uniform vec3 uLightDirection;  // towards the light
uniform vec3 uLightColor;      // colour times intensity
uniform vec3 uAmbient;

uniform int uShadowEnabled;
uniform highp sampler2DShadow uShadowMap;
uniform mat4 uLightMatrix;
uniform float uShadowStrength;
uniform vec2 uShadowBias;  // depth bias in shadow-map depth units, normal offset in world units
uniform vec2 uShadowTexel;

float ShadowAttenuation(vec3 worldPosition, vec3 normal) {
  if (uShadowEnabled == 0) return 1.0;
  vec4 p = uLightMatrix * vec4(worldPosition + normal * uShadowBias.y, 1.0);
  vec3 s = p.xyz / p.w * 0.5 + 0.5;
  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
  float ref = s.z - uShadowBias.x;
  float lit = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) lit += texture(uShadowMap, vec3(s.xy + vec2(x, y) * uShadowTexel, ref));
  return mix(1.0, lit / 9.0, uShadowStrength);
}

void main() {
  vec4 base = _BaseColor * vColor * texture(_BaseMap, vUv);
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uCameraPosition - vWorldPosition);
  vec3 l = uLightDirection;
  vec3 h = normalize(l + v);

  float metallic = clamp(_Metallic, 0.0, 1.0);
  float smoothness = clamp(_Smoothness, 0.0, 1.0);
  vec3 diffuse = base.rgb * (1.0 - metallic);
  vec3 f0 = mix(vec3(0.04), base.rgb, metallic);
  float shininess = exp2(10.0 * smoothness + 1.0);
  float ndl = max(dot(n, l), 0.0);
  float specular = pow(max(dot(n, h), 0.0), shininess) * (shininess + 8.0) / 25.1327;

  float shadow = ShadowAttenuation(vWorldPosition, n);
  vec3 direct = (diffuse + f0 * specular) * uLightColor * ndl * shadow;

  // Metals have almost no diffuse term, so they take their look from a reflected sky gradient.
  vec3 r = reflect(-v, n);
  vec3 environment = uAmbient * mix(0.5, 2.5, smoothstep(-0.3, 0.4, r.y));
  vec3 indirect = uAmbient * diffuse + environment * f0 * (0.3 + 0.7 * smoothness);

  vec3 color = direct + indirect + _EmissionColor.rgb;
  fragColor = vec4(ApplyFog(color, vDepth), base.a);
}
