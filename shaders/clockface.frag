// The clock seen whole in a lamp-lit room at night: cream enamel dial with
// Roman numerals and the maker's name, blued hands stepping round it, the
// brass pendulum swinging on the tick, the walnut case with its carvings,
// and the wall behind with the clock's moving shadow.
//
// Every surface, the wall included (band 7, laid by clockface.vert), is lit
// in the clock frame by a warm low lamp in front and to the left, moonlight
// from the upper right, a cool rim from behind and a faint ambient; its
// material comes from its band: enamel, brass, wood, carving, roof, ink,
// iron. The dial is painted here (chapter rings, the numerals laid out by
// the vertex shader, the name from titleTex, the hands' shadows); the wall
// gets striped wallpaper above walnut panelling, with the shadows of the
// case, the weights and the swinging pendulum.
//
// The software renderer runs every line for every pixel, both sides of an
// if included, so there is one path for all surfaces: one noise, materials
// picked by band, one lighting model, and everything that depends on time
// alone or is linear on a face worked out by the vertex shader.
#version 330 compatibility

uniform sampler2D titleTex;

in vec3 mPos;
in vec3 mNor;
in vec4 aux;
flat in int band;
flat in vec3 numRot;
flat in vec4 numX;
flat in vec3 eye;
flat in vec2 lamp;

out vec4 fragColor;

const vec3 kLampPos = vec3(-2.4, -2.9, 2.6);  // warm lamp, low, front left (clock frame)
const vec3 kLampCol = vec3(1.0, 0.56, 0.24);
const vec3 kMoonDir = vec3(0.56, 0.64, 0.48) / 0.9757;
const vec3 kMoonCol = vec3(0.07, 0.1, 0.2);
const float kRailY = -5.2;  // top of the dado rail, below the pendulum's bob

vec3 srgb(vec3 c) { return pow(c, vec3(2.2)); }
// smoothstep on a ramp already scaled to 0..1: the built-in one divides.
float ss(float t) {
    t = clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
// A sine-like wave of period 2 pi made of two parabolas: the noise below
// only needs something smooth and wavy, not the sine itself.
float wave(float x) {
    float u = x * 0.15915494;
    u -= floor(u + 0.5);
    return u * (8.0 - 16.0 * abs(u));
}
float hash13(vec3 p) {
    p = fract(p * 0.1031);
    p += dot(p, p.zyx + 31.32);
    return fract((p.x + p.y) * p.z);
}
// Smooth pseudo-noise from nested waves, 0..1.
float wobble(vec3 p) {
    return 0.5 + 0.25 * (wave(p.x + 1.7 * wave(p.y * 1.3 + p.z)) + wave(p.y * 1.1 + 1.9 * wave(p.z * 0.7 + p.x * 1.3)));
}
float seg(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0));
}
// Distance to a vertical capsule x = 0, lo <= y <= hi.
float capsule(vec2 p, float lo, float hi) { return length(vec2(p.x, p.y - clamp(p.y, lo, hi))); }

// ---- the dial ----------------------------------------------------------------
// The numeral of this sector in its own frame, in letter heights, origin at
// the bottom centre: the nearest letter (each a thick and a thin stroke),
// then serif bars along the top and the bottom of the whole numeral.
float numeral(vec2 q) {
    vec4 kinds = floor(numX * 0.1 + 0.5);
    vec4 xs = numX - 10.0 * kinds;
    vec3 mids = 0.5 * (xs.xyz + xs.yzw);
    float i1 = step(mids.x, q.x), i2 = step(mids.y, q.x), i3 = step(mids.z, q.x);
    float cx = mix(mix(mix(xs.x, xs.y, i1), xs.z, i2), xs.w, i3);
    float kind = mix(mix(mix(kinds.x, kinds.y, i1), kinds.z, i2), kinds.w, i3);
    vec2 o = q - vec2(cx, 0.0);
    float s = kind > 1.5 ? 0.3 : 0.0;  // V and X lean
    float e = kind > 2.5 ? s : 0.0;    // X crosses
    float d = min(seg(o, vec2(-s, 1.0), vec2(e, 0.0)) - 0.085, seg(o, vec2(s, 1.0), vec2(-e, 0.0)) - 0.04);
    return min(d, min(abs(q.y), abs(q.y - 1.0)) - 0.028 + max(abs(q.x) - numRot.z, 0.0));
}
// Outline of a Breguet hand's shadow, length len pointing up: shaft from
// the tail, open moon ring, hub (soft, so the tip's taper is left out).
float handShape(vec2 p, float len) {
    float moonY = len * 0.72;
    float shaft = max(abs(p.x) - 0.013, abs(p.y - 0.5 * len + 0.05) - 0.5 * len - 0.05);
    float moon = abs(length(p - vec2(0.0, moonY)) - 0.055) - 0.014;
    return min(min(shaft, moon), length(p) - 0.045);
}

// Enamel colour at dial point p: cream, yellowed towards the rim, with the
// chapter rings, the numerals, the maker's name and the hands' shadows.
vec3 dial(vec2 p, float aa, float w) {
    float r = length(p);
    vec3 cream = srgb(vec3(0.949, 0.910, 0.812)) * (1.0 - 0.14 * ss((r - 0.3) * 1.4286)) * (0.95 + 0.05 * w);
    float d = min(min(abs(r - 0.765) - 0.004, abs(r - 0.948) - 0.006), abs(r - 0.54) - 0.003);
    // Radial numerals, their feet towards the centre.
    const float h = 0.14;
    vec2 q = mat2(numRot.x, numRot.y, -numRot.y, numRot.x) * p;
    d = min(d, numeral((q - vec2(0.0, 0.585)) * (1.0 / h)) * h);
    float ink = clamp(0.5 - d / (2.0 * aa), 0.0, 1.0);
    // The maker's name under XII, from the title picture (R the letters,
    // B their glow); when the letters are too small to read, their glow
    // stands in for them. One tap: outside the picture it reads the
    // border colour, which inName leaves out.
    vec2 tuv = vec2(p.x * (1.0 / 0.7) + 0.5, 0.5 - (p.y - 0.3) * (1.0 / 0.175));
    vec3 t = texture(titleTex, tuv).rgb;
    float inName = step(abs(tuv.x - 0.5), 0.5) * step(abs(tuv.y - 0.5), 0.5);
    ink = max(ink, 0.9 * inName * mix(t.r, 0.45 * t.b, ss(aa * 83.0 - 0.5)));
    // The hands' shadows, from where each shadow ray meets the hand's plane.
    float shadow = min(handShape(aux.xy, 0.55), handShape(aux.zw, 0.85));
    cream *= 0.5 + 0.5 * ss((shadow + 0.012) * 31.25);
    return mix(cream, srgb(vec3(0.05, 0.045, 0.05)), ink);
}

// ---- the wall ------------------------------------------------------------------
// Silhouette of the case seen from the front (layout.h: walls at x = +-1.25
// from y = -1.55 to the eaves at 1.25, the roof overhanging to the ridge).
float houseSdf(vec2 p) {
    vec2 b = abs(p - vec2(0.0, -0.15)) - vec2(1.25, 1.4);
    float box = length(max(b, 0.0)) + min(max(b.x, b.y), 0.0);
    return min(box, max(dot(vec2(abs(p.x), p.y - 2.5), vec2(0.6585, 0.7526)), 1.05 - p.y));
}

// Striped midnight-blue wallpaper with a fine gold lattice above a walnut
// dado rail and panelling. Lines fade out when they get finer than a pixel.
vec3 wallAlbedo(vec2 p, float aa, float ia, float w) {
    vec3 gold = srgb(vec3(0.36, 0.29, 0.14)) * 0.5;
    bool under = p.y < kRailY;
    // Upright lines: gold pins at the stripes' edges above, dark joints
    // between the panels below.
    float sx = p.x * (1.0 / 0.9);
    float period = under ? 1.0 : 0.45;
    float halfWidth = under ? 0.01 : 0.006;
    float line = min(2.0 * halfWidth * ia, 1.0) * clamp(1.0 - max(abs(fract(p.x * (under ? 1.0 : 2.2222) + 0.5) - 0.5) * period - halfWidth, 0.0) * ia, 0.0, 1.0);
    float stripe = step(0.5, fract(sx));
    vec2 f = abs(fract(vec2(p.x + p.y, p.x - p.y) * 2.2) - 0.5);
    float fw = 2.2 * aa, ifw = 0.4545 * ia;
    float lattice = max(clamp(0.5 - (0.488 - max(f.x, f.y)) * ifw, 0.0, 1.0), clamp(1.0 - (length(f) - 0.04) * ifw, 0.0, 1.0));
    lattice *= (1.0 - ss((fw - 0.15) * 2.857)) * 0.3 * stripe;
    vec3 base = under ? srgb(vec3(0.2, 0.115, 0.065)) * (0.8 + 0.3 * w)
                      : mix(srgb(vec3(0.13, 0.135, 0.21)), srgb(vec3(0.10, 0.11, 0.19)), stripe) * (0.85 + 0.15 * w);
    vec3 c = mix(base, gold, under ? 0.0 : lattice);
    c = mix(c, under ? vec3(0.0) : gold, 0.7 * line);
    // The dado rail along the top of the panelling.
    float rail = under ? clamp((p.y - kRailY + 0.2) * ia * 0.5 + 0.5, 0.0, 1.0) : 0.0;
    return mix(c, srgb(vec3(0.3, 0.18, 0.1)) * (0.85 + 0.3 * ss((p.y - kRailY + 0.1) * 20.0)), rail);
}

void main() {
    float gain = lamp.y;
    bool isWall = band == 7;
    vec3 n = isWall ? vec3(0.0, 0.0, 1.0) : normalize(mNor);
    vec3 v = normalize(eye - mPos);
    // Normals that face away (thin parts seen edge-on) are bent back
    // towards the viewer so that they never go black.
    float nv0 = dot(n, v);
    n = nv0 < 0.0 ? normalize(n - v * (nv0 * 1.01)) : n;
    // Where painted detail is looked up: the rest position of a mesh, the
    // point itself on the dial and the wall.
    vec3 p = band == 0 || isWall ? mPos : aux.xyz;
    vec2 fp = fwidth(p.xy);
    float aa = max(fp.x + fp.y, 1e-4), ia = 1.0 / aa;

    // ---- materials: albedo, specular colour, gloss, by band
    // One noise for every band, each at its own scale: brushed streaks
    // along brass, grain along the walnut, mottled enamel, iron and paper.
    vec3 scale = band == 1 ? vec3(7.0, 90.0, 7.0) : band == 6 ? vec3(40.0) : band == 0 ? vec3(23.0, 23.0, 0.0)
               : isWall ? vec3(7.0, 7.0, 0.0) : vec3(5.0, 0.7, 5.0);
    float w = wobble(p * scale + (band == 0 ? 1.0 : 0.0));
    // Walnut: rings bent by the noise; the carvings lighter, the roof in
    // staggered shingle rows.
    float ring = fract((p.x + 0.5 * w) * 13.0 + p.z * 5.0);
    float grain = ss(ring * 1.6667) * ss((1.0 - ring) * 3.3333) * (0.5 + 0.5 * w);
    vec3 wood = band == 3 ? mix(srgb(vec3(0.36, 0.24, 0.14)), srgb(vec3(0.50, 0.35, 0.21)), 0.45 + 0.55 * grain)
                          : mix(srgb(vec3(0.17, 0.095, 0.055)), srgb(vec3(0.29, 0.175, 0.10)), 0.45 + 0.55 * grain);
    float row = p.y * 9.0, col = p.z * 5.0 + 0.5 * floor(row);
    float edge = ss(fract(row) * 8.333) * ss((abs(fract(col) - 0.5) * 2.0 - 0.02) * 20.0);
    float shingle = fract(dot(floor(vec2(row, col)), vec2(0.3183, 0.1731)) * 7.31);
    shingle = fract(shingle * (shingle + 19.19) * 3.7);
    vec3 roof = srgb(vec3(0.20, 0.11, 0.06)) * (0.7 + 0.3 * shingle) * mix(0.45, 1.0, edge);
    vec3 albedo = band == 0 ? dial(p.xy, aa * 1.1, w) : band == 1 ? srgb(vec3(0.788, 0.635, 0.153)) * 0.25
                : band == 4 ? roof : band == 5 ? srgb(vec3(0.04, 0.04, 0.05))
                : band == 6 ? srgb(vec3(0.10, 0.09, 0.085)) * (0.8 + 0.4 * w) : isWall ? wallAlbedo(p.xy, aa, ia, w) : wood;
    vec3 specCol = band == 1 ? srgb(vec3(0.91, 0.78, 0.42)) * (0.75 + 0.25 * w) : band == 0 ? vec3(0.05)
                 : band == 5 ? vec3(0.16, 0.19, 0.3) : band == 6 ? vec3(0.12, 0.12, 0.13) : isWall ? vec3(0.0) : vec3(0.035);
    float gloss = band == 1 ? 70.0 + 50.0 * w : band == 0 ? 60.0 : band == 5 ? 90.0 : band == 6 ? 30.0 : isWall ? 1.0 : 18.0;

    // ---- the wall's shadows: each part of the clock a flat cut-out at its
    // depth, met by the ray to the lamp (see clockface.vert), with a
    // penumbra that widens with the distance to the wall; and contact
    // darkening where the case nearly touches it
    vec2 wq = vec2(abs(aux.z) - 0.55, aux.w);
    float lit = ss(houseSdf(aux.xy) * 1.65 + 0.5);
    lit *= ss(min(capsule(wq, -2.64, -1.5) - 0.015, capsule(wq, -3.3, -2.78) - 0.1) * 2.05 + 0.5);
    lit *= ss(min(capsule(mNor.xy, -2.3, 0.0) - 0.02, length(mNor.xy + vec2(0.0, 2.5)) - 0.38) * 2.83 + 0.5);
    float ao = mix(0.35, 1.0, ss((houseSdf(p.xy) + 0.05) * 1.818));

    // ---- light
    vec3 toLamp = kLampPos - mPos;
    float d2 = dot(toLamp, toLamp);
    vec3 l = toLamp * inversesqrt(d2);
    float nv = max(dot(n, v), 0.0);
    float f1 = 1.0 - nv, f2 = f1 * f1;
    float fres = f2 * f2 * f1;
    // The light's strengths come first, as plain numbers, and meet the
    // colours once. Lamp: falls off with distance, dimmed on the wall where
    // the clock shadows it.
    float lampI = lamp.x / (1.0 + 0.6 * d2) * (isWall ? mix(0.12, 1.0, lit) : 1.0) * max(dot(n, l), 0.0);
    // Blinn-Phong, x^g approximated as (1 - (1 - x) g / 8)^8.
    float nh = max(1.0 - (1.0 - dot(n, normalize(l + v))) * gloss * 0.125, 0.0);
    nh *= nh;
    nh *= nh;
    float specular = nh * nh * (gloss + 8.0) * 0.04;
    // Moonlight from a window up to the right: a soft cool fill.
    float moonI = gain * max(dot(n, kMoonDir), 0.0);
    // What polished metal mirrors: the lamp's glow and the dark room.
    vec3 r = reflect(-v, n);
    float rl = max(dot(r, l), 0.0), rl2 = rl * rl;
    float envK = gain * min(gloss * (1.0 / 60.0), 1.0);
    float envLamp = (0.5 * rl2 * rl2 * rl2 + 0.03 * max(-r.y, 0.0)) * envK, envRoom = max(r.y, 0.0) * envK;
    // Cool rim from behind, and the ambient: warm floor bounce, blue above;
    // the wall has its own faint fill.
    float rimI = f2 * f1 * max(dot(n, vec3(0.55, 0.6, -0.58)) + 0.35, 0.0) * gain;
    vec3 amb = isWall ? vec3(0.01, 0.012, 0.025) : mix(vec3(0.02, 0.012, 0.007), vec3(0.008, 0.012, 0.03), n.y * 0.5 + 0.5) * (0.5 + gain);
    vec3 sheen = specCol + (1.0 - specCol) * (fres * 0.5);  // lamp highlight, Fresnel-brightened
    vec3 mirror = specCol + (sheen - specCol) * 0.6;         // reflections, less brightened
    vec3 c = albedo * (kLampCol * lampI + kMoonCol * moonI + vec3(0.18, 0.255, 0.51) * rimI + amb) +
             sheen * kLampCol * (lampI * specular) + mirror * (kLampCol * envLamp + vec3(0.01, 0.014, 0.03) * envRoom) +
             specCol * (vec3(0.12, 0.17, 0.34) * rimI + 0.5 * amb);
    c *= isWall ? ao : 1.0;

    // Filmic curve (fitted ACES), gamma (a close fit of the 1/2.2 power from
    // two square roots), and a little dither against banding.
    c *= 1.1;
    c = clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
    vec3 r2 = sqrt(c);
    c = 0.98026 * r2 + 0.08312 * sqrt(r2) - 0.06501 * c;
    c += (hash13(vec3(gl_FragCoord.xy, gain * 100.0)) - 0.5) / 255.0;
    fragColor = vec4(c, 1.0);
}
