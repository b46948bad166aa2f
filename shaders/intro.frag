// Opening: darkness, a brass pendulum swinging on the tick, the cuckoo clock
// in the glow of a warm low lamp, and the title "Orvalith" fading in below.
//
// One shading path serves the wall (the background quad, band -1) and the
// meshes (pendulum and clock, their band from floor(vTex.x)): the software
// renderer runs both sides of every branch for every pixel, so the wall and
// the parts share their noise, their light and their title sample instead
// of each having code of their own, and every pixel pays for every line
// here. What only some pixels need (the dust, the title's extra taps, the
// dial's numerals and hands) sits in loops whose length drops to zero
// elsewhere, so that those pixels pay for one idle turn at most. Sines,
// powers and arc tangents are cheap polynomial stand-ins.
//
// The wall: striped wallpaper above walnut panelling, lit by the lamp, with
// the moving shadows of the case, the weights and the pendulum; dust drifts
// in the lamp light, and the title from titleTex (letters from R, the halo
// from its blurred B channel, turned from blue to gold) fades in. The parts
// are lit in the clock frame by that lamp (warm, low, in front), faint
// moonlight, a cool rim from behind and a dim ambient; their materials come
// from intro.vert. The dial is painted here (chapter ring, Roman numerals,
// the maker's name) and, since this scene has no hand meshes, so are the
// hands with their shadows.
#version 330 compatibility

uniform sampler2D titleTex;

in vec3 pos;
in vec3 nrm;
in vec4 pat;
flat in int band;
flat in vec3 eye;
flat in vec4 matDark;   // albedo at pattern 0 (rgb), gloss
flat in vec3 matLight;  // albedo at pattern 1
flat in vec3 matSpec;   // specular colour
flat in vec3 lampNow;  // lamp strength, gain, title fade
uniform float iTime;   // the scene time, read directly: an input would cost every pixel
flat in vec2 swingDir;
flat in float pulse;
flat in vec3 swoop;  // the closing swoop: flash, sink into the dark, push of the picture

out vec4 fragColor;

const float PI = 3.14159265;
const vec3 kLampPos = vec3(-2.4, -2.9, 2.6);  // warm lamp, low, front left (clock frame)
const vec3 kLampCol = vec3(1.0, 0.56, 0.24);
const vec3 kMoonDir = vec3(0.5521, 0.6310, 0.4733);  // normalised (0.56, 0.64, 0.48)
const vec3 kMoonCol = vec3(0.035, 0.05, 0.1);
const float kRailY = -5.9;  // top of the dado rail, below the pendulum's bob
const float kWallZ = -1.36;  // as in intro.vert
const float kTanY = 0.36502849;  // the projection: tan(0.35), aspect 1.8
const float kTanX = 0.65705128;

// A sine-like wave of period 2 pi made of parabolas.
float wave(float x) {
    float t = fract(x * 0.15915494) * 2.0 - 1.0;
    return 4.0 * t * (1.0 - abs(t));
}
// Smooth pseudo-noise from nested waves, 0..1.
float wobble(vec3 p) {
    return 0.5 + 0.25 * (wave(p.x + 1.7 * wave(p.y * 1.3 + p.z)) + wave(p.y * 1.1 + 1.9 * wave(p.z * 0.7 + p.x * 1.3)));
}
float hash12(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}
// Distance to the segment from a to b; invL2 is 1 / |b - a|^2.
float seg(vec2 p, vec2 a, vec2 b, float invL2) {
    vec2 pa = p - a, ba = b - a;
    return length(pa - ba * clamp(dot(pa, ba) * invL2, 0.0, 1.0));
}
// 1 at c = 1, falling off like pow(c, k) for a large k.
float lobe(float c, float k) {
    float x = 1.0 + max(1.0 - c, 0.0) * k * 0.125;
    x *= x;
    x *= x;
    return 1.0 / (x * x);
}

// ---- the title picture -----------------------------------------------------------
// n taps of the nearest texel spread over the pixel's footprint, d apart (n
// is 0, 1 or 4): where the picture is minified the four average out into a
// filtered picture; where it is not, its texels are smaller than a pixel
// and its letters already have soft edges. R is the letters, B their glow.
vec3 titleSample(vec2 uv, vec2 d, int n) {
    vec3 sum = vec3(0.0);
    for (int k = 0; k < n; ++k)
        sum += texture(titleTex, uv + vec2((k & 1) == 0 ? d.x : -d.x, k < 2 ? d.y : -d.y)).rgb;
    return sum / float(max(n, 1));
}

// ---- the dial ----------------------------------------------------------------------
// Outline of a Breguet hand of length len pointing up: tapering shaft,
// open moon ring, pointed tip, tail and hub.
// invLen is 1 / len: every pixel runs this, and a product is cheaper than
// a quotient.
float handShape(vec2 p, float len, float invLen) {
    float moonY = len * 0.72;
    float shaft = max(abs(p.x) - mix(0.018, 0.009, clamp(p.y * invLen, 0.0, 1.0)), abs(p.y - 0.5 * moonY + 0.06) - 0.5 * moonY - 0.06);
    float moon = abs(length(p - vec2(0.0, moonY)) - 0.055) - 0.014;
    float tip = max(abs(p.x) - (len - p.y) * (0.02 / 0.28 * invLen), abs(p.y - 0.5 * (len + moonY)) - 0.5 * (len - moonY));
    float hub = min(length(p) - 0.045, length(p - vec2(0.0, -0.1)) - 0.035);
    return min(min(shaft, moon), min(tip, hub));
}

// How much ink covers dial point p (nothing to do off the dial): the
// chapter rings, the numeral of p's hour sector, the hands at ten past ten;
// and how much of the lamp the hands' shadows take.
float dialInk(vec2 p, bool onDial, float aa, out float handShadow) {
    float r = length(p);
    float d = min(min(abs(r - 0.765) - 0.004, abs(r - 0.948) - 0.006), abs(r - 0.54) - 0.003);
    // Radial numerals, their feet towards the centre: the hour sector of p
    // (the angle from XII, clockwise, by a polynomial arc tangent) and p
    // turned into that numeral's upright frame (the turn is small, so short
    // series stand in for its sine and cosine).
    vec2 ap = abs(p);
    float m = min(ap.x, ap.y) / max(max(ap.x, ap.y), 1e-6), m2 = m * m;
    float ang = ((-0.0464965 * m2 + 0.1593142) * m2 - 0.3276228) * m2 * m + m;
    ang = ap.x > ap.y ? 0.5 * PI - ang : ang;
    ang = p.y < 0.0 ? PI - ang : ang;
    float s = (p.x < 0.0 ? -ang : ang) * (6.0 / PI);
    float k = floor(s + 0.5);
    float a = (s - k) * (PI / 6.0), a2 = a * a;
    vec2 q = (r * vec2(a - a * a2 / 6.0, 1.0 - a2 * (0.5 - a2 / 24.0)) - vec2(0.0, 0.585)) / 0.14;
    // The numeral, in units of its height with the origin at its bottom
    // centre: its letters (1 = I, 2 = V, 3 = X) packed in base 4, first
    // letter lowest, and its width, one entry per hour from XII. Each letter
    // is a thick and a thin stroke; serif bars run along the top and the
    // bottom of the whole numeral.
    const float numerals[12] = float[12](23.67, 1.13, 5.31, 21.49, 85.67, 2.31, 6.49, 22.67, 86.85, 13.49, 3.31, 7.49);
    float entry = onDial ? numerals[int(k + 12.0) % 12] : 0.0;
    float width = fract(entry) * 2.0;
    // The hands, and their shadows: the dial point carried along the ray to
    // the lamp up to the hand's height, where the hand's outline is tested.
    // Cosine and sine of each hand's turn: the hour hand at 10:09, the
    // minute hand at 9 minutes.
    const vec2 hourTurn = vec2(0.566406, -0.824126);
    const vec2 minuteTurn = vec2(0.587785, 0.809017);
    const float lift = 0.04 / 2.6;  // hand height over lamp height
    // One loop for the letters (at most four) and the hands with their
    // shadows (four outlines): a dial pixel takes four turns, any other one
    // turn whose results are left unused. Two loops would cost every pixel
    // off the dial an idle turn each.
    float x = -0.5 * width, dn = 1e3;
    float hands = 1e3, shade = 1e3;
    int c = int(entry), i = 0;
    do {
        int l = c & 3;
        float w = l == 1 ? 0.26 : 0.62, sl = l == 1 ? 0.0 : 0.3, e = l == 3 ? sl : 0.0;
        vec2 o = q - vec2(x + 0.5 * w, 0.0);
        // Both strokes are 1 high and sl + e across.
        float il = l == 1 ? 1.0 : l == 2 ? 1.0 / 1.09 : 1.0 / 1.36;
        float dl = min(seg(o, vec2(-sl, 1.0), vec2(e, 0.0), il) - 0.085, seg(o, vec2(sl, 1.0), vec2(-e, 0.0), il) - 0.04);
        dn = l == 0 ? dn : min(dn, dl);
        x += w + 0.1;
        c >>= 2;
        bool minute = (i & 1) == 1, shadow = i >= 2;
        vec2 cs = minute ? minuteTurn : hourTurn;
        vec2 h = shadow ? p + (kLampPos.xy - p) * lift : p;
        float hd = handShape(vec2(cs.x * h.x - cs.y * h.y, cs.y * h.x + cs.x * h.y), minute ? 0.85 : 0.55, minute ? 1.0 / 0.85 : 1.0 / 0.55);
        hands = shadow ? hands : min(hands, hd);
        shade = shadow ? min(shade, hd) : shade;
    } while (++i < (onDial ? 4 : 1));
    dn = min(dn, min(abs(q.y), abs(q.y - 1.0)) - 0.028 + max(abs(q.x) - 0.5 * width - 0.08, 0.0));
    d = min(d, dn * 0.14);
    float ink = 1.0 - smoothstep(-aa, aa, d);
    handShadow = 1.0 - 0.45 * (1.0 - smoothstep(-0.01, 0.03, shade));
    return max(ink, 1.0 - smoothstep(-aa, aa, hands));
}

// ---- the wall --------------------------------------------------------------------
// Silhouette of the case seen from the front (layout.h: walls at x = +-1.25
// from y = -1.55 to the eaves at 1.25, the roof overhanging to the ridge).
float houseSdf(vec2 p) {
    vec2 b = abs(p - vec2(0.0, -0.15)) - vec2(1.25, 1.4);
    float box = length(max(b, 0.0)) + min(max(b.x, b.y), 0.0);
    return min(box, max(dot(vec2(abs(p.x), p.y - 2.5), vec2(0.6585, 0.7526)), 1.05 - p.y));
}
// 0 inside, 1 outside, over a penumbra of half-width b.
float penumbra(float d, float b) {
    float s = clamp(d / (2.0 * b) + 0.5, 0.0, 1.0);
    return s * s * (3.0 - 2.0 * s);
}

// Light reaching wall point p past the clock: each part is a flat cut-out
// at its depth, met by the ray from p to the lamp, with a penumbra that
// widens with the distance to the wall: the case, the weights on their
// chains at x = +-0.55, and the pendulum as swung about its pivot (0, -1.4).
float wallShadow(vec2 p) {
    // Depths (layout.h): case front -0.06, weights -0.25, pendulum -0.5.
    const vec3 k = (vec3(-0.06, -0.25, -0.5) - kWallZ) / (kLampPos.z - kWallZ);
    vec2 d = kLampPos.xy - p;
    vec2 w = p + d * k.y;
    w.x = abs(w.x) - 0.55;
    float weights = min(length(vec2(w.x, w.y - clamp(w.y, -2.64, -1.5))) - 0.015,
                        length(vec2(w.x, w.y - clamp(w.y, -3.3, -2.78))) - 0.1);
    vec2 q = p + d * k.z - vec2(0.0, -1.4);
    float along = dot(q, swingDir);
    float pendulum = min(length(q - swingDir * clamp(along, 0.0, 2.3)) - 0.02, length(q - swingDir * 2.5) - 0.38);
    // Penumbrae: 0.6 (casting depth - wall) / (lamp - casting depth) + 0.01.
    return penumbra(houseSdf(p + d * k.x), 0.3032) * penumbra(weights, 0.2437) * penumbra(pendulum, 0.1765);
}

// Striped midnight-blue wallpaper with a fine gold lattice above a walnut
// dado rail and panelling; w is the noise read for this point and fp the
// point's change across the pixel. Lines fade out when they get finer than
// a pixel.
vec3 wallAlbedo(vec2 p, float w, vec2 fp) {
    float aa = max(fp.x + fp.y, 1e-4);
    const vec3 gold = vec3(0.0522, 0.0330, 0.0066);  // srgb(0.36, 0.29, 0.14) / 2
    float rail = smoothstep(kRailY - 0.2 - aa, kRailY - 0.2 + aa, p.y);
    float joint = clamp(0.02 / aa, 0.0, 1.0) * (1.0 - clamp((abs(fract(p.x + 0.5) - 0.5) - 0.01) / aa, 0.0, 1.0));
    vec3 panel = vec3(0.0290, 0.0086, 0.0025) * (0.8 + 0.3 * w) * (1.0 - 0.7 * joint);  // srgb(0.2, 0.115, 0.065)
    panel = mix(panel, vec3(0.0707, 0.0232, 0.0063) * (0.85 + 0.3 * step(kRailY - 0.075, p.y)), rail);
    float sx = p.x / 0.9;
    float stripe = step(0.5, fract(sx));
    float pin = clamp(0.012 / aa, 0.0, 1.0) * (1.0 - clamp((abs(fract(sx * 2.0 + 0.5) - 0.5) * 0.45 - 0.006) / aa, 0.0, 1.0));
    vec2 f = abs(fract(vec2(p.x + p.y, p.x - p.y) * 2.2) - 0.5);
    float fw = 2.2 * aa;
    float lattice = clamp(max((max(f.x, f.y) - 0.488) / fw + 0.5, 1.0 - (dot(f, f) - 0.0016) / (0.08 * fw)), 0.0, 1.0);
    lattice *= 1.0 - smoothstep(0.15, 0.5, fw);
    // srgb(0.13, 0.135, 0.21) and srgb(0.10, 0.11, 0.19)
    vec3 paper = mix(vec3(0.0112, 0.0122, 0.0324), vec3(0.0063, 0.0078, 0.0260), stripe) * (0.85 + 0.15 * w);
    paper = mix(mix(paper, gold, lattice * 0.3 * stripe), gold, pin * 0.7);
    return p.y < kRailY ? panel : paper;
}

// ---- light ---------------------------------------------------------------------
// Lamp (shadowed by `lit`), moonlight, the room mirrored in polished metal,
// a cool rim from behind and the ambient (the wall's own on the wall).
vec3 shade(vec3 albedo, vec3 specCol, float gloss, vec3 p, vec3 n, vec3 v, float lit, bool wall) {
    float gain = lampNow.y;
    vec3 toLamp = kLampPos - p;
    float d2 = dot(toLamp, toLamp);
    vec3 l = toLamp * inversesqrt(d2);
    vec3 lamp = kLampCol * (9.0 * lampNow.x / (1.0 + 0.6 * d2));
    float nv = max(dot(n, v), 0.0);
    float e = 1.0 - nv, e2 = e * e;
    float fres = e2 * e2 * e;
    vec3 specular = (specCol + (1.0 - specCol) * fres * 0.5) * lobe(dot(n, normalize(l + v)), gloss) * ((gloss + 8.0) / 25.0);
    vec3 c = lamp * lit * max(dot(n, l), 0.0) * (albedo + specular);
    // Moonlight from a window up to the right: a soft cool fill.
    c += kMoonCol * gain * max(dot(n, kMoonDir), 0.0) * albedo;
    // What polished metal mirrors: the lamp's glow and the dark room.
    vec3 r = reflect(-v, n);
    float rl = max(dot(r, l), 0.0);
    rl *= rl * rl;
    vec3 env = kLampCol * (0.5 * rl * rl + 0.03 * max(-r.y, 0.0)) + vec3(0.01, 0.014, 0.03) * max(r.y, 0.0);
    c += (specCol + (1.0 - specCol) * fres * 0.3) * env * gain * min(gloss / 60.0, 1.0);
    // Cool rim from behind, and the ambient: warm floor bounce, blue above.
    float rim = e2 * e * max(dot(n, vec3(0.55, 0.6, -0.58)) + 0.35, 0.0);
    c += vec3(0.12, 0.17, 0.34) * rim * (albedo * 1.5 + specCol) * gain;
    vec3 ambient = mix(vec3(0.02, 0.012, 0.007), vec3(0.008, 0.012, 0.03), n.y * 0.5 + 0.5) * (0.5 + gain);
    return c + (wall ? vec3(0.01, 0.012, 0.025) : ambient) * (albedo + specCol * 0.5);
}

void main() {
    bool wall = band < 0, onDial = band == 0;
    vec3 p = pos;
    float time = iTime;
    vec2 fp = fwidth(p.xy);
    // Where the pixel is on the screen (-1..1), from its point: the camera
    // only moves, so the view is the clock frame shifted.
    vec3 rel = p - eye;
    vec2 ndc = rel.xy / (-rel.z * vec2(kTanX, kTanY));
    vec2 uv = vec2(0.9 + 0.9 * ndc.x, 0.5 - 0.5 * ndc.y);  // the quad's coordinate

    // Material: one noise read for every surface, the albedo mixed from the
    // band's constants; the wall, the roof and the dial add their own.
    vec3 P = wall ? (p.y < kRailY ? vec3(p.x * 13.0, p.y * 0.9, 3.0) : vec3(p.xy * 7.0, 0.0)) : pat.xyz;
    float w = wobble(P);
    float ring = fract(pat.w + 6.5 * w);
    float grain = smoothstep(0.0, 0.6, ring) * smoothstep(1.0, 0.7, ring) * (0.5 + 0.5 * w);
    // The band's weights: walnut (and carvings) lighter along the grain,
    // iron mottled by the noise; brushed brass's streaks move its highlight's
    // strength and width; the roof is cut into shingles (below).
    float brass = float(band == 1);
    vec3 albedo = mix(matDark.rgb, matLight, band == 6 ? w : 0.45 + 0.55 * grain);
    vec3 specCol = matSpec * (1.0 + 0.25 * brass * (w - 1.0));
    float gloss = matDark.a + 50.0 * brass * w;
    // Roof shingles in staggered rows.
    vec2 cell = vec2(p.y * 9.0, p.z * 5.0);
    cell.y += 0.5 * floor(cell.x);
    vec2 fc = fract(cell);
    float edge = clamp(fc.x * 8.3, 0.0, 1.0) * clamp((abs(fc.y - 0.5) * 2.0 - 0.02) * 20.0, 0.0, 1.0);
    albedo *= mix(1.0, (0.7 + 0.3 * fract(dot(floor(cell), vec2(0.7548, 0.5698)) * 7.13)) * mix(0.45, 1.0, edge), float(band == 4));
    albedo = wall ? wallAlbedo(p.xy, w, fp) : albedo;

    // The title picture: on the wall, in the lower third of the screen, a
    // left-to-right sweep of light brings it in; on the dial it is the
    // maker's name under XII, replaced by its blurred copy when it is seen
    // too small for its letters. Full filtering only on the wall where the
    // picture is minified.
    vec2 tuv = wall ? vec2((uv.x - 0.9) / 1.1 + 0.5, (uv.y - 0.8) / 0.275 + 0.5)
                    : vec2(p.x / 0.7 + 0.5, 0.5 - (p.y - 0.3) / 0.175);
    vec2 fuv = fwidth(tuv);
    float texels = fuv.x * float(textureSize(titleTex, 0).x);
    bool inTitle = (wall || onDial) && all(lessThan(abs(tuv - 0.5), 0.5 - fuv));
    vec3 t = titleSample(tuv, fuv * (texels > 1.5 ? 0.25 : 0.0), inTitle ? (texels > 1.5 && wall ? 4 : 1) : 0);
    float shown = wall ? smoothstep(0.0, 0.35, (time - 2.5) * 0.3 - tuv.x * 0.6) * lampNow.z : 0.0;

    // The dial: enamel yellowed towards the rim, the ink, the hands' shadows.
    float handShadow;
    float ink = dialInk(p.xy, onDial, 1.5 * length(fp), handShadow);
    ink = max(ink, 0.9 * mix(t.r, 0.45 * t.b, smoothstep(4.0, 12.0, texels)) * float(inTitle));
    const vec3 cream = vec3(0.8909, 0.8127, 0.6324);  // srgb(0.949, 0.910, 0.812)
    vec3 enamel = mix(cream * mix(1.0, 0.86, smoothstep(0.3, 1.0, length(p.xy))) * (0.95 + 0.05 * w) * handShadow,
                      vec3(0.0014, 0.0011, 0.0014), ink);  // srgb(0.05, 0.045, 0.05)
    albedo = onDial ? enamel : albedo;

    // Light. Normals that face away (thin parts seen edge-on) are bent back
    // towards the viewer so that they never go black. On the wall, the
    // clock's shadows and the contact darkening where the case nearly
    // touches it.
    vec3 n = normalize(nrm);
    vec3 v = normalize(-rel);
    float nv = dot(n, v);
    n = nv < 0.0 ? normalize(n - v * nv * 1.01) : n;
    float lit = wall ? mix(0.12, 1.0, wallShadow(p.xy)) : 1.0;
    float ao = wall ? mix(0.35, 1.0, smoothstep(-0.05, 0.5, houseSdf(p.xy))) : 1.0;
    vec3 c = shade(albedo, wall ? vec3(0.0) : specCol, gloss, p, n, v, lit, wall) * ao;

    // Over the wall: dust in the lamp light, one mote in some of the cells,
    // drifting and twinkling; then the title, whose letters hide what is
    // behind them while the halo, breathing with the ticks, adds light.
    float sd = length((uv - vec2(-0.25, 1.25)) * vec2(0.8, 1.0));
    float spill = 0.5 / (1.0 + sd * (1.6 + sd * (1.28 + sd * 0.68)));
    vec2 dq = (uv + vec2(0.012, -0.02) * time) * 9.0;
    float h = hash12(floor(dq));
    vec2 mote = fract(dq) - 0.5 - 0.35 * vec2(wave(time * 0.4 + h * 20.0), wave(time * 0.33 + h * 31.0 + 1.57));
    float dust = max(1.0 - dot(mote, mote) * 1008.0, 0.0);  // radius 0.0035 screen heights, 0.0315 cells
    c += vec3(1.0, 0.7, 0.4) * (dust * dust * step(0.6, h) * float(wall) * (0.5 + 0.5 * wave(time * 1.3 + h * 40.0)) * spill);
    vec3 halo = vec3(0.55, 0.3, 0.08) * t.b * t.b * 0.5 * pulse;
    c = mix(c, vec3(1.1, 0.946, 0.682), t.r * shown) + halo * (1.0 - t.r) * shown;

    // Filmic curve (fitted ACES), gamma by a polynomial in the square root.
    c *= 1.1;
    c = sqrt(clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0));
    c *= 1.2555 + c * (-0.4958 + c * 0.2444);
    // The room: fade in from black over the first two seconds and a
    // vignette like a lamp-lit room. Light film grain that moves with time,
    // strongest in the shadows but none on pure black (the fade starts from
    // black), which also dithers the quantising.
    vec2 vq = ndc * vec2(0.9, 0.5);
    c *= mix(0.35, 1.0, smoothstep(1.25, 0.35, length(vq))) * smoothstep(0.0, 2.0, time);
    // The closing swoop (see intro.post.frag for its motion): a flash in the
    // lamp's colour as the camera lands and the drum hits (15.5 s); after it
    // the picture sinks from the edges of the screen inwards, round the
    // point the camera flies at, into the darkness the weights open in (the
    // post pass pushes the picture in by swoop.z).
    vec2 fq = (ndc - vec2(0.0, 0.27394)) * vec2(0.9, 0.5);
    c = (c * (1.0 + 0.7 * swoop.x) + vec3(0.28, 0.16, 0.05) * swoop.x)
      * mix(1.0, 0.2 + 0.3 * clamp(1.0 - dot(fq, fq) * (2.78 * swoop.z * swoop.z), 0.0, 1.0), swoop.y);
    float lum = dot(c, vec3(0.333));
    float noise = fract(52.9829 * fract(dot(gl_FragCoord.xy, vec2(0.06711, 0.00584)) + floor(time * 24.0) * 0.1731)) - 0.5;
    c += noise * (0.035 * (0.3 + 0.7 * (1.0 - lum)) * smoothstep(0.0, 0.03, lum) + 1.0 / 255.0);
    fragColor = vec4(max(c, 0.0), 1.0);
}
