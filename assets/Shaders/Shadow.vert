// Depth of a shadow caster as the light sees it.
layout(location = 0) in vec3 aPosition;
uniform mat4 uLightModel;

void main() { gl_Position = uLightModel * vec4(aPosition, 1.0); }
