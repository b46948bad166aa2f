// Escapement: the drawing is painted by the fragment shader on the background
// quad, which already lies in clip space. Passes the quad's screen
// coordinate on (x 0..1.8 left to right, y 0 at the top).
#version 130

in vec3 vPos;
in vec2 vTex;

out vec2 screen;

void main() {
    screen = vTex;
    gl_Position = vec4(vPos.xy, 0.0, 1.0);
}
