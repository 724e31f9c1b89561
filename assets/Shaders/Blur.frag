// Weighted sum of 256 taps of the source around each pixel; a tap is (x offset, y offset,
// weight, unused) in texture coordinates. The colour offset is added afterwards, so an offset
// alpha of 1 or more gives an opaque result.
in vec2 vUv;
out vec4 fragColor;

uniform sampler2D _BaseMap;
uniform vec4 _ColorOffset;
layout(std140) uniform BlurSamples {
  vec4 _Samples[256];
};

void main() {
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 256; ++i) {
    vec4 s = _Samples[i];
    sum += texture(_BaseMap, vUv + s.xy) * s.z;
  }
  fragColor = clamp(sum + _ColorOffset, 0.0, 1.0);
}
