// Copies the source texture, tinted by the base colour.
in vec2 vUv;
out vec4 fragColor;

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;

void main() { fragColor = _BaseColor * texture(_BaseMap, vUv); }
