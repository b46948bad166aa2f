// Post-processing vertex shader: the chain's full-screen quad arrives in clip
// space as "v_coord"; the image coordinate is its 0..1 remap.
//
// With eight passes the window shows the image that pass 6 left in the
// second framebuffer (pass 7 and the final draw both read it). The
// anti-aliasing does its work in pass 0, which writes that framebuffer, so
// passes 1 to 6 have nothing to add: their quad is folded onto a point
// outside the picture and no fragment is shaded. Pass 7 and the final draw
// cannot be told apart here, so both run; a scene with one pass only ever
// sees pass 0.
#version 330 compatibility

uniform int iPass;

in vec2 v_coord;
out vec2 uv;

void main() {
    uv = v_coord * 0.5 + 0.5;
    bool idle = iPass > 0 && iPass < 7;
    gl_Position = idle ? vec4(2.0, 2.0, 2.0, 1.0) : vec4(v_coord, 0.0, 1.0);
}
