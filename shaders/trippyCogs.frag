// trippyCogs: time goes strange. We fall through an endless stack of gear
// lattices, each one seen through a kaleidoscope. Every lattice is a plane
// tiled with wheels that truly mesh (neighbours turn the opposite way, their
// teeth interleaved); the plane is folded into mirrored wedges, warped like
// heat haze, and lit as bevelled metal whose colour cycles through the
// dream's hues. Deeper layers lag behind the front one like the echoes in
// the music. The picture follows the score: the swirl pad's filter opens the
// warp and the glow, each snare kicks the fall forward with a flash, the
// chords (D minor 9 and G over D) turn the palette every four seconds, and
// the riser and roll at the end rush the fall towards the next scene.
// The first seconds stay brass, so the cut from the gear train is gentle.
#version 130

uniform float iTime;
in vec2 uv;
out vec4 fragColor;

const float PI = 3.14159265;
const float TAU = 6.28318531;
const float START = 60.1;     // music time at which this scene starts
const float SECTION = 120.0;  // beat of the music at which its section starts
const int LAYERS = 3;
// Zero, but unknown to the compiler: loops that start from it stay loops
// instead of being unrolled, which keeps the program small and its link
// (done while the music plays on between scenes) fast.
int gZero;

float hash12(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

// ---- the music, in beats of this section ---------------------------------

// How far the swirl pad's filter is open, 0..1 (its ramp in the score,
// on a log scale of the cut-off).
float swirlOpen(float b) {
    float c;
    if (b < 12.0) c = mix(300.0, 2600.0, b / 12.0);
    else if (b < 20.0) c = mix(2600.0, 500.0, (b - 12.0) / 8.0);
    else if (b < 32.0) c = mix(500.0, 3400.0, (b - 20.0) / 12.0);
    else c = mix(3400.0, 900.0, clamp((b - 32.0) / 8.0, 0.0, 1.0));
    return log2(c / 300.0) / log2(3400.0 / 300.0);
}

// The half-time snare: beat 2 of every bar from beat 10 to beat 34.
float snarePulse(float b) {
    if (b < 10.0 || b >= 36.0) return 0.0;
    return exp(-mod(b - 10.0, 4.0) * 2.5);
}

// Distance fallen, in layers: a steady drift, a surge on every snare and a
// rush with the riser. Continuous and never backwards.
float fallen(float t, float b) {
    float k = clamp(b - 10.0, 0.0, 28.0);
    float done = floor(k / 4.0);
    float surge = done + (b < 38.0 ? smoothstep(0.0, 0.8, k - done * 4.0) : 0.0);
    float rush = smoothstep(32.0, 40.5, b);
    return 0.30 * t + 0.35 * surge + 2.2 * rush * rush;
}

// ---- the gears --------------------------------------------------------------

// Flat profile of one wheel: n teeth by polar repetition, straight flanks at
// the 20 degree pressure angle, a root fillet, spokes cut as rounded windows.
float gear2D(vec2 p, float n, float m, float ang, float spokes) {
    float rp = 0.5 * n * m;
    float r = length(p);
    float a = atan(p.y, p.x) - ang;
    float sec = TAU / n;
    float la = a - floor(a / sec + 0.5) * sec;     // |la| <= pi/12
    float l2 = la * la;
    vec2 q = r * vec2(1.0 - l2 * (0.5 - l2 / 24.0), la * (1.0 - l2 / 6.0));
    float halfW = 0.74 * m - (q.x - rp) * 0.364;
    float tooth = max((abs(q.y) - halfW) * 0.94, q.x - (rp + m));
    float root = r - (rp - 1.25 * m);
    float k = 0.25 * m;
    float h = clamp(0.5 + 0.5 * (tooth - root) / k, 0.0, 1.0);
    float d = mix(tooth, root, h) - k * h * (1.0 - h);
    float rim = rp - 1.25 * m - 0.12 * rp;
    float hub = 0.26 * rp;
    if (r > hub - 0.05 && r < rim + 0.05) {
        float sa = TAU / spokes;
        float ls = a - floor(a / sa + 0.5) * sa;  // angle from the nearest spoke
        float s2 = ls * ls;
        float sy = r * abs(ls * (1.0 - s2 / 6.0 * (1.0 - s2 / 20.0)));
        float rr = 0.06 * rp;
        float sw = 0.07 * rp;
        vec3 e = vec3(hub + rr - r, r - (rim - rr), sw + rr - sy);
        float win = length(max(e, 0.0)) + min(max(e.x, max(e.y, e.z)), 0.0) - rr;
        d = max(d, -win);
    }
    // the arbor hole
    return max(d, 0.09 - r);
}

// A plane tiled with wheels of pitch radius 0.5 on the unit grid: every
// wheel meshes with its four neighbours. With an even tooth count the
// neighbours' angle is -ang + pi/n whichever side they are on. A point is
// covered by its own cell's wheel or by the teeth of the neighbour across
// the nearer cell edges, so three wheels are enough. Empty places are left
// at random; the wheels that remain still mesh with their neighbours.
float lattice(vec2 p, float n, float ang, float spokes, float seed, out vec2 gc, out float ga) {
    vec2 c0 = floor(p + 0.5);
    vec2 o = vec2(p.x >= c0.x ? 1.0 : -1.0, p.y >= c0.y ? 1.0 : -1.0);
    float best = 1.0;
    gc = c0;
    ga = 0.0;
    for (int k = gZero; k < 3; k++) {
        vec2 c = c0 + (k == 1 ? vec2(o.x, 0.0) : (k == 2 ? vec2(0.0, o.y) : vec2(0.0)));
        // Some places stay empty, so the void and the layers below show.
        if (hash12(c + seed * 17.13) < 0.38) continue;
        float a = mod(c.x + c.y, 2.0) < 0.5 ? ang : PI / n - ang;
        float d = gear2D(p - c, n, 1.0 / n, a, spokes);
        if (d < best) { best = d; gc = c; ga = a; }
    }
    return best;
}

// ---- light and colour -------------------------------------------------------

// The dream's hues, cycling: amber, magenta, violet, teal (linear colour).
vec3 palette(float x) {
    float k = fract(x) * 4.0;
    float f = smoothstep(0.0, 1.0, fract(k));
    vec3 c0, c1;
    if (k < 1.0)      { c0 = vec3(1.00, 0.42, 0.05); c1 = vec3(0.85, 0.06, 0.45); }
    else if (k < 2.0) { c0 = vec3(0.85, 0.06, 0.45); c1 = vec3(0.35, 0.10, 1.00); }
    else if (k < 3.0) { c0 = vec3(0.35, 0.10, 1.00); c1 = vec3(0.05, 0.60, 0.75); }
    else              { c0 = vec3(0.05, 0.60, 0.75); c1 = vec3(1.00, 0.42, 0.05); }
    return mix(c0, c1, f);
}

void main() {
    float t = iTime;
    gZero = int(min(t, 0.0));
    float b = (START + t) * 2.0 - SECTION;   // beats into the section
    float open = swirlOpen(b);
    float snare = snarePulse(b);
    float roll = b >= 36.0 ? exp(-fract(b * 4.0) * 3.0) * smoothstep(36.0, 40.0, b) : 0.0;
    float boom = exp(-t * 2.5);               // the hit that the scene starts on
    float fall = fallen(t, b);
    // Chords change every eight beats; the palette turns with them.
    float chord = b / 8.0;
    float hueBase = 0.19 * (floor(chord) + smoothstep(0.0, 0.15, fract(chord))) + 0.02 * t;
    float brass = 1.0 - smoothstep(0.3, 4.5, t);          // brass at first, as the train was
    brass = max(brass, 0.6 * smoothstep(17.0, 20.0, t));  // and gold again at the end

    vec2 sp = vec2(uv.x - 0.9, 0.5 - uv.y);
    float pxs = abs(dFdy(uv.y));                  // one pixel in screen units
    // The kaleidoscope's centre wanders a little; the whole view breathes.
    sp -= 0.05 * vec2(sin(t * 0.31), cos(t * 0.23));
    float r = length(sp);
    float th = atan(sp.y, sp.x);

    vec3 bg = mix(vec3(0.004, 0.007, 0.030), vec3(0.05, 0.02, 0.07), exp(-r * 2.5));
    bg += palette(hueBase + 0.5) * 0.05 * open * exp(-r * 4.0);
    vec3 col = bg;

    float layerFrac = fract(fall);
    for (int li = LAYERS - 1 + gZero; li >= 0; li--) {
        float fl = float(li);
        float z = fl + 1.0 - layerFrac;           // 0 here .. LAYERS far away
        float seed = floor(fall) + fl;            // stays with the layer as it comes closer
        float fade = smoothstep(0.2, 0.75, z) * (1.0 - smoothstep(float(LAYERS) - 0.85, float(LAYERS), z));
        if (fade <= 0.0) continue;
        float hs = hash12(vec2(seed, 7.31));
        float kfold = 5.0 + floor(hs * 4.0);      // 5 to 8 mirrored wedges
        float n = 12.0 + 4.0 * floor(fract(hs * 13.7) * 3.0);   // 12, 16 or 20 teeth
        float spokes = 4.0 + floor(fract(hs * 29.3) * 3.0);
        float dir = mod(seed, 2.0) < 0.5 ? 1.0 : -1.0;

        // Kaleidoscope: fold the angle into one mirrored wedge.
        float w = TAU / kfold;
        float a = th + seed * 1.3 + dir * t * 0.1;
        a = abs(a - w * floor(a / w) - 0.5 * w);
        vec2 kp = r * vec2(cos(a), sin(a));
        // Heat-haze warp, opening with the swirl's filter.
        float warp = 0.006 + 0.02 * open + 0.012 * snare;
        kp += warp * sin(kp.yx * 9.0 + vec2(t * 1.3, t * 0.9) + seed);
        float depth = 1.0 + z;                    // perspective: far layers look smaller
        float cells = 1.4 * depth;                // lattice cells per screen height
        vec2 q = kp * cells + vec2(hs * 7.0, fract(hs * 5.3) * 7.0);
        float px = pxs * cells;                   // one pixel in lattice units

        // Deeper layers tick later, like echoes: 0.75 s (1.5 beats) per layer.
        float lb = (START + t) * 2.0 - 1.5 * fl;
        float tickb = floor(lb) + smoothstep(0.0, 0.45, fract(lb));
        float ang = dir * tickb * TAU / n;

        vec2 gc;
        float ga;
        float d = lattice(q, n, ang, spokes, seed, gc, ga);
        float hue = hueBase + seed * 0.137;
        vec3 tint = mix(palette(hue), vec3(1.0, 0.72, 0.30), brass);
        vec3 fogc = bg;
        float fogk = smoothstep(0.3, float(LAYERS) - 0.3, z) * 0.85;
        // The layer shades what lies beneath it near its edges.
        col *= 1.0 - 0.7 * fade * (1.0 - smoothstep(0.0, 0.25, d));
        if (d < px) {
            // Bevel normal from the distance gradient of the winning wheel.
            float e = max(px, 0.003);
            float dx = gear2D(q + vec2(e, 0.0) - gc, n, 1.0 / n, ga, spokes) - d;
            float dy = gear2D(q + vec2(0.0, e) - gc, n, 1.0 / n, ga, spokes) - d;
            vec2 g = vec2(dx, dy) / e;
            float bev = 1.0 - smoothstep(0.0, 0.05, -d);
            vec2 lq = q - gc;
            vec3 nrm = normalize(vec3(-g * 1.2 * bev + lq * 0.18 * (1.0 - bev), 1.0));
            // Two lights circle the plane: one in the layer's hue, one in
            // its complement; a finely turned face catches them in rings.
            float la = t * 0.6 + seed;
            vec3 l1 = normalize(vec3(cos(la), sin(la), 0.8));
            vec3 l2 = normalize(vec3(-sin(la * 0.7), cos(la * 0.7), 0.5));
            vec3 rv = reflect(vec3(0.0, 0.0, -1.0), nrm);
            // Faces turned on a lathe: fine concentric grooves light up in a
            // streak through the centre, along the light's direction.
            float streak = pow(abs(dot(normalize(lq + 1e-4), normalize(l1.xy))), 24.0) * (1.0 - bev);
            vec3 lit = tint * (0.05 + 0.2 * max(dot(nrm, l1), 0.0) + 0.6 * streak);
            lit += tint * pow(max(dot(rv, l1), 0.0), 18.0) * 1.6;
            lit += mix(palette(hue + 0.5), vec3(0.4, 0.5, 0.7), brass) * pow(max(dot(rv, l2), 0.0), 10.0) * 0.9;
            lit *= 1.0 + 0.8 * snare + 0.5 * boom;
            lit = mix(lit, fogc, fogk);
            float cover = (1.0 - smoothstep(-px, px, d)) * fade;
            col = mix(col, lit, cover);
        }
        // A thin glowing outline that flares with the music.
        float glowW = px * 1.2 + 0.008;
        float glow = exp(-max(d, 0.0) / glowW) * fade * (1.0 - fogk) * (0.05 + 0.35 * open + 0.9 * snare + 0.7 * roll + 0.4 * boom);
        col += palette(hue + 0.5) * glow * (1.0 - brass * 0.7) * 0.2;
    }

    // Vignette, then filmic tone map, gamma and dither.
    vec2 vq = uv / vec2(1.8, 1.0) - 0.5;
    col *= 1.0 - 0.6 * dot(vq, vq);
    col = max(col, 0.0);
    col = (col * (2.51 * col + 0.03)) / (col * (2.43 * col + 0.59) + 0.14);
    col = pow(clamp(col, 0.0, 1.0), vec3(1.0 / 2.2));
    col += (hash12(gl_FragCoord.xy + fract(t) * 91.7) - 0.5) / 255.0;
    fragColor = vec4(col, 1.0);
}
