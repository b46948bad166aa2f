// Test scene 1: the screen quad arrives in clip space; pass it through and
// hand its texture coordinate (x 0..1.8 left to right, y 0 at the top) on.
#version 330 compatibility

in vec3 vPos;
in vec2 vTex;

out vec2 uv;

void main() {
    uv = vTex;
    gl_Position = vec4(vPos.xy, 0.0, 1.0);
}
