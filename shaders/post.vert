// Post-processing vertex shader: the chain's full-screen quad arrives in clip
// space as "v_coord"; the image coordinate is its 0..1 remap.
#version 130

in vec2 v_coord;
out vec2 uv;

void main() {
    uv = v_coord * 0.5 + 0.5;
    gl_Position = vec4(v_coord, 0.0, 1.0);
}
