// Closing title: the background quad alone, already in clip space; the
// fragment shader paints everything from the quad's texture coordinate
// (x 0..1.8 left to right, y 0 at the top).
#version 130

in vec3 vPos;
in vec2 vTex;

out vec2 uv;

void main() {
    uv = vTex;
    gl_Position = vec4(vPos.xy, 0.0, 1.0);
}
