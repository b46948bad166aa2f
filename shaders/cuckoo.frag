// Cuckoo: the top of the clock's little chalet, seen from the front and
// painted in 2D on the background quad. Carved eaves under a shingled roof,
// a honey-wood facade painted with folk flowers and a sunburst, the top of
// the dial below with the minute hand at twelve. The two carved doors swing
// open in perspective (each an exact inverse mapping of a hinged panel), and
// the cuckoo (cuckooTex, keyed out of its black) springs out on a perch with
// a little overshoot for each of the two calls, bowing on each falling note,
// while sound arcs and a burst of painted petals fly from its beak. Between
// the calls it ducks back in; at the end the doors shut and the lamp dims.
// Lighting is in linear colour, then tone-mapped, gamma-encoded and dithered
// here, since the image is stored in 8 bits.
#version 130

uniform sampler2D cuckooTex;
uniform float iTime;

in vec2 screen;
out vec4 fragColor;

int ZERO;

const float PI = 3.14159265;
// The calls: each two falling notes 0.36 s apart, at music time 143.5 s and
// 145.5 s, that is scene time 0.4 s and 2.4 s.
const float CALL1 = 0.4;
const float CALL2 = 2.4;
const float NOTE_GAP = 0.36;

const vec2 DOOR_C = vec2(0.0, 0.04); // centre of the door arch's circle
const float DOOR_A = 0.15;          // half width of the opening
const float DOOR_LOW = 0.2;         // depth of the opening below DOOR_C

float px; // size of one pixel in screen units

vec3 lin(vec3 srgb) { return pow(srgb, vec3(2.2)); }
// Hash without sine: a few multiplies, cheap on every pixel.
float hash2(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

// Smooth value noise for wood grain (the scene has no noise texture).
float vnoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = p - i;
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash2(i), hash2(i + vec2(1.0, 0.0)), f.x), mix(hash2(i + vec2(0.0, 1.0)), hash2(i + 1.0), f.x), f.y);
}

float cover(float d) { return clamp(0.5 - d / px, 0.0, 1.0); }

float sdSegment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0));
}

mat2 rot(float a) {
    float c = cos(a), s = sin(a);
    return mat2(c, s, -s, c);
}

// The door opening: a round arch over a rectangle, q relative to DOOR_C.
float sdArch(vec2 q) {
    if (q.y > 0.0) return length(q) - DOOR_A;
    return max(abs(q.x) - DOOR_A, -DOOR_LOW - q.y);
}

// Wood: planks along one axis with grain, a base colour and a seed.
vec3 wood(vec2 q, vec3 base, float seed) {
    float g = vnoise(vec2(q.x * 70.0, q.y * 5.0) + seed);
    float fine = sin(q.x * 260.0 + g * 9.0 + seed);
    return base * (0.82 + 0.22 * g + 0.05 * fine);
}

// A springy step: 0 before x = 0, then overshoots 1 and settles.
float spring(float x) {
    x = max(x, 0.0);
    return 1.0 - exp(-x * 9.0) * cos(x * 15.0);
}

// Scene time of note i (0..3) of the two calls.
float noteTime(int i) { return (i < 2 ? CALL1 : CALL2) + NOTE_GAP * float(i - 2 * (i / 2)); }

// A short pulse that starts at t0 and decays.
float pulse(float t, float t0, float decay) {
    float x = t - t0;
    return x < 0.0 ? 0.0 : exp(-x * decay) * smoothstep(0.0, 0.03, x);
}

// Painted flower: n rounded petals around a centre, returns the distance.
// The petal profile |cos(n a / 2)| is sqrt((1 + cos(n a)) / 2), and cos(n a)
// is a Chebyshev polynomial of cos(a): no angle is ever computed.
float sdFlower(vec2 q, float r, bool six) {
    float l = length(q);
    float c = q.x / max(l, 1e-5);
    float c2 = c * c;
    float cn = six ? ((32.0 * c2 - 48.0) * c2 + 18.0) * c2 - 1.0 : ((16.0 * c2 - 20.0) * c2 + 5.0) * c;
    return l - r * (0.62 + 0.38 * sqrt(max(0.5 + 0.5 * cn, 0.0)));
}

// Pointed leaf from a to b of half width w.
float sdLeaf(vec2 q, vec2 a, vec2 b, float w) {
    vec2 ba = b - a;
    float h = clamp(dot(q - a, ba) / dot(ba, ba), 0.0, 1.0);
    return length(q - a - ba * h) - w * sin(h * PI);
}

// The painted facade, roof, wall and dial (albedo), with an emission term
// (the sunburst that glows on the calls) added through glow.
vec3 facade(vec2 p, float glow, out float eaveShade) {
    eaveShade = 1.0;
    // Roof line and the carved bargeboard under it.
    float roofY = 0.5 - 0.48 * abs(p.x);
    float along = (abs(p.x) + (0.5 - p.y) * 0.48) / 1.1; // distance along the slope
    float s = fract(along / 0.045) - 0.5;
    float lobes = sqrt(max(0.0, 0.25 - s * s)) * 0.045;
    float boardLow = roofY - 0.075 - lobes;
    vec3 wall = lin(vec3(0.16, 0.3, 0.28)) * (0.8 + 0.2 * step(0.5, fract((p.x + 0.9) * 14.0 + 0.25)));
    vec3 boardBase = lin(vec3(0.36, 0.21, 0.12));
    vec3 plankBase = lin(vec3(0.8, 0.55, 0.3));
    float plank = (p.x + 0.9) / 0.1;
    float row = floor((p.y - roofY) / 0.018);

    // One wood read, for whichever surface this pixel lies on; the edges
    // between surfaces blend with the flat colour of the other side.
    vec2 wq = p + vec2(floor(plank) * 0.37, 0.0);
    vec3 base = plankBase;
    float seed = floor(plank);
    if (p.y > roofY) {
        wq = vec2(along, p.y);
        base = lin(vec3(0.42, 0.25, 0.14));
        seed = row;
    } else if (p.y > boardLow) {
        wq = vec2(along, p.y * 3.0);
        base = boardBase;
        seed = 7.0;
    }
    vec3 col = wood(wq, base, seed);

    if (p.y > roofY) {
        // Shingles: rows of rounded wooden tiles along the slope, under the
        // wallpapered wall of the room.
        float sx = fract(along / 0.03 + 0.5 * row) - 0.5;
        float edge = fract((p.y - roofY) / 0.018);
        col *= 0.55 + 0.45 * smoothstep(0.0, 0.35, edge + 0.6 * sx * sx);
        col = mix(col, wall, cover(roofY + 0.055 - p.y));
        col = mix(col, boardBase, cover(p.y - roofY - px));
    } else if (p.y > boardLow) {
        // Dark walnut board with a painted gold line and drilled holes.
        float mid = p.y - (roofY - 0.035);
        col = mix(col, lin(vec3(0.91, 0.78, 0.42)), cover(abs(mid + 0.016) - 0.003));
        float hole = length(vec2(s * 0.045, mid + 0.002)) - 0.008;
        col = mix(col, lin(vec3(0.05, 0.03, 0.02)), cover(hole));
        // Bevel on the board's lower edge.
        col *= 0.8 + 0.3 * smoothstep(0.012, 0.0, p.y - boardLow);
        col = mix(col, plankBase * 0.5, cover(p.y - boardLow - px));
    } else {
        // The gable: vertical honey-coloured planks with dark joints.
        float joint = abs(fract(plank) - 0.5) * 0.1;
        col *= 0.55 + 0.45 * smoothstep(0.0, 0.004, 0.05 - joint);
        // Shadow of the eaves.
        eaveShade = 0.45 + 0.55 * smoothstep(0.0, 0.08, boardLow - p.y);

        vec2 q = p - DOOR_C;
        float r = length(q);
        if (r < 0.34) {
            float ang = atan(q.y, q.x);
            // Sunburst around the door: alternating red and gold rays between
            // the frame and a scalloped rim, brightening with the calls.
            float rays = fract(ang / (2.0 * PI) * 24.0);
            float rayEdge = (abs(rays - 0.5) - 0.25) * r * 2.0 * PI / 24.0;
            float rim = r - (0.31 + 0.012 * cos(ang * 24.0));
            float inBurst = max(rim, -(q.y + DOOR_LOW));
            vec3 rayCol = mix(lin(vec3(0.83, 0.24, 0.2)), lin(vec3(0.95, 0.78, 0.35)), cover(rayEdge));
            rayCol *= 1.0 + glow * 1.6;
            col = mix(col, rayCol, cover(inBurst) * 0.92);
            col = mix(col, lin(vec3(0.2, 0.42, 0.3)), cover(abs(rim) - 0.005));
        }

        // Folk flowers on both sides, mirrored: a big red one, small blue and
        // cream ones, green leaves on a curling stem.
        vec2 f = vec2(abs(p.x), p.y);
        if (f.x > 0.24 && f.y < 0.17 && f.y > -0.34) {
            float stem = abs(length(f - vec2(0.62, -0.32)) - 0.3) - 0.006;
            stem = max(stem, -(f.y + 0.32));
            stem = max(stem, f.x - 0.62);
            col = mix(col, lin(vec3(0.18, 0.42, 0.2)), cover(stem));
            float leaves = min(sdLeaf(f, vec2(0.38, -0.14), vec2(0.3, -0.04), 0.03), sdLeaf(f, vec2(0.44, -0.2), vec2(0.56, -0.12), 0.028));
            leaves = min(leaves, sdLeaf(f, vec2(0.62, 0.0), vec2(0.74, 0.1), 0.03));
            col = mix(col, lin(vec3(0.25, 0.6, 0.33)) * (0.8 + 0.2 * smoothstep(0.0, -0.02, leaves)), cover(leaves));
            float big = sdFlower((f - vec2(0.5, 0.06)).yx, 0.085, true);
            vec3 petal = mix(lin(vec3(0.85, 0.25, 0.21)), lin(vec3(0.95, 0.5, 0.3)), smoothstep(0.02, 0.08, length(f - vec2(0.5, 0.06))));
            col = mix(col, lin(vec3(0.25, 0.12, 0.08)), cover(big - 0.004));
            col = mix(col, petal, cover(big));
            col = mix(col, lin(vec3(0.96, 0.79, 0.27)), cover(length(f - vec2(0.5, 0.06)) - 0.022));
            float blue = sdFlower((f - vec2(0.33, -0.2)).yx, 0.045, false);
            col = mix(col, lin(vec3(0.23, 0.44, 0.72)) * (1.0 + 0.4 * glow), cover(blue));
            col = mix(col, lin(vec3(0.95, 0.91, 0.81)), cover(length(f - vec2(0.33, -0.2)) - 0.012));
            float cream = sdFlower(f - vec2(0.72, -0.08), 0.04, false);
            col = mix(col, lin(vec3(0.95, 0.91, 0.81)), cover(cream));
            col = mix(col, lin(vec3(0.85, 0.25, 0.21)), cover(length(f - vec2(0.72, -0.08)) - 0.011));
        }
        // A painted heart above the arch.
        vec2 hq = (p - vec2(0.0, 0.37)) * vec2(1.0, -1.0);
        hq.x = abs(hq.x);
        float heart = hq.y > hq.x - 0.004 ? length(hq - vec2(0.011, -0.007)) - 0.014 : sdSegment(hq, vec2(0.011, -0.007), vec2(0.0, 0.02)) - 0.009;
        col = mix(col, lin(vec3(0.85, 0.25, 0.21)) * (1.0 + glow), cover(heart));
    }

    if (p.y > -0.3) return col;
    // The dial's top below the door: brass bezel, cream enamel, the numeral
    // XII and the minute hand standing at twelve.
    vec2 dc = p - vec2(0.0, -0.93);
    float dr = length(dc);
    float bezel = abs(dr - 0.6) - 0.025;
    // A rounded brass ring: bright along its crest, darker at its sides.
    float crest = 1.0 - pow(clamp(abs(dr - 0.6) / 0.025, 0.0, 1.0), 2.0);
    vec3 brass = lin(vec3(0.74, 0.58, 0.26)) * (0.45 + 0.75 * crest);
    vec3 enamel = lin(vec3(0.95, 0.91, 0.81));
    float face = cover(dr - 0.575);
    col = mix(col, lin(vec3(0.2, 0.12, 0.06)), cover(dr - 0.64) * 0.6 * (1.0 - face));
    col = mix(col, brass, cover(bezel));
    vec2 nq = p - vec2(0.0, -0.39);
    float numeral = min(sdSegment(nq, vec2(-0.055, -0.022), vec2(-0.02, 0.022)), sdSegment(nq, vec2(-0.055, 0.022), vec2(-0.02, -0.022)));
    numeral = min(numeral, min(sdSegment(nq, vec2(0.008, -0.022), vec2(0.008, 0.022)), sdSegment(nq, vec2(0.036, -0.022), vec2(0.036, 0.022))));
    vec3 ink = lin(vec3(0.07, 0.06, 0.05));
    vec3 dial = mix(enamel, ink, cover(numeral - 0.0045));
    // The minute hand: a shaft with a spade tip pointing up, a little to the
    // right of the numeral's centre.
    vec2 hq2 = p - vec2(-0.006, -0.365);
    float hand = max(abs(hq2.x) - 0.0035, hq2.y);
    float spade = length((hq2 - vec2(0.0, -0.012)) * vec2(1.0, 0.7)) - 0.01;
    dial = mix(dial, ink, cover(min(hand, spade)));
    col = mix(col, dial, face);
    return col;
}

// Colour and coverage of the cuckoo at texture coordinate uv: a manual
// bilinear read (the texture is sampled with nearest texels) averaged over a
// 2x2 pixel footprint when the bird is smaller than its texture, keyed out of
// the pure black around the drawing. texelFetch never touches the border.
vec4 birdTexel(vec2 uv) {
    if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) return vec4(0.0);
    ivec2 size = textureSize(cuckooTex, 0);
    vec2 q = uv * vec2(size) - 0.5;
    vec2 i = floor(q);
    vec2 f = q - i;
    ivec2 a = clamp(ivec2(i), ivec2(0), size - 1);
    ivec2 b = clamp(ivec2(i) + 1, ivec2(0), size - 1);
    vec3 c = mix(mix(texelFetch(cuckooTex, a, 0).rgb, texelFetch(cuckooTex, ivec2(b.x, a.y), 0).rgb, f.x),
                 mix(texelFetch(cuckooTex, ivec2(a.x, b.y), 0).rgb, texelFetch(cuckooTex, b, 0).rgb, f.x), f.y);
    float k = smoothstep(0.03, 0.09, max(c.r, max(c.g, c.b)));
    return vec4(c, k);
}

vec4 bird(vec2 uv, vec2 duv) {
    // Outside the drawing's square there is nothing to read.
    if (any(greaterThan(abs(uv - 0.5), vec2(0.5 + duv)))) return vec4(0.0);
    int taps = duv.x * 512.0 < 1.5 ? 1 : 4;
    vec2 spread = taps == 1 ? vec2(0.0) : duv * 0.5;
    vec4 s = vec4(0.0);
    for (int k = ZERO; k < taps; ++k)
        s += birdTexel(uv + spread * (vec2(float(k - 2 * (k / 2)), float(k / 2)) - 0.5));
    s /= float(taps);
    // Undo the darkening of the key's soft edge so the outline stays crisp.
    s.rgb /= max(s.a, 0.35);
    // The drawing is stored gamma-encoded; light it in linear colour.
    s.rgb = lin(s.rgb);
    return s;
}

void main() {
    // Zero, but unknown to the compiler: loops that start from it stay
    // loops instead of being unrolled, which keeps compile and link short.
    ZERO = int(min(iTime, 0.0));
    float t = clamp(iTime, 0.0, 6.0);
    vec2 p = vec2(screen.x - 0.9, 0.5 - screen.y); // x -0.9..0.9, y -0.5..0.5 up
    px = fwidth(p.y);

    // ---- choreography
    float bow = 0.0, ring = 0.0;
    for (int i = ZERO; i < 4; ++i) bow += pulse(t, noteTime(i) - 0.04, 7.0);
    // The bells that answer each call (music beats 288.5, 289, 292.5, 293).
    float bells = pulse(t, 1.15, 6.0) + pulse(t, 1.65, 6.0) + pulse(t, 3.15, 6.0) + pulse(t, 3.65, 6.0);
    // Bird out: springs out just before each call, ducks in after it.
    float out1 = spring(t - 0.2) * (1.0 - smoothstep(1.2, 1.55, t));
    float out2 = spring(t - 2.17) * (1.0 - smoothstep(3.8, 4.15, t));
    float outAmt = max(out1, out2);
    // Doors: open fast with a bounce on their stops, swing half shut while
    // the bird is in, open again, and shut at the end with a little rebound.
    float open = smoothstep(0.0, 0.2, t) + 0.06 * sin(max(t - 0.2, 0.0) * 24.0) * exp(-max(t - 0.2, 0.0) * 7.0) * step(0.2, t);
    open -= 0.6 * smoothstep(1.5, 1.8, t) * (1.0 - smoothstep(1.95, 2.15, t));
    open *= 1.0 - smoothstep(4.1, 4.45, t);
    open += 0.05 * abs(sin(max(t - 4.45, 0.0) * 20.0)) * exp(-max(t - 4.45, 0.0) * 9.0) * step(4.45, t);
    float theta = clamp(open, 0.0, 1.1) * 1.95;
    // The burst of colour: the lamp warms and the painted rays glow while
    // the bird is out, most on each note; the light dims towards the cut.
    float burst = smoothstep(0.2, 0.45, t) * (1.0 - smoothstep(3.9, 5.0, t));
    float glow = 0.35 * burst + 0.6 * bow + 0.2 * bells;
    float lamp = (0.6 + 0.45 * burst) * (1.0 - 0.25 * smoothstep(4.6, 6.0, t));

    // A slow push in towards the door, with a small bump on each call.
    float zoom = 1.0 + 0.07 * smoothstep(0.0, 6.0, t) + 0.012 * bow;
    p = p / zoom + vec2(0.0, 0.02 * smoothstep(0.0, 6.0, t));
    px /= zoom;

    // ---- the facade
    float eave;
    vec3 col = facade(p, glow, eave);
    // Lamp light from the upper left, falling off across the house.
    // The lamp light sways gently with the pendulum, at the end of a swing
    // on every tick of the clock (music time 143.1 s is beat 286.2).
    float swing = cos((286.2 + t * 2.0) * PI);
    float light = lamp * (1.15 - 0.35 * length(p - vec2(-0.5 + 0.12 * swing, 0.45))) * eave;

    // ---- the opening: a dark box, its back warmly lit when the doors open
    vec2 q = p - DOOR_C;
    float hole = sdArch(q);
    // Brass-edged carved frame around the opening.
    float frame = abs(hole - 0.018) - 0.018;
    float openLight = smoothstep(0.0, 0.6, theta);
    vec3 inside = lin(vec3(0.2, 0.1, 0.05)) * (0.15 + 0.55 * openLight * smoothstep(-0.25, 0.15, q.y));

    // Bird pose: depth z (negative inside the house), size by perspective,
    // pivot at the foot of the perch; it bows forward on each note.
    float z = mix(-0.3, 0.32, outAmt);
    float persp = 1.3 / (1.3 - z);
    float size = 0.36 * persp;
    vec2 pivot = vec2(0.05, -0.17) * persp + vec2(0.0, -0.01);
    float bowAngle = -0.28 * bow - 0.08 * bells + 0.04 * sin(t * 5.0) * outAmt;
    // Texture coordinates of the bird: the drawing's belly (0.5, 0.76) sits
    // on the pivot.
    mat2 bow2 = rot(-bowAngle);
    vec2 bq = bow2 * (p - pivot);
    vec2 buv = vec2(0.5, 0.76) + vec2(bq.x, -bq.y) / size;
    vec2 duv = vec2(px / size);
    vec4 b = bird(buv, duv);
    float insideDim = mix(0.25, 1.0, smoothstep(-0.15, 0.1, z));
    // The bird's shadow on what lies behind it, thrown down and right by
    // the lamp, farther the farther out it is, softened by a wider key.
    vec2 sq = bow2 * (p - pivot - vec2(0.035, -0.045) * (z + 0.32) / 0.64);
    vec4 sb = birdTexel(vec2(0.5, 0.76) + vec2(sq.x, -sq.y) / size);
    float shadow = smoothstep(0.0, 1.0, sb.a) * 0.55 * smoothstep(-0.2, 0.1, z);
    // The perch: a turned wooden rod from the opening's sill to the bird.
    vec2 sill = DOOR_C + vec2(0.0, -DOOR_LOW + 0.01);
    float perch = sdSegment(p, sill, pivot + vec2(-0.02, 0.01) * persp) - 0.011 * persp;
    vec3 perchCol = perch < px ? wood(p * 3.0, lin(vec3(0.5, 0.3, 0.15)), 3.0) * (0.7 + 0.5 * smoothstep(0.0, -0.008, perch)) : vec3(0.0);

    // Inside the opening: back wall, then the bird if it is inside.
    vec3 holeCol = inside;
    if (z < 0.02) {
        holeCol = mix(holeCol, holeCol * 0.5, shadow);
        holeCol = mix(holeCol, perchCol * insideDim * 0.7, cover(perch));
        holeCol = mix(holeCol, b.rgb * insideDim, b.a);
    }
    col = mix(col * light, holeCol, cover(hole));
    vec3 frameCol = mix(lin(vec3(0.45, 0.27, 0.14)), lin(vec3(0.91, 0.78, 0.42)), smoothstep(0.006, 0.0, abs(hole - 0.018)));
    col = mix(col, frameCol * light * (1.0 + 0.5 * glow * smoothstep(0.01, 0.0, abs(hole - 0.018))), cover(frame));

    // ---- the two doors, hinged at the sides of the opening; each panel
    // point (u along the door from the hinge, y up) is found from the pixel
    // by inverting the perspective of a panel turned by theta.
    float D = 1.6;
    float c = cos(theta), sn = sin(theta);
    for (int i = ZERO; i < 2; ++i) {
        float side = float(i) * 2.0 - 1.0; // -1 left door, +1 right door
        float X = p.x * -side;              // mirror the right door onto the left
        float den = c * D + X * sn;
        float u = D * (X + DOOR_A) / (abs(den) < 1e-4 ? 1e-4 : den);
        float sc = D / (D - u * sn);
        float y = p.y / sc;
        if (D - u * sn > 0.05 && u > -0.02 && u < DOOR_A + 0.02) {
            // In the closed door's own frame.
            vec2 dq = vec2(-DOOR_A + u, y) - DOOR_C;
            float dshape = max(sdArch(dq) + 0.004, dq.x - 0.002);
            dshape = max(dshape, -u);
            // Front: carved planks with a painted edelweiss and a brass knob;
            // back: plain wood. Shaded by the panel's turn to the lamp.
            bool front = c > 0.0;
            vec3 dcol = wood(vec2(u, y) * vec2(1.0, 1.0) + side * 3.0, lin(vec3(0.62, 0.38, 0.2)), 11.0 + side);
            dcol *= 0.8 + 0.2 * smoothstep(0.0, 0.003, abs(fract(u / 0.05) - 0.5) * 0.05 - 0.002);
            if (front) {
                float panel = max(sdArch(dq * 1.25 + vec2(DOOR_A * 0.25, 0.03)) , dq.x * 1.25 + 0.02);
                dcol *= 1.0 - 0.25 * cover(abs(panel) - 0.004);
                vec2 fq = dq - vec2(-DOOR_A * 0.5, -0.02);
                float flower = sdFlower(fq, 0.03, true);
                dcol = mix(dcol, lin(vec3(0.95, 0.91, 0.81)), cover(flower));
                dcol = mix(dcol, lin(vec3(0.96, 0.79, 0.27)), cover(length(fq) - 0.009));
                float knob = length(dq - vec2(-0.018, -0.09)) - 0.009;
                dcol = mix(dcol, lin(vec3(0.91, 0.78, 0.42)) * (0.7 + 0.6 * smoothstep(0.009, 0.0, length(dq - vec2(-0.021, -0.087)))), cover(knob));
            } else {
                dcol *= 0.8;
            }
            // Panel normal turned about the vertical hinge; the lamp is up,
            // left and in front.
            vec3 n = normalize(vec3(-sn * -side, 0.0, c)) * (front ? 1.0 : -1.0);
            vec3 L = normalize(vec3(-0.5, 0.5, 0.7));
            float shade = 0.35 + 0.75 * max(dot(n, L), 0.0);
            col = mix(col, dcol * shade * lamp * 1.05, cover(dshape * sc));
        }
    }

    // ---- the bird outside, in front of everything, with its shadow on the
    // facade and doors
    if (z >= 0.02) {
        col *= 1.0 - shadow;
        col = mix(col, perchCol * lamp, cover(perch));
        col = mix(col, b.rgb * lamp * 1.05, b.a);
    }

    // ---- sound arcs and a burst of petals from the beak on each note
    vec2 beak = pivot + (vec2(0.93 - 0.5, -(0.37 - 0.76)) * size) * bow2;
    vec3 fx = vec3(0.0);
    for (int i = ZERO; i < 4; ++i) {
        float age = t - noteTime(i);
        vec2 o = p - beak;
        float r = length(o);
        // Nothing of this note can be farther than its fastest petal.
        if (age > 0.0 && age < 1.5 && r < age + 0.35 * age * age + 0.03) {
            // Three arcs widening to the right of the beak.
            if (age < 0.9 && r < age * 0.45 + 0.09) {
                // Distance to a wedge of half angle 0.55 around the beak's
                // direction.
                vec2 ob = bow2 * o;
                float wedge = dot(vec2(ob.x, abs(ob.y)), vec2(-0.5227, 0.8525));
                for (int k = ZERO; k < 3; ++k) {
                    float rr = age * 0.45 + float(k) * 0.035;
                    float arc = max(abs(r - rr) - 0.006, wedge);
                    fx += lin(vec3(0.96, 0.79, 0.27)) * cover(arc) * exp(-age * 3.0) * 1.5 * (1.0 - smoothstep(0.6, 0.9, age));
                }
            }
            // Petals: thrown out and up, falling, spinning, in the bird's
            // colours.
            for (int k = ZERO; k < 10; ++k) {
                // Cheap low-discrepancy numbers spread the petals evenly.
                float fk = float(k) + float(i) * 10.0;
                float ang = mix(-0.9, 2.2, fract(fk * 0.618034 + 0.1));
                float speed = 0.5 + 0.5 * fract(fk * 0.754878 + 0.3);
                vec2 pos = beak + vec2(cos(ang), sin(ang)) * speed * age * (1.0 - 0.35 * age) + vec2(0.0, -0.35 * age * age);
                if (length(p - pos) < 0.02) {
                    vec2 lq = rot(age * (4.0 + 6.0 * fract(fk * 0.569840)) + fk) * (p - pos);
                    float petal = length(lq * vec2(1.0, 2.2)) - 0.016;
                    float h = fract(fk * 0.381966 + 0.2);
                    vec3 pc = h < 0.25 ? lin(vec3(0.83, 0.24, 0.21)) : h < 0.5 ? lin(vec3(0.96, 0.79, 0.27)) : h < 0.75 ? lin(vec3(0.25, 0.6, 0.35)) : lin(vec3(0.18, 0.55, 0.54));
                    float fade = 1.0 - smoothstep(0.9, 1.5, age);
                    col = mix(col, pc * (0.8 + 0.4 * lamp), cover(petal) * fade);
                }
            }
        }
    }
    // Glints running down the brass frame on the four falling glass notes
    // after the second call (scene time 3.9, 4.4, 4.9, 5.4 s).
    for (int i = ZERO; i < 4; ++i) {
        float age = t - (3.9 + 0.5 * float(i));
        if (age > 0.0 && age < 0.8) {
            float ga = PI * 0.5 - 0.45 * float(i);
            vec2 gp = DOOR_C + vec2(cos(ga), sin(ga)) * (DOOR_A + 0.018);
            vec2 g = abs(p - gp);
            float star = exp(-g.x * 300.0) * exp(-g.y * 30.0) + exp(-g.y * 300.0) * exp(-g.x * 30.0) + exp(-length(g) * 60.0);
            fx += lin(vec3(1.0, 0.9, 0.7)) * star * exp(-age * 5.0) * smoothstep(0.0, 0.03, age) * 1.2;
        }
    }
    col += fx;

    // Vignette, then tone mapping (a filmic curve), gamma and a dither.
    vec2 v = (screen - vec2(0.9, 0.5)) / vec2(0.9, 0.5);
    col *= 1.0 - 0.22 * dot(v, v);
    col *= 1.5;
    col = clamp((col * (2.51 * col + 0.03)) / (col * (2.43 * col + 0.59) + 0.14), 0.0, 1.0);
    col = pow(col, vec3(1.0 / 2.2));
    col += (hash2(screen * 1000.0 + fract(t) * 13.0) - 0.5) / 255.0;
    fragColor = vec4(col, 1.0);
}
