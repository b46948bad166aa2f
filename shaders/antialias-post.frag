// Edge-aware anti-aliasing, one small step per pass. The chain runs it eight
// times in a row, so each pass only smooths across strong luma edges, along
// the edge, with a strength that falls from pass to pass ("iPass") and is zero
// from the fifth pass on: the total change is bounded and the image converges
// instead of blurring on and on. Flat areas and soft gradients are left
// exactly as they are. The passes that no longer change anything only copy,
// which keeps the eight passes affordable.
#version 130

uniform sampler2D fbo_tex;
uniform float iTime;
uniform int iPass;

in vec2 uv;
out vec4 fragColor;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
    vec3 c = texture(fbo_tex, uv).rgb;
    if (iPass >= 4) {
        fragColor = vec4(c, 1.0);
        return;
    }
    vec2 texel = 1.0 / vec2(textureSize(fbo_tex, 0));
    vec3 n = texture(fbo_tex, uv + vec2(0.0, texel.y)).rgb;
    vec3 s = texture(fbo_tex, uv - vec2(0.0, texel.y)).rgb;
    vec3 e = texture(fbo_tex, uv + vec2(texel.x, 0.0)).rgb;
    vec3 w = texture(fbo_tex, uv - vec2(texel.x, 0.0)).rgb;
    float lc = luma(c), ln = luma(n), ls = luma(s), le = luma(e), lw = luma(w);
    float lo = min(lc, min(min(ln, ls), min(le, lw)));
    float hi = max(lc, max(max(ln, ls), max(le, lw)));
    float range = hi - lo;
    if (range < max(0.05, hi * 0.125)) {
        fragColor = vec4(c, 1.0);
        return;
    }
    float lne = luma(texture(fbo_tex, uv + texel).rgb);
    float lsw = luma(texture(fbo_tex, uv - texel).rgb);
    float lnw = luma(texture(fbo_tex, uv + vec2(-texel.x, texel.y)).rgb);
    float lse = luma(texture(fbo_tex, uv + vec2(texel.x, -texel.y)).rgb);
    // The gradient's perpendicular runs along the edge.
    vec2 dir = vec2(-((lnw + ln + lne) - (lsw + ls + lse)), (lnw + lw + lsw) - (lne + le + lse));
    float len = length(dir);
    if (len < 1e-4) {
        fragColor = vec4(c, 1.0);
        return;
    }
    dir /= len;
    // Alternate the reach between passes so successive steps do not resample
    // the same texel pairs.
    float reach = (iPass % 2 == 0) ? 0.5 : 1.5;
    vec3 a = 0.5 * (texture(fbo_tex, uv + dir * texel * reach).rgb + texture(fbo_tex, uv - dir * texel * reach).rgb);
    float edge = clamp((range - 0.05) * 4.0, 0.0, 1.0);
    float strength = edge * (0.6 - 0.15 * float(iPass));
    fragColor = vec4(mix(c, a, strength), 1.0);
}
