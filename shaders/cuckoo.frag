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
//
// The software renderer runs every line for every pixel (both sides of an
// if included), so the picture is built as one pass of lean straight code:
// the time-only choreography comes from cuckoo.vert, one wood grain serves
// whichever surface a pixel shows, the doors are mirrored onto one, and
// each petal burst looks up only the petal in the pixel's direction.
#version 330 compatibility

uniform sampler2D cuckooTex;

in vec2 screen;
in vec2 house;
in vec2 birdUv;
in vec2 shadeUv;
flat in vec4 pose;
flat in vec4 perch;
flat in vec4 doors;
flat in vec4 notes;
flat in vec4 noteFade;
flat in vec4 glint;
flat in vec4 turn;     // cos and sin of the bird's bow, number of the last note, 1 / perch length^2
flat in vec4 shades;
flat in int noteCount;

out vec4 fragColor;

const vec2 DOOR_C = vec2(0.0, 0.04); // centre of the door arch's circle
const float DOOR_A = 0.15;          // half width of the opening
const float DOOR_LOW = 0.2;         // depth of the opening below DOOR_C

// Divisions, even by a constant, are written as products where they can
// be: the software rasteriser divides in earnest.

// Paint colours, already linear (sRGB values squared and a little more,
// folded by the compiler).
vec3 lin(vec3 srgb) { return pow(srgb, vec3(2.2)); }
const vec3 RED = vec3(0.83, 0.24, 0.2);
const vec3 GOLD = vec3(0.91, 0.78, 0.42);
const vec3 CREAM = vec3(0.95, 0.91, 0.81);
const vec3 YOLK = vec3(0.96, 0.79, 0.27);

float ipx; // pixels per house unit

float cover(float d) { return clamp(0.5 - d * ipx, 0.0, 1.0); }
// smoothstep on a ramp already scaled to 0..1: the built-in one divides.
float ss(float t) {
    t = clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// sin(x) to within a thousandth, from a parabola: much cheaper than sin().
float fsin(float x) {
    float u = x * 0.15915494;
    u -= floor(u + 0.5);
    float y = u * (8.0 - 16.0 * abs(u));
    return y * (0.775 + 0.225 * abs(y));
}
float hash1(float n) {
    n = fract(n * 0.1031);
    n *= n + 33.33;
    return fract((n + n) * n);
}

// Wood grain as a brightness factor: lines along y that wander slowly,
// with a fine ripple across them.
float grain(vec2 q, float seed) {
    float x = q.x * 70.0 + seed * 7.31 + 1.6 * fsin(q.y * 5.0 + seed);
    float i = floor(x), f = x - i;
    float g = mix(hash1(i + seed * 17.0), hash1(i + 1.0 + seed * 17.0), f * f * (3.0 - 2.0 * f));
    return 0.82 + 0.22 * g + 0.05 * fsin(q.x * 260.0 + g * 9.0 + seed);
}

float sdSegment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    return length(pa - ba * clamp(dot(pa, ba) * (1.0 / dot(ba, ba)), 0.0, 1.0));
}

// The door opening: a round arch over a rectangle, q relative to DOOR_C.
float sdArch(vec2 q) {
    return q.y > 0.0 ? length(q) - DOOR_A : max(abs(q.x) - DOOR_A, -DOOR_LOW - q.y);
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

// Pointed leaf from a to a + ba of half width w (a parabola for the
// swell); iba is 1 / |ba|^2.
float sdLeaf(vec2 q, vec2 a, vec2 ba, float iba, float w) {
    float h = clamp(dot(q - a, ba) * iba, 0.0, 1.0);
    return length(q - a - ba * h) - w * 4.0 * h * (1.0 - h);
}
// The three leaves on each side, from their stalk to their tip.
const vec2 LEAF1_A = vec2(0.38, -0.14), LEAF1_B = vec2(0.3, -0.04);
const vec2 LEAF2_A = vec2(0.44, -0.2), LEAF2_B = vec2(0.56, -0.12);
const vec2 LEAF3_A = vec2(0.62, 0.0), LEAF3_B = vec2(0.74, 0.1);

// One sample of the drawing, keyed out of its black: colour and coverage.
// texelFetch never reads the texture's border colour.
vec4 birdTexel(vec2 uv) {
    ivec2 size = textureSize(cuckooTex, 0);
    vec3 c = texelFetch(cuckooTex, clamp(ivec2(uv * vec2(size)), ivec2(0), size - 1), 0).rgb;
    return vec4(c, ss((max(c.r, max(c.g, c.b)) - 0.03) * 16.667));
}

void main() {
    vec2 p = house;
    float px = fwidth(p.y);
    ipx = 1.0 / px;
    float z = pose.x, persp = pose.y, size = pose.z, glow = pose.w;
    float lamp = perch.z;

    // ---- where the pixel lies: roof, carved board under it, or the gable
    float ax = abs(p.x);
    float roofY = 0.5 - 0.48 * ax;
    float along = (ax + (0.5 - p.y) * 0.48) * (1.0 / 1.1); // distance along the slope
    float s = fract(along * (1.0 / 0.045)) - 0.5;
    float boardLow = roofY - 0.075 - sqrt(max(0.0, 0.25 - s * s)) * 0.045;
    float plank = (p.x + 0.9) * 10.0;
    float row = floor((p.y - roofY) * (1.0 / 0.018));
    bool onRoof = p.y > roofY;
    bool onBoard = !onRoof && p.y > boardLow;

    // ---- the door on this side, hinged at the side of the opening: the
    // panel point (u along the door from the hinge, y up) is found from the
    // pixel by inverting the perspective of a panel turned by the doors'
    // angle. The right door is the left one mirrored.
    const float D = 1.6;
    float X = -ax;
    float den = doors.x * D + X * doors.y;
    float u = D * (X + DOOR_A) / (abs(den) < 1e-4 ? 1e-4 : den);
    float dz = D - u * doors.y;
    float sc = D / dz;
    float y = p.y * dz * (1.0 / D);
    vec2 dq = vec2(-DOOR_A + u, y) - DOOR_C;
    float dshape = max(max(sdArch(dq) + 0.004, dq.x - 0.002), -u);
    bool doorHere = dz > 0.05 && u > -0.02 && u < DOOR_A + 0.02;
    float doorCover = doorHere ? cover(dshape * sc) : 0.0;

    // One wood grain, for whichever surface this pixel shows.
    float side = p.x < 0.0 ? -1.0 : 1.0;
    vec2 wq = onRoof ? vec2(along, p.y) : onBoard ? vec2(along, p.y * 3.0) : p + vec2(floor(plank) * 0.37, 0.0);
    float seed = onRoof ? row : onBoard ? 7.0 : floor(plank);
    wq = doorCover > 0.5 ? vec2(u, y) + side * 3.0 : wq;
    seed = doorCover > 0.5 ? 11.0 + side : seed;
    float gr = grain(wq, seed);

    // ---- the facade
    vec3 wall = lin(vec3(0.16, 0.3, 0.28)) * (0.8 + 0.2 * step(0.5, fract((p.x + 0.9) * 14.0 + 0.25)));
    vec3 boardBase = lin(vec3(0.36, 0.21, 0.12));
    vec3 plankBase = lin(vec3(0.8, 0.55, 0.3));
    vec3 col = (onRoof ? lin(vec3(0.42, 0.25, 0.14)) : onBoard ? boardBase : plankBase) * gr;
    // Shingles: rows of rounded wooden tiles along the slope, under the
    // wallpapered wall of the room.
    float sx = fract(along * (1.0 / 0.03) + 0.5 * row) - 0.5;
    vec3 roof = col * (0.55 + 0.45 * ss((fract((p.y - roofY) * (1.0 / 0.018)) + 0.6 * sx * sx) * 2.857));
    roof = mix(roof, wall, cover(roofY + 0.055 - p.y));
    roof = mix(roof, boardBase, cover(p.y - roofY - px));
    // Dark walnut board with a painted gold line, drilled holes and a
    // bevel on its lower edge.
    float mid = p.y - (roofY - 0.035);
    vec3 board = mix(col, lin(GOLD), cover(abs(mid + 0.016) - 0.003));
    board = mix(board, lin(vec3(0.05, 0.03, 0.02)), cover(length(vec2(s * 0.045, mid + 0.002)) - 0.008));
    board *= 0.8 + 0.3 * ss((boardLow + 0.012 - p.y) * 83.33);
    board = mix(board, plankBase * 0.5, cover(p.y - boardLow - px));
    // The gable: vertical honey-coloured planks with dark joints, in the
    // shadow of the eaves.
    float joint = abs(fract(plank) - 0.5) * 0.1;
    col *= 0.55 + 0.45 * ss((0.05 - joint) * 250.0);
    float eave = onRoof || onBoard ? 1.0 : 0.45 + 0.55 * ss((boardLow - p.y) * 12.5);

    // Sunburst around the door: alternating red and gold rays between the
    // frame and a scalloped rim, brightening with the calls.
    vec2 q = p - DOOR_C;
    float r = length(q);
    // The 24 rays come from cos(24 a), the real part of the direction
    // raised to the 24th power by squaring: no angle is computed. Near an
    // edge between rays, cos(24 a) r / 24 is the distance to it.
    vec2 z1 = q * (1.0 / max(r, 1e-6));
    vec2 z2 = vec2(z1.x * z1.x - z1.y * z1.y, 2.0 * z1.x * z1.y);
    vec2 z4 = vec2(z2.x * z2.x - z2.y * z2.y, 2.0 * z2.x * z2.y);
    vec2 z8 = vec2(z4.x * z4.x - z4.y * z4.y, 2.0 * z4.x * z4.y);
    vec2 z16 = vec2(z8.x * z8.x - z8.y * z8.y, 2.0 * z8.x * z8.y);
    float c24 = z16.x * z8.x - z16.y * z8.y;
    float rim = r - (0.31 + 0.012 * c24);
    vec3 rayCol = mix(lin(RED), lin(vec3(0.95, 0.78, 0.35)), cover(c24 * r * (1.0 / 24.0))) * (1.0 + glow * 1.6);
    col = mix(col, rayCol, cover(max(rim, -(q.y + DOOR_LOW))) * 0.92);
    col = mix(col, lin(vec3(0.2, 0.42, 0.3)), cover(abs(rim) - 0.005));

    // Folk flowers on both sides, mirrored: a big red one, small blue and
    // cream ones, green leaves on a curling stem.
    vec2 f = vec2(ax, p.y);
    float stem = max(max(abs(length(f - vec2(0.62, -0.32)) - 0.3) - 0.006, -(f.y + 0.32)), f.x - 0.62);
    // The leaves lie apart across the wall, so only the one in the pixel's
    // column can be near it: that one is drawn.
    bool leaf1 = f.x < 0.41, leaf2 = f.x < 0.59;
    vec2 la = leaf1 ? LEAF1_A : leaf2 ? LEAF2_A : LEAF3_A;
    vec2 lba = leaf1 ? LEAF1_B - LEAF1_A : leaf2 ? LEAF2_B - LEAF2_A : LEAF3_B - LEAF3_A;
    float liba = leaf1 ? 1.0 / dot(LEAF1_B - LEAF1_A, LEAF1_B - LEAF1_A)
               : leaf2 ? 1.0 / dot(LEAF2_B - LEAF2_A, LEAF2_B - LEAF2_A)
                       : 1.0 / dot(LEAF3_B - LEAF3_A, LEAF3_B - LEAF3_A);
    float leaves = sdLeaf(f, la, lba, liba, leaf1 || !leaf2 ? 0.03 : 0.028);
    vec3 green = leaves < stem ? lin(vec3(0.25, 0.6, 0.33)) * (0.8 + 0.2 * ss(leaves * -50.0)) : lin(vec3(0.18, 0.42, 0.2));
    col = mix(col, green, cover(min(stem, leaves)));
    // The flowers lie apart, so only the nearest one (for its size) is
    // drawn: its petals (the big one outlined), then its heart. On a door
    // it is the door's edelweiss, painted on the door below.
    bool onDoor = doorCover > 0.5;
    vec2 bc = f - vec2(0.5, 0.06), uc = f - vec2(0.33, -0.2), cc = f - vec2(0.72, -0.08);
    float nb = dot(bc, bc), nu = dot(uc, uc) * 3.6, nc = dot(cc, cc) * 4.5;
    bool isBig = !onDoor && nb < min(nu, nc);
    bool isBlue = !onDoor && !isBig && nu < nc;
    vec2 nq = onDoor ? dq - vec2(-DOOR_A * 0.5, -0.02) : isBig ? bc.yx : isBlue ? uc.yx : cc;
    float fl = length(nq);
    float petals = sdFlower(nq, onDoor ? 0.03 : isBig ? 0.085 : isBlue ? 0.045 : 0.04, onDoor || isBig);
    vec3 petalCol = isBig ? mix(lin(vec3(0.85, 0.25, 0.21)), lin(vec3(0.95, 0.5, 0.3)), ss((fl - 0.02) * 16.667))
                          : isBlue ? lin(vec3(0.23, 0.44, 0.72)) * (1.0 + 0.4 * glow) : lin(CREAM);
    vec3 heartCol = isBig || onDoor ? lin(YOLK) : isBlue ? lin(CREAM) : lin(vec3(0.85, 0.25, 0.21));
    float petalCover = cover(petals);
    float heartCover = cover(fl - (onDoor ? 0.009 : isBig ? 0.022 : isBlue ? 0.012 : 0.011));
    float facade = onDoor ? 0.0 : 1.0;
    col = mix(col, isBig ? lin(vec3(0.25, 0.12, 0.08)) : petalCol, cover(petals - (isBig ? 0.004 : 0.0)) * facade);
    col = mix(col, petalCol, petalCover * facade);
    col = mix(col, heartCol, heartCover * facade);
    // A painted heart above the arch.
    vec2 hq = vec2(ax, 0.37 - p.y);
    float heart = hq.y > hq.x - 0.004 ? length(hq - vec2(0.011, -0.007)) - 0.014 : sdSegment(hq, vec2(0.011, -0.007), vec2(0.0, 0.02)) - 0.009;
    col = mix(col, lin(RED) * (1.0 + glow), cover(heart));
    col = onRoof ? roof : onBoard ? board : col;

    // The dial's top below the door: brass bezel, cream enamel, the numeral
    // XII and the minute hand standing at twelve.
    float dr = length(p - vec2(0.0, -0.93));
    float ring = abs(dr - 0.6);
    // A rounded brass ring: bright along its crest, darker at its sides.
    float crest = min(ring * 40.0, 1.0);
    vec3 brass = lin(vec3(0.74, 0.58, 0.26)) * (1.2 - 0.75 * crest * crest);
    float face = cover(dr - 0.575);
    col = mix(col, lin(vec3(0.2, 0.12, 0.06)), cover(dr - 0.64) * 0.6 * (1.0 - face));
    col = mix(col, brass, cover(ring - 0.025));
    // XII: an X of two crossed strokes, two upright ones.
    vec2 xq = abs(p - vec2(-0.0375, -0.39));
    float numeral = sdSegment(xq, vec2(0.0), vec2(0.0175, 0.022));
    float ix = min(abs(p.x - 0.008), abs(p.x - 0.036));
    numeral = min(numeral, length(vec2(ix, max(abs(p.y + 0.39) - 0.022, 0.0))));
    vec3 ink = lin(vec3(0.07, 0.06, 0.05));
    vec3 dial = mix(lin(CREAM), ink, cover(numeral - 0.0045));
    // The minute hand: a shaft with a spade tip pointing up, a little to the
    // right of the numeral's centre.
    vec2 hq2 = p - vec2(-0.006, -0.365);
    float hand = min(max(abs(hq2.x) - 0.0035, hq2.y), length((hq2 - vec2(0.0, -0.012)) * vec2(1.0, 0.7)) - 0.01);
    col = mix(col, mix(dial, ink, cover(hand)), face);

    // Lamp light from the upper left, falling off across the house.
    float light = lamp * (1.15 - 0.35 * length(p - vec2(doors.z, 0.45))) * eave;

    // ---- the opening: a dark box, its back warmly lit when the doors open,
    // inside a brass-edged carved frame
    float hole = sdArch(q);
    vec3 inside = lin(vec3(0.2, 0.1, 0.05)) * (0.15 + 0.55 * perch.w * ss((q.y + 0.25) * 2.5));

    // ---- the bird: four samples over the pixel's footprint (the drawing is
    // larger than it is shown), the darkening of the key's soft edge undone
    // so that the outline stays crisp; the drawing is stored gamma-encoded.
    float duv = px / size;
    vec4 b = birdTexel(birdUv + duv * vec2(-0.25, 0.25)) + birdTexel(birdUv + duv * vec2(0.25, -0.25));
    b *= 0.5;
    b.rgb *= 1.0 / max(b.a, 0.35);
    b.rgb *= b.rgb * (0.75 + 0.25 * b.rgb);
    // Its shadow on what lies behind it, softened by the key's ramp.
    float shadow = ss(birdTexel(shadeUv).a) * doors.w;
    // The perch: a turned wooden rod from the opening's sill to the bird.
    vec2 perchA = p - vec2(0.0, -0.15), perchBa = perch.xy - vec2(0.0, -0.15);
    float perchD = length(perchA - perchBa * clamp(dot(perchA, perchBa) * turn.w, 0.0, 1.0)) - 0.011 * persp;
    vec3 perchCol = lin(vec3(0.5, 0.3, 0.15)) * gr * (0.7 + 0.5 * ss(perchD * -125.0));

    // Inside the opening: back wall, then the bird while it is inside.
    float birdIn = glint.w;
    vec3 holeCol = inside * (1.0 - 0.5 * shadow * birdIn);
    holeCol = mix(holeCol, perchCol * shades.x * 0.7, cover(perchD) * birdIn);
    holeCol = mix(holeCol, b.rgb * shades.x, b.a * birdIn);
    col = mix(col * light, holeCol, cover(hole));
    float frameLine = abs(hole - 0.018);
    vec3 frameCol = mix(lin(vec3(0.45, 0.27, 0.14)), lin(GOLD), ss((0.006 - frameLine) * 166.7));
    col = mix(col, frameCol * light * (1.0 + 0.5 * glow * ss((0.01 - frameLine) * 100.0)), cover(frameLine - 0.018));

    // ---- the door: carved planks; its front painted with an edelweiss
    // and a brass knob, its back plain.
    vec3 dcol = lin(vec3(0.62, 0.38, 0.2)) * gr;
    dcol *= 0.8 + 0.2 * ss((abs(fract(u * 20.0) - 0.5) * 0.05 - 0.002) * 333.3);
    float panel = max(sdArch(dq * 1.25 + vec2(DOOR_A * 0.25, 0.03)), dq.x * 1.25 + 0.02);
    vec3 front = dcol * (1.0 - 0.25 * cover(abs(panel) - 0.004));
    front = mix(front, lin(CREAM), petalCover * (1.0 - facade));
    front = mix(front, lin(YOLK), heartCover * (1.0 - facade));
    front = mix(front, lin(GOLD) * (0.7 + 0.6 * ss((0.009 - length(dq - vec2(-0.021, -0.087))) * 111.1)),
                cover(length(dq - vec2(-0.018, -0.09)) - 0.009));
    dcol = mix(dcol * 0.8, front, shades.w);
    col = mix(col, dcol * (side < 0.0 ? shades.y : shades.z) * lamp * 1.05, doorCover);

    // ---- the bird outside, in front of everything, with its shadow on the
    // facade and doors
    float birdOut = 1.0 - birdIn;
    col *= 1.0 - shadow * birdOut;
    col = mix(col, perchCol * lamp, cover(perchD) * birdOut);
    col = mix(col, b.rgb * lamp * 1.05, b.a * birdOut);

    // ---- sound arcs and a burst of petals from the beak on each of the
    // last two notes
    float arcs = 0.0;
    vec2 o = p - notes.xy;
    float ro = length(o);
    // The arcs keep inside a wedge of half angle 0.55 around the beak's
    // direction, the same for every note.
    vec2 ob = vec2(dot(o, turn.xy), turn.x * o.y - turn.y * o.x);
    float wedge = dot(vec2(ob.x, abs(ob.y)), vec2(-0.5227, 0.8525));
    int i = 0;
    do {
        float age = i == 0 ? notes.z : notes.w;
        vec2 fade = i == 0 ? noteFade.xy : noteFade.zw;
        float fk = (turn.z - float(i)) * 10.0;   // the note's number, for its petals' seeds
        // Three arcs widening to the right of the beak; only the nearest arc
        // can touch the pixel.
        float k = clamp(floor((ro - age * 0.45) * (1.0 / 0.035) + 0.5), 0.0, 2.0);
        arcs += cover(max(abs(ro - age * 0.45 - k * 0.035) - 0.006, wedge)) * fade.x;
        // Petals: ten thrown out and up in a fan, falling, spinning, in the
        // bird's colours. Each keeps to its own slice of the fan, so only
        // the one in the pixel's direction is looked at.
        // Directions are measured by a cheap monotonic stand-in for the
        // angle (-2..2 round the circle); the fan spans -0.9..2.2 radians.
        vec2 e = o + vec2(0.0, 0.35 * age * age);
        float sa = abs(e.x) + abs(e.y) + 1e-6;
        float a = e.x >= 0.0 ? e.y / sa : (e.y >= 0.0 ? 2.0 : -2.0) - e.y / sa;
        float j = clamp(floor((a + 0.56) * 5.05), 0.0, 9.0);
        float h = hash1(fk + j);
        float ang = -0.56 + 0.198 * (j + 0.3 + 0.4 * h);
        float dist = (0.5 + 0.5 * fract(h * 7.13)) * age * (1.0 - 0.35 * age);
        float ee = dot(e, e);
        float ie = inversesqrt(max(ee, 1e-12));
        // Across the fan, a step in the stand-in is sa^2 / el^2 radians.
        vec2 lq = vec2(ee * ie - dist, (a - ang) * sa * sa * ie);
        float spin = age * (4.0 + 6.0 * fract(h * 3.71)) + fk + j;
        float cs = fsin(spin + 1.5707963), sn = fsin(spin);
        // The petal is 2.2 times narrower across than along once it is
        // spun: its size is |lq|^2 plus 2.2^2 - 1 times the square of the
        // turned point's second coordinate (the turn keeps lengths).
        float ly = sn * lq.x + cs * lq.y;
        float hue = fract(h * 11.3);
        vec3 pc = hue < 0.25 ? lin(vec3(0.83, 0.24, 0.21)) : hue < 0.5 ? lin(YOLK) : hue < 0.75 ? lin(vec3(0.25, 0.6, 0.35)) : lin(vec3(0.18, 0.55, 0.54));
        col = mix(col, pc * (0.8 + 0.4 * lamp), cover(sqrt(dot(lq, lq) + 3.84 * ly * ly) - 0.016) * fade.y);
    } while (++i < noteCount);
    // A glint on the brass frame, one for each falling glass note after the
    // second call.
    vec2 g = abs(p - glint.xy);
    vec3 sg = vec3(300.0 * g.x + 30.0 * g.y, 300.0 * g.y + 30.0 * g.x, 60.0 * length(g));
    // exp(-x) is approximated by 1 / (1 + x + x^2/2 + x^3/6).
    // The three fractions are summed over one common denominator.
    vec3 den3 = 1.0 + sg * (1.0 + sg * (0.5 + sg * 0.16667));
    float star = (den3.y * den3.z + den3.x * den3.z + den3.x * den3.y) / (den3.x * den3.y * den3.z);
    col += lin(YOLK) * arcs + lin(vec3(1.0, 0.9, 0.7)) * star * glint.z;

    // Vignette, then tone mapping (a filmic curve), gamma (a close fit of
    // the 1/2.2 power from two square roots) and a dither.
    vec2 v = (screen - vec2(0.9, 0.5)) * vec2(1.0 / 0.9, 2.0);
    col *= 1.5 - 0.33 * dot(v, v);
    col = clamp((col * (2.51 * col + 0.03)) / (col * (2.43 * col + 0.59) + 0.14), 0.0, 1.0);
    vec3 r2 = sqrt(col);
    col = 0.98026 * r2 + 0.08312 * sqrt(r2) - 0.06501 * col;
    col += (hash1(dot(screen, vec2(1000.0, 1731.0)) + fract(notes.z) * 13.0) - 0.5) * (1.0 / 255.0);
    fragColor = vec4(col, 1.0);
}
