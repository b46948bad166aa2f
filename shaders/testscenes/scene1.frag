// Test scene 1: an honest blend of its two textures. The checkerboard
// (unoTex) drifts and slowly turns; the ray disc (dosTex) spins about the
// screen's centre, shrunk so the whole screen stays inside the image (it is
// the clamped texture); rings of blend weight travel outwards over time.
// Both are filtered by hand (they are sampled nearest).
#version 330 compatibility

uniform sampler2D unoTex;
uniform sampler2D dosTex;
uniform float iTime;

in vec2 uv;
out vec4 fragColor;

// Bilinear filtering from four texel centres; wrap repeats, otherwise the
// addresses are clamped to the image.
vec3 bilinear(sampler2D s, vec2 t, bool wrap) {
    ivec2 size = textureSize(s, 0);
    vec2 q = t * vec2(size) - 0.5;
    vec2 i = floor(q), f = q - i;
    ivec2 a = ivec2(i), b = a + 1;
    if (wrap) {
        a = ivec2(mod(vec2(a), vec2(size)));
        b = ivec2(mod(vec2(b), vec2(size)));
    } else {
        a = clamp(a, ivec2(0), size - 1);
        b = clamp(b, ivec2(0), size - 1);
    }
    return mix(mix(texelFetch(s, a, 0).rgb, texelFetch(s, ivec2(b.x, a.y), 0).rgb, f.x),
               mix(texelFetch(s, ivec2(a.x, b.y), 0).rgb, texelFetch(s, b, 0).rgb, f.x), f.y);
}

mat2 rot(float a) {
    float c = cos(a), s = sin(a);
    return mat2(c, s, -s, c);
}

void main() {
    vec2 p = uv - vec2(0.9, 0.5);  // centred, square units
    float t = iTime;

    vec2 ta = rot(0.15 * sin(t * 0.3)) * p * 0.9 + vec2(t * 0.05, t * 0.03);
    vec3 checker = bilinear(unoTex, ta, true);

    // Radius 1.03 (the screen's half diagonal) maps to 0.48 of the image.
    vec2 tb = 0.5 + rot(t * 0.4) * p * (0.48 / 1.03);
    vec3 rays = bilinear(dosTex, tb, false);

    float r = length(p);
    float w = smoothstep(-0.35, 0.35, sin(r * 9.0 - t * 1.6));
    vec3 c = mix(checker, rays, w);
    c *= 1.0 - 0.35 * smoothstep(0.5, 1.1, r);  // a gentle vignette
    float n = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
    fragColor = vec4(c + (n - 0.5) / 255.0, 1.0);
}
