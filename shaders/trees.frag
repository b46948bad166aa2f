// Trees: the Black Forest at dusk turning to night, painted in 2D on the
// background quad. Five layers of fir silhouettes stand on rolling ridges,
// each shifted by a slow sideways drift scaled by its distance (parallax),
// with fog between them. The sky cools from a sunset glow to midnight blue,
// the moon rises behind the far ridges and the stars come out; later
// fireflies blink on the beat among the near trees and a big fir trunk with
// bark stands in front. noiseTex gives the fog, the bark, the moon's face and
// the stars' brightness, always filtered by hand (texelFetch, so the
// clamped border of the texture can never show).
// Lighting is done in linear colour, then tone-mapped, gamma-encoded and
// dithered here, since the image is stored in 8 bits.
#version 130

uniform sampler2D noiseTex;
uniform float iTime;

in vec2 screen;
flat in vec3 flies[18]; // fireflies: position and brightness
out vec4 fragColor;

int ZERO;

const float DURATION = 31.5;
const float START = 149.1; // music time of the scene's first frame

// Hashes without sine: a few multiplies, cheap on every pixel.
float hash1(float n) {
    n = fract(n * 0.1031);
    n *= n + 33.33;
    n *= n + n;
    return fract(n);
}
float hash2(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

vec3 lin(vec3 srgb) { return pow(srgb, vec3(2.2)); }

// Smooth, tiling read of the noise texture: four texel centres blended with
// a cubic weight, so that stretched noise shows no texel steps or creases.
vec3 noise(vec2 uv) {
    ivec2 size = textureSize(noiseTex, 0);
    vec2 p = uv * vec2(size) - 0.5;
    vec2 i = floor(p);
    vec2 f = p - i;
    f = f * f * (3.0 - 2.0 * f);
    ivec2 a = ivec2(mod(i, vec2(size)));
    ivec2 b = ivec2(mod(i + 1.0, vec2(size)));
    vec3 t00 = texelFetch(noiseTex, a, 0).rgb;
    vec3 t10 = texelFetch(noiseTex, ivec2(b.x, a.y), 0).rgb;
    vec3 t01 = texelFetch(noiseTex, ivec2(a.x, b.y), 0).rgb;
    vec3 t11 = texelFetch(noiseTex, b, 0).rgb;
    return mix(mix(t00, t10, f.x), mix(t01, t11, f.x), f.y);
}

// Signed horizontal distance to a spruce silhouette whose foot is at the
// origin of q: a bare trunk up to "bare" of the height, then tiers of boughs,
// each a sawtooth step of the narrow cone that rises steeply at its underside
// and tapers to the next, with a per-tier reach so no two trees match. The
// profile is continuous in height, so the edge stays clean under the
// derivative-based anti-aliasing.
float spruce(vec2 q, float h, float w, float tiers, float bare, float trunk, float boughs, float seed) {
    float y = q.y / h;
    float u = clamp((y - bare) / (1.0 - bare), 0.0, 1.0);
    float tier = u * tiers + 0.3 * sin(u * 17.0 + seed);
    float f = fract(tier);
    // Each side of each tier reaches its own length.
    float reach = 0.7 + 0.6 * hash1(floor(tier) + seed + step(0.0, q.x) * 31.0);
    // A steep underside, then a concave upper side: the tips hang down.
    float bough = (1.0 - f) * (1.0 - f) * smoothstep(0.0, 0.12, f) * reach;
    float crown = w * (1.0 - u) * (1.0 - boughs + boughs * bough) * smoothstep(bare - 0.03, bare + 0.03, y);
    float width = max(crown, trunk * (1.0 - 0.5 * y));
    return max(max(abs(q.x) - width, (y - 1.0) * h), -q.y);
}

// Height of the ridge under forest layer i at x (layer coordinates).
float ridgeLine(float x, float fi) {
    float f = 3.2 - 0.5 * fi;
    return 0.37 - 0.085 * fi + (0.04 + 0.012 * fi) * sin(x * f + 1.7 * fi + 1.0) + 0.018 * sin(x * f * 2.7 + fi * 4.0);
}

void main() {
    // Zero, but unknown to the compiler: loops that start from it stay
    // loops instead of being unrolled, which keeps compile and link short.
    ZERO = int(min(iTime, 0.0));
    float t = clamp(iTime, 0.0, DURATION);
    float T = t / DURATION;
    // Beats of the music (one per tick of the pendulum).
    float beat = (START + t) * 2.0;
    vec2 p = vec2(screen.x - 0.9, 1.0 - screen.y); // x -0.9..0.9, y 0 bottom..1 top
    float px = fwidth(p.y);

    // The light of the evening: the sunset fades in the first two thirds,
    // the night and its stars grow, the moon climbs all along, and the last
    // four seconds brighten towards the next scene with the riser.
    float dusk = 1.0 - smoothstep(0.0, 0.68, T);
    float starAmt = smoothstep(0.2, 0.65, T);
    float moonUp = smoothstep(0.0, 1.0, T);
    float lift = smoothstep(27.0, 31.4, t);
    float flyAmt = smoothstep(7.0, 13.0, t);
    // Camera drift to the right, easing in and out; layers move by their depth.
    float cam = 0.3 * smoothstep(-0.25, 1.1, T);

    // ---------------------------------------------------------------- sky
    vec3 skyTopDusk = lin(vec3(0.16, 0.20, 0.42));
    vec3 skyMidDusk = lin(vec3(0.58, 0.42, 0.62));
    vec3 skyLowDusk = lin(vec3(0.98, 0.62, 0.42));
    vec3 skyTopNight = lin(vec3(0.043, 0.078, 0.19)); // midnight blue
    vec3 skyLowNight = lin(vec3(0.12, 0.19, 0.34));
    float h = clamp((p.y - 0.25) / 0.75, 0.0, 1.0);
    vec3 skyDusk = mix(mix(skyLowDusk, skyMidDusk, smoothstep(0.0, 0.35, h)), skyTopDusk, smoothstep(0.25, 1.0, h));
    // The sun went down on the left: its glow hugs the horizon there.
    vec2 sunD = (p - vec2(-0.55, 0.2)) * vec2(0.55, 1.6);
    skyDusk += lin(vec3(1.0, 0.55, 0.3)) * exp(-length(sunD) * 3.5) * 0.9;
    vec3 skyNight = mix(skyLowNight, skyTopNight, smoothstep(0.0, 0.8, h));
    vec3 col = mix(skyNight, skyDusk, dusk);

    // Moon: rises from behind the far ridges into the clearing, drifting left.
    vec2 moon = vec2(0.3 - 0.12 * moonUp, 0.26 + 0.46 * moonUp);
    float moonR = 0.042;
    vec2 md = p - moon;
    float mdist = length(md);
    vec3 moonCol = lin(vec3(0.95, 0.91, 0.81)); // cream enamel
    float moonLight = 0.35 + 0.65 * (1.0 - dusk);
    // Soft halo, stronger as the night deepens and the riser swells.
    col += moonCol * (exp(-mdist * 8.0) * 0.2 + exp(-mdist * 28.0) * 0.3) * moonLight * (1.0 + 1.5 * lift);
    // What lies behind the trees' edges: they glow with it (backlight).
    vec3 backlight = col;

    // Stars: one candidate per cell, kept by a hash, many faint and a few
    // bright; the noise texture gathers them into a faint milky band that
    // crosses the sky. They twinkle gently; being at infinity, the drift
    // does not move them.
    if (starAmt > 0.0 && p.y > 0.3) {
        vec2 sp = p * 34.0;
        vec2 cell = floor(sp);
        float keep = hash2(cell);
        vec2 pos = cell + 0.25 + 0.5 * vec2(hash2(cell + 17.3), hash2(cell + 41.9));
        vec3 n = noise(p * vec2(0.3, 0.45) + vec2(0.3, 0.1));
        float across = p.y - 0.55 - 0.35 * p.x;
        float band = exp(-across * across * 30.0) * (0.4 + 0.6 * smoothstep(0.3, 0.8, n.r));
        float bright = smoothstep(0.72 - 0.25 * band, 1.0, keep);
        bright = bright * bright * (0.5 + n.g);
        float sigma = max(0.0015, 0.75 * px) * 34.0;
        float twinkle = 0.7 + 0.3 * sin(t * (2.0 + 3.0 * keep) + keep * 40.0);
        float star = exp(-dot(sp - pos, sp - pos) / (sigma * sigma)) * bright * twinkle;
        vec3 tint = mix(vec3(0.8, 0.88, 1.0), vec3(1.0, 0.85, 0.65), hash2(cell + 3.7));
        float skyMask = smoothstep(0.3, 0.5, p.y) * (1.0 - exp(-mdist * 6.0));
        vec3 milky = lin(vec3(0.45, 0.5, 0.7)) * band * (0.3 + 0.7 * n.b) * 0.05;
        col += (tint * star * 2.2 + milky) * starAmt * skyMask;
    }

    // The moon's disc, with darker seas from the noise, drawn over the stars.
    float disc = clamp(0.5 - (mdist - moonR) / px, 0.0, 1.0);
    if (disc > 0.0) {
        vec2 mu = md / moonR;
        float seas = noise(mu * 0.09 + vec2(0.62, 0.37)).r;
        float limb = sqrt(max(1.0 - dot(mu, mu), 0.0));
        vec3 face = moonCol * (0.7 + 0.3 * smoothstep(0.65, 0.3, seas)) * (0.75 + 0.25 * limb);
        col = mix(col, face * moonLight * 1.8 * (1.0 + 0.4 * lift), disc);
    }

    // ---------------------------------------------------------------- forest
    // Fog colour: mauve afterglow at dusk, moonlit blue-grey at night,
    // brighter towards the moon (light scattering forward through the mist).
    vec3 fogDusk = lin(vec3(0.66, 0.52, 0.64));
    vec3 fogNight = lin(vec3(0.2, 0.27, 0.42)) * (1.0 + 1.4 * exp(-abs(p.x - moon.x) * 3.0) * moonUp);
    vec3 fogCol = mix(fogNight, fogDusk, dusk) * (1.0 + 0.6 * lift);
    vec3 firCol = lin(vec3(0.03, 0.06, 0.065)) * (1.0 + 0.8 * dusk);
    vec3 fly = lin(vec3(0.91, 0.78, 0.42));

    // Four receding ridges of forest, far to near.
    for (int i = ZERO; i < 4; ++i) {
        float fi = float(i);
        float depth = 0.06 + 0.12 * fi + 0.06 * fi * fi;
        float x = p.x + cam * depth + fi * 7.31;
        float ridge = ridgeLine(x, fi);

        // Mist pooling in the valley behind each ridge, drifting with the
        // wind; the hand-filtered noise's coarse and fine channels give two
        // scales from one read. High above the ridge there is none.
        float above = max(p.y - ridge + 0.02, 0.0);
        if (above < 0.5) {
            vec3 n = noise(vec2(x * 0.5 + t * 0.006 * (1.0 + fi), p.y * 1.6 + fi * 0.21));
            float mist = n.r * 0.65 + n.g * 0.35;
            float fogAmt = smoothstep(0.2, 0.75, mist) * exp(-above * (8.0 + 2.0 * fi)) * (0.7 + 0.2 * (1.0 - dusk)) * smoothstep(0.5, 0.35, above);
            col = mix(col, fogCol, clamp(fogAmt, 0.0, 1.0));
        }

        // The trees of three neighbouring cells (a tree is narrower than a
        // cell and jitters by a quarter, so no other can reach this pixel).
        float th = 0.05 * (1.0 + fi * 0.75 + fi * fi * 0.25);
        float cw = th * 0.3;
        float c0 = floor(x / cw);
        float d = p.y - ridge;
        // Only pixels near the ridge's crest can meet a tree's edge.
        int cells = (d > th * 1.4 + 0.03 || d < -0.06) ? -2 : 1;
        for (int k = ZERO - 1; k <= cells; ++k) {
            float c = c0 + float(k);
            float r = hash1(c + fi * 101.0);
            float cx = (c + 0.5 + 0.5 * (hash1(c * 1.7 + fi) - 0.5)) * cw;
            float ht = th * (0.6 + 0.7 * r);
            // Standing on the ridge under this pixel rather than under the
            // tree's foot: the difference is lost in the ridge's fill.
            vec2 q = vec2(x - cx, p.y - ridge + 0.03);
            // The wind sways the tops, more in the nearer layers.
            q.x -= 0.01 * (0.3 + fi * 0.3) * ht * (q.y / ht) * (q.y / ht) * sin(t * 0.9 + c * 1.3 + fi);
            d = min(d, spruce(q, ht, ht * (0.2 + 0.06 * hash1(c * 3.1 + fi)), 3.0 + fi, 0.1, ht * 0.012, 0.25 + 0.12 * fi, c));
        }
        // Edge coverage from d's screen gradient; the gradient is capped so
        // that a jump in d between neighbouring pixels (where the tree test
        // above is skipped) cannot smear into a faint line.
        float cover = clamp(0.5 - d / clamp(fwidth(d), 1e-5, 6.0 * px), 0.0, 1.0);
        // Dark spruce hazed towards the fog with distance, lighter towards its
        // feet where the mist lies, and its edges glowing with what is behind.
        vec3 layerCol = mix(firCol, fogCol, 0.72 - 0.19 * fi);
        layerCol += backlight * smoothstep(-0.002 - 0.001 * fi, 0.0, d) * 0.15;
        col = mix(col, layerCol, cover);
    }

    // Fireflies in front of the nearest ridge (placed by the vertex shader):
    // a bright core and a soft halo each. Near the ground until the last
    // seconds, when they rise; other pixels skip the loop.
    if (flyAmt > 0.0 && p.y < 0.5 + 0.7 * lift) {
        vec3 glow = vec3(0.0);
        float core = max(0.0025, px);
        for (int j = ZERO; j < 18; ++j) {
            vec2 o = p - flies[j].xy;
            float fd2 = dot(o, o);
            if (fd2 < 0.0225) {
                glow += fly * flies[j].z * (exp(-fd2 / (core * core)) * 2.0 + exp(-sqrt(fd2) * 45.0) * 0.3);
            }
        }
        col += glow * flyAmt;
    }

    // Two great spruces stand close, at the frame's edges: the left one's
    // bare lower trunk carries bark from the noise texture (vertical
    // furrows), shaded as a cylinder lit from the sky's bright side.
    vec3 lightDir = mix(lin(vec3(0.95, 0.6, 0.45)) * 0.5, lin(vec3(0.6, 0.7, 0.9)) * 0.35 * (1.0 + lift), 1.0 - dusk);
    float litSide = mix(-1.0, 1.0, smoothstep(0.25, 0.55, T));
    for (int i = ZERO; i < 2; ++i) {
        float side = float(i) * 2.0 - 1.0;
        float tx = (i == 0 ? -0.64 : 0.9) - cam;
        float ht = i == 0 ? 1.55 : 1.3;
        vec2 q = vec2(p.x - tx, p.y + 0.04);
        q.x -= 0.006 * (q.y * q.y) * sin(t * 0.7 + side);
        float bare = i == 0 ? 0.3 : 0.08;
        float trunkW = 0.04;
        float halfW = trunkW * (1.0 - 0.5 * q.y / ht);
        float d = spruce(q, ht, ht * 0.21, 13.0, bare, trunkW, 0.62, 9.0 + float(i) * 5.0);
        if (d < 0.03) {
            // Needle fringe along the boughs, from the noise, only near the
            // edge and at this scale where it spans several pixels; it fades
            // out before the test above so that d stays continuous.
            float fringe = (noise(vec2(q.y * 7.0 + 0.2 * step(0.0, q.x), 0.3 + 0.4 * float(i))).g - 0.5) * 0.016;
            d += fringe * smoothstep(bare, bare + 0.1, q.y / ht) * smoothstep(0.03, 0.015, d);
        }
        float cover = clamp(0.5 - d / clamp(fwidth(d), 1e-5, 6.0 * px), 0.0, 1.0);
        if (cover > 0.0) {
            vec3 needles = firCol * (1.0 + 0.6 * q.y / ht) + backlight * 0.012;
            float isTrunk = (1.0 - smoothstep(bare - 0.02, bare + 0.01, q.y / ht)) * clamp(0.5 - (abs(q.x) - halfW) / px, 0.0, 1.0);
            vec3 treeCol = needles;
            if (isTrunk > 0.0) {
                // Bark: radial coordinate across the trunk, furrows along it.
                float nx = clamp(q.x / halfW, -1.0, 1.0);
                vec3 bark = noise(vec2(asin(nx) * 0.09 + 0.2 * float(i), q.y * 0.1));
                float furrow = smoothstep(0.35, 0.7, bark.g) * 0.8 + 0.2 * bark.r;
                vec3 wood = lin(vec3(0.36, 0.24, 0.16)) * (0.3 + 0.7 * furrow);
                float lit = max(0.0, 0.3 + 0.7 * nx * litSide);
                vec3 trunk = wood * (0.05 + lightDir * lit * lit);
                trunk += wood * fly * 0.12 * flyAmt * (0.6 + 0.4 * sin(beat * 3.14159));
                treeCol = mix(needles, trunk, isTrunk);
            }
            treeCol += backlight * smoothstep(-0.004, 0.0, d) * 0.25;
            col = mix(col, treeCol, cover);
        }
    }

    // Ground: dark forest floor along the bottom, mist lying on it.
    {
        float g = p.y - (0.035 + 0.015 * sin(p.x * 5.0 + cam * 5.0));
        float cover = clamp(0.5 - g / px, 0.0, 1.0);
        col = mix(col, firCol * 0.6 + fogCol * 0.08, cover);
    }

    // Vignette, then tone mapping (a filmic curve), gamma and a dither.
    vec2 v = (screen - vec2(0.9, 0.5)) / vec2(0.9, 0.5);
    col *= 1.0 - 0.14 * dot(v, v);
    col *= 1.6;
    col = clamp((col * (2.51 * col + 0.03)) / (col * (2.43 * col + 0.59) + 0.14), 0.0, 1.0);
    col = pow(col, vec3(1.0 / 2.2));
    col += (hash2(screen * 1000.0 + fract(t) * 13.0) - 0.5) / 255.0;
    fragColor = vec4(col, 1.0);
}
