// The base colour times the base map, unaffected by light, with fog.
#include "Fog.glsl"

in vec2 vUv;
in vec4 vColor;
in float vDepth;
out vec4 fragColor;

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;

void main() {
  vec4 base = _BaseColor * vColor * texture(_BaseMap, vUv);
  fragColor = vec4(ApplyFog(base.rgb, vDepth), base.a);
}
