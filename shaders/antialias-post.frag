// Edge smoothing for the scenes with eight post passes, done in the first
// pass; post.vert leaves out passes 1 to 6, and pass 7 and the final draw
// apply it once more to the smoothed image, where it changes little.
//
// The luma gradient comes from the pixel's own 2x2 quad (dFdx, dFdy), so it
// costs no texture taps; two taps along the edge, at three quarters of a
// texel either side, are mixed in where the gradient is steep. Flat areas
// and soft gradients are left as they are. Every tap is paid on every
// pixel (a software rasteriser runs both sides of a branch), so the shader
// keeps to three taps and no loop.
#version 330 compatibility

uniform sampler2D fbo_tex;
uniform float iTime;
uniform int iPass;

in vec2 uv;
out vec4 fragColor;

void main() {
    vec2 texel = 1.0 / vec2(textureSize(fbo_tex, 0));
    vec3 c = texture(fbo_tex, uv).rgb;
    float l = dot(c, vec3(0.299, 0.587, 0.114));
    vec2 g = vec2(dFdx(l), dFdy(l));
    float steep = length(g);
    vec2 along = vec2(-g.y, g.x) / max(steep, 1e-4) * texel * 0.75;
    vec3 a = texture(fbo_tex, uv + along).rgb;
    vec3 b = texture(fbo_tex, uv - along).rgb;
    float strength = smoothstep(0.03, 0.25, steep) * 0.6;
    fragColor = vec4(mix(c, 0.5 * (a + b), strength), 1.0);
}
