// Cuckoo: the background quad is already in clip space; pass it through and
// hand its screen coordinate (x 0..1.8 left to right, y 0 at the top) to the
// fragment shader, which paints the whole clock house.
#version 130

in vec3 vPos;
in vec2 vTex;
out vec2 screen;

void main() {
    screen = vTex;
    gl_Position = vec4(vPos.xy, 0.0, 1.0);
}
