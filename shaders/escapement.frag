// Escapement: an anchor and a 30-tooth escape wheel drawn as a blueprint
// that comes alive. Everything is 2D signed distances evaluated per pixel:
// the wheel (teeth by polar repetition, rim, spokes, hub), the anchor (an
// arch over the wheel, pallets whose locking faces are arcs about the pivot,
// so a locked tooth rests on them while the anchor swings on) and the crutch
// down to the pendulum, hidden behind the wheel. The wheel jumps one tooth
// on every beat and lands on the pallet that has just swung in; a small ring
// marks each landing.
// The lines draw themselves in, then hatching, dimensions and the title
// block follow, and a magnified detail of the left pallet opens beside the
// drawing. During the closing snare roll a front spreads from the wheel's
// centre: behind it the parts are bevelled brass and the paper is midnight,
// handing over to the brass wheels of the next scene.
// noiseTex gives the paper's mottling and the brass grain.
// Colour is linear until the end of main(): tone curve, gamma, dither.
// Construction lines, arrows and lettering come from small tables walked by
// loops the compiler cannot unroll, which keeps the program quick to link.
#version 130

uniform sampler2D noiseTex;
uniform float iTime;

in vec2 screen;
out vec4 fragColor;

const float START = 25.6;   // music time of the scene's first frame
const float DURATION = 12.0;
const float PI = 3.14159265;
const float DEG = PI / 180.0;

// Geometry, wheel centre at the origin, tooth tips on the unit circle. The
// pallets sit at +-42 degrees from the top; the pivot lies where the tip
// circle's tangents there meet (1/cos 42), at the tangent length from them.
// 30 teeth, one tooth a 0.5 s tick, and the anchor's 1 s swing, as the
// movement's escape wheel and anchor in tools/meshgen/layout.h (the swing is
// drawn wider than the mesh's 0.07 rad so that it reads).
const float PITCH = 2.0 * PI / 30.0;
const vec2 PIVOT = vec2(0.0, 1.345633);
const float RHO = 0.900404;     // tan 42 degrees
const float PALLET_W = 0.12;    // radial depth of a pallet
const float SWING = 8.0 * DEG;  // anchor amplitude
const float CLEAR = 2.5 * DEG;  // a pallet blocks once the anchor is past this
const float PALLET_SPAN = 12.0 * DEG;
const float UNDERCUT = 4.0 * DEG;
const float CRUTCH = 2.45;

// Zero that the compiler cannot see through (loops bounded by it stay
// loops), and the moving parts' angles; set at the start of main().
int zero;
float wheelAngle;
float anchorAngle;

// ---------------------------------------------------------------- helpers

float hash12(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

// Smooth wrapped read of noiseTex (nearest filtered, clamped border): four
// texel centres blended by hand; texelFetch on wrapped indices never leaves
// the image.
vec3 noiseAt(vec2 uv) {
    vec2 size = vec2(textureSize(noiseTex, 0));
    vec2 p = uv * size - 0.5;
    vec2 i = floor(p);
    vec2 f = p - i;
    f = f * f * (3.0 - 2.0 * f);
    ivec2 a = ivec2(mod(i, size));
    ivec2 b = ivec2(mod(i + 1.0, size));
    return mix(mix(texelFetch(noiseTex, a, 0).rgb, texelFetch(noiseTex, ivec2(b.x, a.y), 0).rgb, f.x),
               mix(texelFetch(noiseTex, ivec2(a.x, b.y), 0).rgb, texelFetch(noiseTex, b, 0).rgb, f.x), f.y);
}

mat2 rot(float a) {
    float c = cos(a), s = sin(a);
    return mat2(c, s, -s, c);
}

vec2 polarDir(float a) { return vec2(cos(a), sin(a)); }

float sdSegment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h);
}

float sdTriangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
    vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
    vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
    vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
    vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
    vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
    float s = sign(e0.x * e2.y - e0.y * e2.x);
    vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                     vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                 vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -sqrt(d.x) * sign(d.y);
}

// Signed distance to the line a->b: negative on its left (counter-clockwise)
// side. For a line from the origin at angle b, points at slightly larger
// angles are negative.
float halfPlane(vec2 p, vec2 a, vec2 b) {
    vec2 d = normalize(b - a);
    return (p - a).x * d.y - (p - a).y * d.x;
}

float smin(float a, float b, float k) {
    float h = clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
    return mix(b, a, h) - k * h * (1.0 - h);
}

// ---------------------------------------------------------------- motion

// The wheel is locked except in a short window before each beat, in which it
// is released, accelerates and lands a whole tooth further on the beat (the
// tick), bouncing back a little. The anchor swings sinusoidally, crossing
// its centre in the middle of that window, so one pallet lets go at +-CLEAR
// and the other is in place at -+CLEAR exactly when the tooth lands.
// Returns the wheel's travel in teeth and the anchor's swing (-1..1).
vec2 motion(float beat) {
    float window = 2.0 * asin(CLEAR / SWING) / PI;   // in beats
    float n = floor(beat + window);                 // the tick being reached
    float x = clamp((beat - (n - window)) / window, 0.0, 1.0);
    float after = max(beat - n, 0.0);
    float rebound = -0.035 * exp(-after * 18.0) * abs(sin(after * 40.0));
    return vec2(n - 1.0 + x * x + rebound, sin(PI * (beat + 0.5 * window)));
}

// ---------------------------------------------------------------- parts

// Escape wheel: 30 pointed teeth leaning forward (it turns clockwise), a rim,
// five spokes and a hub with the arbor hole.
float sdWheel(vec2 p) {
    vec2 q = rot(-wheelAngle) * p;
    float r = length(q);
    float a = atan(q.y, q.x);
    // The two teeth whose middles (5 degrees behind the tip) bracket p; a
    // tip sits at 96 degrees.
    float k = floor((a - 101.0 * DEG) / PITCH);
    float teeth = 1e9;
    for (int j = zero; j < 2; ++j) {
        vec2 t = rot(-(k + float(j)) * PITCH - 96.0 * DEG) * q;
        teeth = min(teeth, sdTriangle(t, vec2(1.0, 0.0), 0.8 * polarDir(10.0 * DEG), 0.8 * polarDir(4.0 * DEG)));
    }
    float rim = abs(r - 0.745) - 0.06;
    float sa = mod(a + PI / 5.0, 2.0 * PI / 5.0) - PI / 5.0;
    float spoke = abs(r * sin(sa)) - 0.035 - 0.02 * smoothstep(0.5, 0.2, r);
    spoke = max(spoke, r - 0.72);
    float d = min(min(teeth, rim), min(r - 0.17, spoke));
    return max(d, 0.05 - r);   // arbor hole
}

// Pallets in the anchor's own frame: annular sectors about the pivot, the
// locking face an arc of radius RHO (the left pallet is inside it, the right
// one outside, as the teeth move towards the pivot on the left and away on
// the right). Their ends are cut back from the locking corner, so the tooth
// that leaves a pallet's place as it swings in never meets it.
float sdPallets(vec2 p) {
    vec2 q = p - PIVOT;
    // Left: locks while its end reaches past 222 degrees.
    float e = 222.0 * DEG - CLEAR;
    float left = abs(length(q) - (RHO - PALLET_W * 0.5)) - PALLET_W * 0.5;
    left = max(left, halfPlane(q, RHO * polarDir(e), (RHO - PALLET_W) * polarDir(e - UNDERCUT)));
    left = max(left, max(halfPlane(q, vec2(0.0), polarDir(e - PALLET_SPAN)),
                         -halfPlane(q, vec2(0.0), polarDir(e + 5.0 * DEG))));
    // Right: locks while its end reaches below 318 degrees.
    float f = 318.0 * DEG + CLEAR;
    float right = abs(length(q) - (RHO + PALLET_W * 0.5)) - PALLET_W * 0.5;
    right = max(right, halfPlane(q, RHO * polarDir(f), (RHO + PALLET_W) * polarDir(f + UNDERCUT)));
    right = max(right, max(halfPlane(q, vec2(0.0), polarDir(f - 5.0 * DEG)),
                           -halfPlane(q, vec2(0.0), polarDir(f + PALLET_SPAN))));
    return min(left, right);
}

// The anchor: a hub on the pivot, an arch over the wheel (concentric with
// it, clear of the teeth at any swing) and the two pallets at its ends.
float sdAnchor(vec2 p) {
    vec2 q = rot(-anchorAngle) * (p - PIVOT) + PIVOT;
    float arch = max(abs(length(q) - 1.2) - 0.055, abs(atan(q.y, q.x) - 0.5 * PI) - 41.0 * DEG);
    float hub = min(length(q - PIVOT) - 0.15, sdSegment(q, PIVOT, vec2(0.0, 1.2)) - 0.07);
    // Pallet holders: short bars from the arch ends into the pallets.
    vec2 hl = PIVOT + (RHO - 0.07) * polarDir(211.0 * DEG), hr = PIVOT + (RHO + 0.07) * polarDir(330.0 * DEG);
    float holders = min(sdSegment(q, 1.2 * polarDir(131.0 * DEG), hl), sdSegment(q, 1.2 * polarDir(49.0 * DEG), hr)) - 0.045;
    float d = smin(smin(arch, hub, 0.05), holders, 0.03);
    d = smin(d, sdPallets(q), 0.012);
    return max(d, 0.045 - length(q - PIVOT));   // pivot hole
}

// The crutch hangs from the anchor arbor down behind the wheel to the
// pendulum rod, which it drives through the fork at its foot.
float sdCrutch(vec2 p) {
    vec2 q = rot(-anchorAngle) * (p - PIVOT);
    float rod = sdSegment(q, vec2(0.0, -0.15), vec2(0.0, -CRUTCH)) - 0.012;
    vec2 f = q - vec2(0.0, -CRUTCH);
    return min(rod, max(abs(length(f) - 0.065) - 0.016, f.y - 0.01));
}

// ---------------------------------------------------------------- drawing

// Coverage of a line of half-width w around the zero set of d (1-pixel ramp).
float ink(float d, float w, float px) {
    return clamp(0.5 - (abs(d) - w) / px, 0.0, 1.0);
}

// Dash pattern along a running parameter s: 1 on dashes; dash-dot if dot.
float dashes(float s, float len, bool dot) {
    float u = fract(s / len);
    return dot ? step(u, 0.62) + step(0.75, u) * step(u, 0.83) : step(u, 0.65);
}

// Construction arcs: centre, radius, middle angle, half opening; then dash
// length in radians (0 solid), the time the pen starts, and whether the arc
// belongs to the dimensions (left out of the detail view).
const int ARCS = 6;
const vec4 ARC_GEOM[6] = vec4[6](
    vec4(0.0, 0.0, 1.0, 0.0), vec4(0.0, 1.345633, 0.900404, -2.4086),
    vec4(0.0, 1.345633, 0.900404, -0.7330), vec4(0.0, 0.0, 1.22, 1.5708),
    vec4(0.0, 1.345633, 0.3, 1.5708), vec4(0.0, 0.0, 1.14, -2.3562));
const vec4 ARC_STYLE[6] = vec4[6](
    vec4(3.1416, 0.07, 0.0, 0.0), vec4(0.384, 0.09, 0.1, 0.0),   // tip circle, pallet circle
    vec4(0.384, 0.09, 0.1, 0.0), vec4(0.733, 0.0, 1.8, 1.0),      // pallet span dimension
    vec4(0.489, 0.0, 1.8, 1.0), vec4(0.349, 0.0, 1.8, 1.0));      // rocking and turning symbols
// Straight lines: ends a, b; dash kind (0 solid, 1 dash-dot), pen start,
// dimension flag. The tangents from the pivot to the locking points, the
// centre lines, the dimension's extension lines.
const int SEGS = 7;
const vec4 SEG_GEOM[7] = vec4[7](
    vec4(0.0, 1.3456, -0.8364, 0.5925), vec4(0.0, 1.3456, 0.8364, 0.5925),
    vec4(-1.25, 0.0, 1.25, 0.0), vec4(0.0, -1.25, 0.0, 1.7), vec4(-0.35, 1.3456, 0.35, 1.3456),
    vec4(0.6892, 0.7654, 0.8498, 0.9438), vec4(-0.6892, 0.7654, -0.8498, 0.9438));
const vec3 SEG_STYLE[7] = vec3[7](vec3(0.0, 0.2, 0.0), vec3(0.0, 0.2, 0.0), vec3(1.0, -0.3, 0.0),
                                  vec3(1.0, -0.3, 0.0), vec3(1.0, -0.3, 0.0), vec3(0.0, 1.8, 1.0), vec3(0.0, 1.8, 1.0));
// Arrowheads at the ends of the dimension arc and the motion symbols: tip
// and direction.
const int ARROWS = 5;
const vec4 ARROW[5] = vec4[5](vec4(0.8163, 0.9066, 0.7431, -0.6691), vec4(-0.8163, 0.9066, -0.7431, -0.6691),
                              vec4(-0.1408, 1.6105, -0.8829, -0.4695), vec4(0.1408, 1.6105, 0.8829, -0.4695),
                              vec4(-1.0332, -0.4818, -0.4226, 0.9063));

struct Layers {
    float outline;    // part outlines
    float thin;       // construction, centre and dimension lines, the crutch
    float hatch;      // section hatching
    float accent;     // the ring at each landing
    float dW;         // distances to the wheel and the anchor
    float dA;
    float wheelIn;    // coverage of the wheel, the anchor, the crutch
    float anchorIn;
    float crutchIn;
    float shadow;     // drop shadow of the parts on the paper (brass stage)
    float hidden;     // the crutch where the wheel hides it
};

// Everything drawn at drawing coordinate p with pixel size px (units:
// drawing units per screen height, for line widths); t is the scene time,
// beat the music beat. "detail" draws the magnified view, which leaves out
// the dimensions.
Layers drawScene(vec2 p, float px, float units, float t, float beat, bool detail) {
    Layers L;
    // Line widths follow the picture size, never thinner than a pixel.
    float lw = max(0.0019 * units, 0.7 * px);
    float tw = max(lw * 0.5, 0.45 * px);

    // The parts, and once they are metal, their shadow on the paper from a
    // second pass at an offset (a loop, so each part is compiled once).
    float dC = 1e9, dS = 1e9;
    L.dW = 1e9;
    L.dA = 1e9;
    for (int i = zero; i < 2; ++i) {
        vec2 q = p + float(i) * vec2(-0.035, 0.045) * units / 2.6;   // the same on screen in the detail
        float w = sdWheel(q), a = sdAnchor(q), c = sdCrutch(q);
        if (i == 0) {
            L.dW = w;
            L.dA = a;
            dC = c;
            if (t < 9.7) break;
        } else {
            dS = min(min(w, a), c);
        }
    }
    L.wheelIn = clamp(0.5 - L.dW / px, 0.0, 1.0);
    L.anchorIn = clamp(0.5 - L.dA / px, 0.0, 1.0);
    L.crutchIn = clamp(0.5 - dC / px, 0.0, 1.0);
    L.shadow = clamp(0.5 - dS / (px + 0.02 * units / 2.6), 0.0, 1.0);

    // Pen reveal: the wheel by angle round its centre, the anchor round its
    // pivot, the crutch downwards.
    vec2 pp = p - PIVOT;
    float aW = atan(p.y, p.x);
    float angW = fract(aW / (2.0 * PI) + 0.25);
    float angA = fract(atan(pp.y, pp.x) / (2.0 * PI) + 0.75);
    L.outline = max(ink(L.dW, lw, px) * step(angW, smoothstep(0.25, 1.5, t)),
                    ink(L.dA, lw, px) * step(angA, smoothstep(0.7, 1.9, t)));
    // The crutch is behind the wheel: a hidden (dashed) line where the wheel
    // covers it.
    float behind = step(length(p), 1.02);
    L.thin = ink(dC, tw, px) * step((PIVOT.y - p.y) / (CRUTCH + 0.1), smoothstep(1.2, 2.2, t))
           * mix(1.0, dashes(p.y, 0.07, false), behind) * (1.0 - step(L.dA, 0.0));
    L.hidden = behind * L.crutchIn;

    // Section hatching on the anchor.
    vec2 qa = rot(-anchorAngle) * pp;
    float hatchLine = clamp(0.5 - (abs(fract((qa.x + qa.y) / 0.045) - 0.5) * 0.045 - tw * 0.8) / px, 0.0, 1.0);
    L.hatch = hatchLine * L.anchorIn * smoothstep(2.0, 3.0, t);

    // Construction and dimension lines from the tables; the pen draws arcs
    // by angle and lines along their length.
    float dims = detail ? 0.0 : 1.0;
    for (int i = zero; i < ARCS; ++i) {
        vec4 g = ARC_GEOM[i], st = ARC_STYLE[i];
        vec2 d = p - g.xy;
        if (abs(length(d) - g.z) > tw + px) continue;
        float a = atan(d.y, d.x) - g.w;
        a -= 2.0 * PI * floor(a / (2.0 * PI) + 0.5);
        float on = step(abs(a), st.x) * (st.y > 0.0 ? dashes(a, st.y, false) : 1.0);
        float pen = step((a + st.x) / (2.0 * st.x), smoothstep(st.z, st.z + 0.8, t));
        L.thin = max(L.thin, ink(length(d) - g.z, tw, px) * on * pen * mix(1.0, dims, st.w));
    }
    for (int i = zero; i < SEGS; ++i) {
        vec4 g = SEG_GEOM[i];
        vec3 st = SEG_STYLE[i];
        vec2 ab = g.zw - g.xy;
        float h = clamp(dot(p - g.xy, ab) / dot(ab, ab), 0.0, 1.0);
        float on = st.x > 0.5 ? dashes(h * length(ab), 0.16, true) : 1.0;
        float pen = step(h, smoothstep(st.y, st.y + 0.8, t));
        L.thin = max(L.thin, ink(length(p - g.xy - ab * h), tw, px) * on * pen * mix(1.0, dims, st.z));
    }
    float arrows = 1e9;
    for (int i = zero; i < ARROWS; ++i) {
        vec4 g = ARROW[i];
        if (length(p - g.xy) > 0.08) continue;
        vec2 n = vec2(-g.w, g.z) * 0.018;
        arrows = min(arrows, sdTriangle(p, g.xy, g.xy - g.zw * 0.06 + n, g.xy - g.zw * 0.06 - n));
    }
    L.thin = max(L.thin, clamp(0.5 - arrows / px, 0.0, 1.0) * dims * smoothstep(1.8, 2.6, t));

    // A ring spreading from the locking point at every tick.
    float n = floor(beat + 0.02);
    float age = (beat - n) * 0.5;   // seconds since the tick
    vec2 lockPt = vec2(mod(n, 2.0) < 0.5 ? -0.66913 : 0.66913, 0.74314);   // +-42 degrees on the tip circle
    float ringR = 0.015 + age * (detail ? 0.35 : 0.6);
    L.accent = ink(length(p - lockPt) - ringR, tw * 1.3, px) * exp(-age * 9.0) * smoothstep(0.8, 1.4, t);
    return L;
}

// ---------------------------------------------------------------- lettering

// A 3x5 pixel font, one glyph per int, top row in the high bits:
// space A C D E G H I L M N O P R S T V 0 1 3 4 :
const int GLYPHS[22] = int[22](0, 11245, 14627, 27502, 31143, 14699, 23533, 29847, 18727, 24557,
                               27501, 31599, 27556, 27565, 14478, 29842, 23402, 31599, 11415, 25230,
                               23497, 1040);
// "ORVALITH", "ANCHOR ESCAPEMENT", "30 TEETH", "DETAIL A  4:1" as glyph numbers.
const int TEXT[46] = int[46](11, 13, 16, 1, 8, 7, 15, 6,
                             1, 10, 2, 6, 11, 13, 0, 4, 14, 2, 1, 12, 4, 9, 4, 10, 15,
                             19, 17, 0, 15, 4, 4, 15, 6,
                             3, 4, 15, 1, 7, 8, 0, 1, 0, 0, 20, 21, 18);
// Runs of text: top left corner (screen), glyph pixel size, then first
// glyph and length. The title block's lines, its scale, the detail's caption.
const int RUNS = 5;
const vec3 RUN_AT[5] = vec3[5](vec3(1.452, 0.063, 0.0085), vec3(1.412, 0.128, 0.0036), vec3(1.412, 0.172, 0.0036),
                               vec3(1.672, 0.172, 0.0036), vec3(0.215, 0.712, 0.0045));
const ivec2 RUN_TEXT[5] = ivec2[5](ivec2(0, 8), ivec2(8, 17), ivec2(25, 8), ivec2(43, 3), ivec2(33, 8));

// Lettering and the title block's frame at screen point p; four samples per
// pixel give smooth glyph edges. The caption waits for the detail view.
float lettering(vec2 p, float pxs, float showCaption) {
    vec2 lo = vec2(1.40, 0.05), hi = vec2(1.765, 0.21);
    vec2 d = abs(p - 0.5 * (lo + hi)) - 0.5 * (hi - lo);
    float inside = step(max(d.x, d.y), 0.0);
    float ink = clamp(0.5 - (abs(max(d.x, d.y)) - 0.9 * pxs) / pxs, 0.0, 1.0);
    ink = max(ink, clamp(0.5 - (abs(p.y - 0.115) - 0.5 * pxs) / pxs, 0.0, 1.0) * inside);
    ink = max(ink, clamp(0.5 - (abs(p.x - 1.655) - 0.5 * pxs) / pxs, 0.0, 1.0) * inside * step(0.115, p.y));
    float cover = 0.0;
    bool near = (p.x > 1.4 && p.y < 0.22) || (p.y > 0.7 && p.y < 0.74 && p.x < 0.5);
    for (int i = zero; i < (near ? RUNS * 4 : 0); ++i) {
        int r = i >> 2;
        vec3 at = RUN_AT[r];
        ivec2 run = RUN_TEXT[r];
        vec2 g = (p + 0.25 * pxs * vec2(float(i & 1) * 2.0 - 1.0, float((i >> 1) & 1) * 2.0 - 1.0) - at.xy) / at.z;
        int ci = int(floor(g.x * 0.25));
        float cx = g.x - float(ci) * 4.0;
        if (g.y < 0.0 || g.y >= 5.0 || ci < 0 || ci >= run.y || cx >= 3.0) continue;
        int bit = 14 - (int(g.y) * 3 + int(cx));
        cover += float((GLYPHS[TEXT[run.x + ci]] >> bit) & 1) * 0.25 * (r == 4 ? showCaption : 1.0);
    }
    return max(ink, cover);
}

// ---------------------------------------------------------------- timing plot

// A recorder's trace under the detail view, scrolling with time: the
// anchor's swing (a sine) and the wheel's travel (a staircase, one step a
// beat, wrapping every four teeth), with a mark at every beat and the pen at
// the right edge ("now" is the present motion). Returns the coverage of the cream and of the warm ink.
vec2 timingPlot(vec2 p, float pxs, float t, vec2 now) {
    vec2 lo = vec2(0.07, 0.775), hi = vec2(0.60, 0.955);
    vec2 d = abs(p - 0.5 * (lo + hi)) - 0.5 * (hi - lo);
    if (max(d.x, d.y) > 0.02) return vec2(0.0);
    float frame = clamp(0.5 - (abs(max(d.x, d.y)) - 0.6 * pxs) / pxs, 0.0, 1.0);
    float mid = 0.5 * (lo.y + hi.y), h = hi.y - lo.y;
    const float SPAN = 3.0;   // seconds shown
    float w = hi.x - lo.x;
    float tau = t - SPAN + SPAN * (p.x - lo.x) / w;
    float beat = (START + tau) * 2.0;
    float inside = step(max(d.x, d.y), 0.0);
    float axis = clamp(0.5 - (abs(p.y - mid) - 0.4 * pxs) / pxs, 0.0, 1.0) * dashes(p.x, 0.02, false);
    float ticks = clamp(0.5 - (abs(fract(beat + 0.5) - 0.5) * w / (2.0 * SPAN) - 0.5 * pxs) / pxs, 0.0, 1.0)
                * step(abs(p.y - hi.y), 0.012);
    // Both traces at three neighbouring times, for their value and slope.
    float e = pxs * SPAN / w;
    vec2 y0 = vec2(0.0), y1 = vec2(0.0), y2 = vec2(0.0);
    for (int i = zero; i < 3; ++i) {
        vec2 mo = motion((START + tau + float(i - 1) * e) * 2.0);
        vec2 y = vec2(mid - 0.38 * h * mo.y, hi.y - 0.1 * h - 0.8 * h * fract(mo.x * 0.25));
        if (i == 0) y0 = y; else if (i == 1) y1 = y; else y2 = y;
    }
    vec2 slope = (y2 - y0) / (2.0 * pxs);
    // Where the staircase wraps the slope is meaningless: draw nothing there.
    vec2 dist = abs(p.y - y1) / sqrt(1.0 + slope * slope);
    dist.y = abs(y2.y - y0.y) > 0.3 * h ? 1.0 : dist.y;
    vec2 trace = clamp(0.5 - (dist - 0.8 * pxs) / pxs, 0.0, 1.0) * step(0.0, tau) * inside;
    // The pen: a dot on each trace at the right edge.
    vec2 pen = vec2(length(p - vec2(hi.x, mid - 0.38 * h * now.y)), length(p - vec2(hi.x, hi.y - 0.1 * h - 0.8 * h * fract(now.x * 0.25))));
    trace = max(trace, clamp(0.5 - (pen - 2.2 * pxs) / pxs, 0.0, 1.0));
    return vec2(max(max(frame, axis * inside), max(ticks, trace.x)), trace.y);
}

// ---------------------------------------------------------------- main

vec3 filmic(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

vec3 toLinear(vec3 c) { return pow(c, vec3(2.2)); }

void main() {
    float t = iTime;
    zero = int(min(t, 0.0));
    float beat = (START + t) * 2.0;
    vec2 m = motion(beat);
    wheelAngle = -PITCH * m.x;
    anchorAngle = SWING * m.y;

    // A slow push in towards the pallets.
    float ease = smoothstep(0.0, DURATION, t);
    float scale = mix(2.8, 2.45, ease);   // drawing units per screen height
    vec2 centre = vec2(mix(0.0, -0.05, ease), mix(0.28, 0.45, ease));
    vec2 anchorScreen = vec2(1.06, 0.5);
    vec2 p = (screen - anchorScreen) * vec2(1.0, -1.0) * scale + centre;
    float px = abs(dFdx(p.x)) + abs(dFdy(p.x));
    float pxs = abs(dFdx(screen.x)) + abs(dFdy(screen.x));

    // The magnified detail of the left pallet, a disc on the left.
    vec2 insetC = vec2(0.33, 0.42);
    float insetR = 0.27 * smoothstep(3.0, 4.2, t);
    vec2 focus = vec2(-0.63, 0.80);
    float mag = 4.0;
    float dInset = length(screen - insetC) - insetR;
    bool inInset = dInset < 0.0;
    vec2 pd = inInset ? (screen - insetC) * vec2(1.0, -1.0) * scale / mag + focus : p;
    float pxd = inInset ? px / mag : px;
    Layers L = drawScene(pd, pxd, inInset ? scale / mag : scale, t, beat, inInset);

    // Paper: blueprint blue with mottling, a faint grid that breathes with
    // the kick (on every other beat, the tock), and a vignette.
    // One read of noiseTex serves the paper's mottling, or on the metal the
    // grain: turned rings on the wheel, straight grain on the anchor.
    float solid = max(L.wheelIn, L.anchorIn);
    bool onAnchor = L.anchorIn > 0.5;
    vec2 qw = rot(-wheelAngle) * pd;
    vec2 qa = rot(-anchorAngle) * (pd - PIVOT);
    vec2 grainUV = onAnchor ? vec2(qa.x * 0.08, qa.y * 1.9) + 0.3 : vec2(length(qw) * 1.7, atan(qw.y, qw.x) * 0.02 + 0.5);
    vec3 nz = noiseAt(t > 9.7 && solid > 0.0 ? grainUV : screen * 0.55 + vec2(0.1, 0.3));
    vec3 paper = mix(toLinear(vec3(0.05, 0.12, 0.27)), toLinear(vec3(0.10, 0.22, 0.43)),
                     0.55 + 0.35 * (nz.r - 0.5) + 0.15 * (nz.b - 0.5));
    vec2 gd = abs(fract(p * 4.0 - 0.5) - 0.5) * 0.25;
    vec2 gd2 = abs(fract(p - 0.5) - 0.5);
    float grid = 0.10 * clamp(0.5 - (min(gd.x, gd.y) - 0.35 * px) / px, 0.0, 1.0)
               + 0.16 * clamp(0.5 - (min(gd2.x, gd2.y) - 0.5 * px) / px, 0.0, 1.0);
    float kick = exp(-mod(beat - 51.0, 2.0) * 3.5) * smoothstep(0.0, 2.0, t);
    paper = mix(paper, toLinear(vec3(0.30, 0.48, 0.75)), grid * (0.7 + 0.6 * kick) * mix(0.5, 1.0, smoothstep(0.0, 0.8, t)));

    // A front spreads from the wheel's centre with the closing roll; behind
    // it the drawing is metal and the paper is night.
    vec2 screenO = -centre * vec2(1.0, -1.0) / scale + anchorScreen;
    float front = mix(-0.15, 1.75, smoothstep(9.8, 11.8, t));
    float fromO = length(screen - screenO);
    float brassT = smoothstep(front + 0.06, front - 0.06, fromO);
    float frontGlow = exp(-pow((fromO - front) / 0.018, 2.0)) * step(9.8, t) * (1.0 - smoothstep(11.5, 11.9, t));
    vec3 ground = mix(paper, toLinear(vec3(0.043, 0.078, 0.188)) * (0.75 + 0.5 * nz.r), brassT);

    vec3 cream = toLinear(vec3(0.95, 0.91, 0.81));
    // Light fill of the parts in the drawing, hatched anchor.
    vec3 col = mix(ground, mix(ground, cream, 0.07), solid * smoothstep(1.8, 2.6, t) * (1.0 - brassT));
    col = mix(col, cream, L.hatch * 0.55 * (1.0 - brassT));

    // Brass: the grain read above, bevelled edges lit from the upper left, a drop
    // shadow. The bevel's slope is the gradient of the part's distance.
    float dPart = onAnchor ? L.dA : L.dW;
    vec2 g = vec2(dFdx(dPart), dFdy(dPart));
    if (brassT > 0.0) {
        col *= 1.0 - 0.7 * L.shadow * brassT * (1.0 - solid);
        float tone = nz.g;
        vec3 albedo = mix(toLinear(vec3(0.62, 0.45, 0.10)), toLinear(vec3(0.85, 0.68, 0.32)), tone) * 0.65;
        g /= max(length(g), 1e-6);
        float bevel = 1.0 - smoothstep(0.0, 0.03, -dPart);
        vec3 n = normalize(vec3(g * bevel * 1.5, 1.0));
        vec3 l = normalize(vec3(-0.55, 0.65, 0.55));
        float diff = max(dot(n, l), 0.0);
        float specular = pow(max(dot(n, normalize(l + vec3(0.0, 0.0, 1.0))), 0.0), 30.0);
        // Turned faces shine in a band across the axis, fixed to the light
        // while the grain turns underneath.
        float sheen = pow(abs(cos(atan(pd.y, pd.x) - 2.3)), 8.0) * (onAnchor ? 0.3 : 1.0);
        vec3 brass = albedo * (0.10 + 0.55 * diff + 0.9 * sheen * (0.6 + 0.8 * tone)) + vec3(1.0, 0.8, 0.5) * specular * 0.9;
        col = mix(col, brass, solid * brassT);
        col = mix(col, albedo * 0.25, L.crutchIn * (1.0 - L.hidden) * (1.0 - solid) * brassT);
    }

    // Ink: cream lines on blue; behind the front they become faint chalk.
    vec3 warm = toLinear(vec3(1.0, 0.78, 0.38));
    col = mix(col, cream * (1.0 + 0.3 * kick), L.thin * 0.55 * (1.0 - 0.65 * brassT));
    col = mix(col, cream, L.outline * 0.95 * mix(1.0, 0.35, brassT));
    col = mix(col, warm * 1.4, L.accent);
    col += warm * frontGlow * (0.25 + 1.5 * max(L.outline, L.thin));

    // The detail disc: a shadowed rim, the circle it magnifies on the
    // drawing and a leader line between them.
    float overlay = 0.0;
    if (insetR > 0.0) {
        col *= 1.0 - 0.35 * smoothstep(0.03, 0.0, dInset) * step(0.0, dInset);
        vec2 focusScreen = (focus - centre) * vec2(1.0, -1.0) / scale + anchorScreen;
        float fr = insetR / mag;
        vec2 dir = normalize(focusScreen - insetC);
        overlay = max(clamp(0.5 - (abs(dInset) - 1.1 * pxs) / pxs, 0.0, 1.0),
                      clamp(0.5 - (abs(length(screen - focusScreen) - fr) - 0.8 * pxs) / pxs, 0.0, 1.0) * step(0.0, dInset));
        overlay = max(overlay, clamp(0.5 - (sdSegment(screen, insetC + dir * insetR, focusScreen - dir * fr) - 0.6 * pxs) / pxs, 0.0, 1.0));
    }
    overlay = max(overlay, lettering(screen, pxs, step(0.2, insetR)) * smoothstep(2.2, 3.2, t));
    vec2 trace = timingPlot(screen, pxs, t, m) * smoothstep(3.6, 4.6, t);
    overlay = max(overlay, trace.x);
    col = mix(col, cream, overlay * 0.9 * (1.0 - 0.6 * brassT));
    col = mix(col, warm * 1.2, trace.y * (1.0 - 0.5 * brassT));

    // Fade up from the dark of the weights.
    vec2 vq = vec2(screen.x / 1.8 - 0.5, screen.y - 0.5);
    col *= (1.0 - 0.45 * smoothstep(0.3, 0.85, length(vq * vec2(1.5, 1.0)))) * mix(0.45, 1.0, smoothstep(0.0, 0.5, t));
    col = filmic(col * 1.5);
    col = pow(col, vec3(1.0 / 2.2));
    col += (hash12(gl_FragCoord.xy + fract(t) * 71.0) - 0.5) / 255.0;
    fragColor = vec4(col, 1.0);
}
