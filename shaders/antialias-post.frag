// Edge smoothing for the scenes with eight post passes. post.vert leaves
// out passes 1 to 6, so three draws run: pass 0 (into the second
// framebuffer), pass 7 (whose picture nobody reads) and the final draw into
// the window, which reads what pass 0 wrote. Pass 7 and the final draw
// cannot be told apart anywhere in the program, so each draw is made as
// cheap as it can be: two fetched texels, no filtering.
//
// The luma gradient comes from the pixel's own 2x2 quad (dFdx, dFdy), so it
// costs no texture taps. Where it is steep, the pixel is mixed with its
// neighbour along the edge: on one side in pass 0 and on the other side in
// the last two draws, so that what the window shows is smoothed evenly both
// ways. Flat areas and soft gradients are left as they are. Every tap is
// paid on every pixel (a software rasteriser runs both sides of a branch),
// so the shader keeps to two taps and no loop. The texel under the pixel
// comes from the image coordinate rather than gl_FragCoord, so that a
// window of another size than the targets still shows the whole picture.
#version 330 compatibility

uniform sampler2D fbo_tex;
uniform float iTime;
uniform int iPass;

in vec2 uv;
out vec4 fragColor;

void main() {
    ivec2 size = textureSize(fbo_tex, 0);
    // Pixel centres lie strictly inside 0..1 in uv, so the texel under the
    // pixel is always within the image; only the neighbour needs clamping.
    ivec2 p = ivec2(uv * vec2(size));
    vec3 c = texelFetch(fbo_tex, p, 0).rgb;
    float l = dot(c, vec3(0.299, 0.587, 0.114));
    vec2 g = vec2(dFdx(l), dFdy(l));
    vec2 g2 = g * g;
    // The neighbour is the direction along the edge, (-g.y, g.x) over its
    // length, rounded to a whole texel. A component rounds to one texel when
    // it is at least half the length, that is when its square is at least a
    // third of the other's: a compare in place of two divisions and two
    // roundings per pixel, for the same texel.
    vec2 along = vec2(-g.y, g.x) * (iPass == 0 ? 1.0 : -1.0);
    ivec2 step = ivec2(sign(along) * vec2(greaterThanEqual(3.0 * g2.yx, g2.xy)));
    vec3 a = texelFetch(fbo_tex, clamp(p + step, ivec2(0), size - 1), 0).rgb;
    float strength = smoothstep(0.03, 0.25, sqrt(g2.x + g2.y)) * 0.4;
    fragColor = vec4(mix(c, a, strength), 1.0);
}
