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
//
// A software rasteriser runs every line for every pixel, so the program
// keeps to one pass over the parts: the wheel is measured in polar
// coordinates (one arctangent serves teeth, spokes, grain and the pen), the
// drop shadow of the brass stage comes from the parts' distance and its
// screen gradient instead of a second pass, the construction lines share
// their centres' angles and use the drawing's mirror symmetry, the timing
// plot's traces are in closed form, and nothing loops.
#version 330 compatibility

uniform sampler2D noiseTex;
uniform float iTime;

in vec2 screen;
in vec2 drawing;
in vec2 magnified;
flat in vec2 now;
flat in vec3 anchorTurn;
flat in vec4 view;
flat in vec2 focusScreen;
flat in vec3 beatLight;

out vec4 fragColor;

const float START = 25.6;   // music time of the scene's first frame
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
const float CRUTCH = 2.45;
const float MAG = 4.0;          // the detail disc's magnification

// Colours, linear (from sRGB, gamma 2.2).
const vec3 PAPER_DARK = vec3(0.00137, 0.00942, 0.05610);    // 0.05 0.12 0.27
const vec3 PAPER_LIGHT = vec3(0.00631, 0.03575, 0.15618);   // 0.10 0.22 0.43
const vec3 GRID_BLUE = vec3(0.07074, 0.19894, 0.53105);     // 0.30 0.48 0.75
const vec3 NIGHT = vec3(0.00099, 0.00365, 0.02530);         // 0.043 0.078 0.188, midnight blue
const vec3 CREAM = vec3(0.89329, 0.81263, 0.62902);         // 0.95 0.91 0.81
const vec3 WARM = vec3(1.00000, 0.57891, 0.11899);          // 1.0 0.78 0.38
const vec3 BRASS_DARK = vec3(0.34935, 0.17261, 0.00631);    // 0.62 0.45 0.10
const vec3 BRASS_LIGHT = vec3(0.69939, 0.42807, 0.08153);   // 0.85 0.68 0.32
const vec2 INSET_C = vec2(0.33, 0.42);


// ---------------------------------------------------------------- helpers


// atan(y, x) to within 1e-5: a polynomial on the octant, folded out. The
// built-in costs the software rasteriser about twice as much.
float angleOf(float y, float x) {
    float ax = abs(x), ay = abs(y);
    float m = min(ax, ay) / max(max(ax, ay), 1e-30);
    float s = m * m;
    float r = m * (0.99997726 + s * (-0.33262347 + s * (0.19354346 + s * (-0.11643287 + s * (0.05265332 - s * 0.01172120)))));
    r = ay > ax ? 1.57079637 - r : r;
    r = x < 0.0 ? 3.14159274 - r : r;
    return y < 0.0 ? -r : r;
}

float sdSegment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) * (1.0 / dot(ba, ba)), 0.0, 1.0);
    return length(pa - ba * h);
}

float smin(float a, float b, float k) {
    float h = clamp(0.5 + (b - a) * (0.5 / k), 0.0, 1.0);
    return mix(b, a, h) - k * h * (1.0 - h);
}

// Angle a brought into -pi..pi.
float wrapAngle(float a) { return a - 2.0 * PI * floor(a * (0.5 / PI) + 0.5); }

// Coverage of a line around the zero set of d (1-pixel ramp), given the
// pixels per unit and edge, half a pixel more than the line's half-width in
// pixels. Ramps elsewhere are written the same way: a width that is a
// multiple of the pixel size folds into the constant.
float ink(float d, float edge, float perPx) {
    return clamp(edge - abs(d) * perPx, 0.0, 1.0);
}

// Dash pattern along a running parameter s: 1 on dashes; dash-dot if dot.
float dashes(float s, float len, bool dot) {
    float u = fract(s * (1.0 / len));
    return dot ? step(u, 0.62) + step(0.75, u) * step(u, 0.83) : step(u, 0.65);
}

// ---------------------------------------------------------------- parts

// Escape wheel at radius r and angle a of its own frame: 30 pointed teeth
// leaning forward (it turns clockwise), a rim, five spokes and a hub with
// the arbor hole. A tip sits at 96 degrees; each tooth's base runs from 4 to
// 10 degrees behind its tip at radius 0.8. A pixel looks at the one tooth
// whose gap it is in (the gap's middle moves with the radius, as the teeth
// lean), measured in the frame unrolled along the radius, where the sides
// are straight lines; beyond the tip the distance is to the tip itself.
float sdWheel(float r, float a) {
    float mid = (6.0 + 35.0 * (1.0 - clamp(r, 0.8, 1.0))) * DEG;
    float al = a - 96.0 * DEG - mid;
    al -= (floor(al * (1.0 / PITCH)) + 1.0) * PITCH;
    vec2 v = vec2(r - 1.0, r * (al + mid));
    bool beyond = dot(v, vec2(-0.2, 0.05585)) < 0.0 && dot(v, vec2(-0.2, 0.13963)) < 0.0;
    float teeth = beyond ? length(v) : max(max(dot(v, vec2(-0.26896, -0.96316)), dot(v, vec2(0.57243, 0.81995))), 0.8 - r);
    float rim = abs(r - 0.745) - 0.06;
    float sa = mod(a + PI / 5.0, 2.0 * PI / 5.0) - PI / 5.0;
    float sa2 = sa * sa;
    float spoke = abs(r * sa * (1.0 - sa2 * (0.16666667 - sa2 * 0.00833333))) - 0.035 - 0.02 * smoothstep(0.5, 0.2, r);
    spoke = max(spoke, r - 0.72);
    float d = min(min(teeth, rim), min(r - 0.17, spoke));
    return max(d, 0.05 - r);   // arbor hole
}

// Pallets in the anchor's own frame (q relative to the pivot): annular
// sectors about the pivot, the locking face an arc of radius RHO (the left
// pallet is inside it, the right one outside, as the teeth move towards the
// pivot on the left and away on the right). The left one locks while its
// end reaches past 222 degrees, the right one while its end reaches below
// 318 (both less CLEAR). Their ends are cut back by 4 degrees from the
// locking corner, so the tooth that leaves a pallet's place as it swings in
// never meets it; their sides are radii 12 and 5 degrees from the locking
// end. The cuts are lines written out (unit normal, offset).
float sdPallets(vec2 q) {
    float len = length(q);
    float left = abs(len - (RHO - PALLET_W * 0.5)) - PALLET_W * 0.5;
    left = max(max(left, dot(q, vec2(0.89544, -0.44519)) + 0.36715),
               max(dot(q, vec2(-0.46175, 0.88701)), dot(q, vec2(0.70091, -0.71325))));
    float right = abs(len - (RHO + PALLET_W * 0.5)) - PALLET_W * 0.5;
    right = max(max(right, dot(q, vec2(-0.14429, -0.98954)) - 0.46648),
                max(dot(q, vec2(-0.70091, -0.71325)), dot(q, vec2(0.46175, 0.88701))));
    return min(left, right);
}

// The anchor, with q the point in its own frame relative to the pivot: a
// hub on the pivot, an arch over the wheel (concentric with it, clear of
// the teeth at any swing, its ends cut along radii at 41 degrees), bars
// from the arch ends (at 131 and 49 degrees on radius 1.2) into the pallets
// (at 211 and 330 degrees about the pivot), and the two pallets.
float sdAnchor(vec2 q) {
    vec2 w = q + PIVOT;   // from the wheel's centre
    float arch = max(abs(length(w) - 1.2) - 0.055, dot(vec2(abs(w.x), w.y), vec2(0.75471, -0.65606)));
    float hub = min(length(q) - 0.15, length(vec2(q.x, q.y - clamp(q.y, 1.2 - PIVOT.y, 0.0))) - 0.07);
    float holders = min(sdSegment(w, vec2(-0.78727, 0.90565), vec2(-0.71180, 0.91794)),
                        sdSegment(w, vec2(0.78727, 0.90565), vec2(0.84039, 0.86043))) - 0.045;
    float d = smin(smin(arch, hub, 0.05), holders, 0.03);
    d = smin(d, sdPallets(q), 0.012);
    return max(d, 0.045 - length(q));   // pivot hole
}

// The crutch hangs from the anchor arbor down behind the wheel to the
// pendulum rod, which it drives through the fork at its foot (q in the
// anchor's frame, relative to the pivot).
float sdCrutch(vec2 q) {
    float rod = length(vec2(q.x, q.y - clamp(q.y, -CRUTCH, -0.15))) - 0.012;
    vec2 f = q - vec2(0.0, -CRUTCH);
    return min(rod, max(abs(length(f) - 0.065) - 0.016, f.y - 0.01));
}

// ---------------------------------------------------------------- drawing

// Pen progress of a line drawn from start over 0.8 s.
float pen(float start, float t) { return smoothstep(start, start + 0.8, t); }

// A straight construction line a->b, dash-dot if dotted, drawn in by the
// pen from a: the distance to it where it is drawn, far away elsewhere.
float line(vec2 p, vec2 a, vec2 b, bool dotted, float reveal) {
    vec2 ab = b - a;
    float h = clamp(dot(p - a, ab) * (1.0 / dot(ab, ab)), 0.0, 1.0);
    float on = dotted ? dashes(h * length(ab), 0.16, true) : 1.0;
    return on * step(h, reveal) > 0.5 ? length(p - a - ab * h) : 1.0;
}

// A construction arc of radius rad about a centre at distance len and angle
// ang from the point: middle angle mid, half opening open, dash length in
// radians (0 solid), drawn in by the pen from its start: the distance to it
// where it is drawn, far away elsewhere. arcFrom takes the angle from the
// middle, a, already in -pi..pi.
float arcFrom(float len, float a, float rad, float open, float dash, float reveal) {
    float on = step(abs(a), open) * (dash > 0.0 ? dashes(a, dash, false) : 1.0);
    return on * step((a + open) * (0.5 / open), reveal) > 0.5 ? abs(len - rad) : 1.0;
}

float arc(float len, float ang, float rad, float mid, float open, float dash, float reveal) {
    return arcFrom(len, wrapAngle(ang - mid), rad, open, dash, reveal);
}

// An arrowhead: tip, pointing along dir, 0.06 long and 0.036 wide.
float arrow(vec2 p, vec2 tip, vec2 dir) {
    vec2 d = p - tip;
    float u = -dot(d, dir);
    return max((abs(dot(d, vec2(-dir.y, dir.x))) - 0.3 * u) * 0.958, u - 0.06);
}

// ---------------------------------------------------------------- lettering

// The lettering in a 3x5 pixel font, one glyph per int, top row in the
// high bits: "ORVALITH", "ANCHOR ESCAPEMENT", "30 TEETH", "DETAIL A  4:1".
const int TEXT[46] = int[46](31599, 27565, 23402, 11245, 18727, 29847, 29842, 23533,
                             11245, 27501, 14627, 23533, 31599, 27565, 0, 31143, 14478, 14627, 11245, 27556, 31143,
                             24557, 31143, 27501, 29842,
                             25230, 31599, 0, 29842, 31143, 31143, 29842, 23533,
                             27502, 31143, 29842, 11245, 29847, 18727, 0, 11245, 0, 0, 23497, 1040, 11415);

// Lettering and the title block's frame at screen point p; four samples per
// pixel give smooth glyph edges, counted only near the text. The samples
// sit on a 2x2 grid, so they share two glyph columns and two rows: two
// reads of the font serve all four, with no loop (a kept loop costs the
// software rasteriser more in bookkeeping than this costs in work). The
// caption waits for the detail view.
float lettering(vec2 p, float pxs, float perPx, float showCaption) {
    vec2 lo = vec2(1.40, 0.05), hi = vec2(1.765, 0.21);
    vec2 d = abs(p - 0.5 * (lo + hi)) - 0.5 * (hi - lo);
    float inside = step(max(d.x, d.y), 0.0);
    float ink = clamp(1.4 - abs(max(d.x, d.y)) * perPx, 0.0, 1.0);
    ink = max(ink, clamp(1.0 - abs(p.y - 0.115) * perPx, 0.0, 1.0) * inside);
    ink = max(ink, clamp(1.0 - abs(p.x - 1.655) * perPx, 0.0, 1.0) * inside * step(0.115, p.y));
    // The runs of text: top left corner, glyph pixel size, first glyph and
    // length (the glyph pixels per unit). The title, the title block's two
    // lines and its scale, the detail's caption.
    bool caption = p.y > 0.5;
    vec3 at = p.y < 0.11 ? vec3(1.452, 0.063, 1.0 / 0.0085) : p.y < 0.16 ? vec3(1.412, 0.128, 1.0 / 0.0036)
            : caption ? vec3(0.215, 0.712, 1.0 / 0.0045) : p.x < 1.66 ? vec3(1.412, 0.172, 1.0 / 0.0036) : vec3(1.672, 0.172, 1.0 / 0.0036);
    ivec2 run = p.y < 0.11 ? ivec2(0, 8) : p.y < 0.16 ? ivec2(8, 17) : caption ? ivec2(33, 8) : p.x < 1.66 ? ivec2(25, 8) : ivec2(43, 3);
    bool near = (p.x > 1.4 && p.y < 0.22) || (p.y > 0.7 && p.y < 0.74 && p.x < 0.5);
    vec2 g0 = (p - 0.25 * pxs - at.xy) * at.z;   // the samples' glyph pixel coordinates
    vec2 g1 = (p + 0.25 * pxs - at.xy) * at.z;
    vec2 gx = vec2(g0.x, g1.x), gy = vec2(g0.y, g1.y);
    vec2 col = floor(gx * 0.25);
    vec2 cx = gx - col * 4.0;
    int c0 = int(col.x), c1 = int(col.y);
    bool in0 = c0 >= 0 && c0 < run.y && cx.x < 3.0, in1 = c1 >= 0 && c1 < run.y && cx.y < 3.0;
    bool on0 = gy.x >= 0.0 && gy.x < 5.0, on1 = gy.y >= 0.0 && gy.y < 5.0;
    int w0 = in0 ? TEXT[run.x + (in0 ? c0 : 0)] : 0;
    int w1 = in1 ? TEXT[run.x + (in1 ? c1 : 0)] : 0;
    int b0 = 14 - int(cx.x), b1 = 14 - int(cx.y);
    int r0 = on0 ? int(gy.x) * 3 : 15, r1 = on1 ? int(gy.y) * 3 : 15;   // 15: a row that is not there
    int bits = ((w0 >> max(b0 - r0, 0)) & (r0 < 15 ? 1 : 0)) + ((w1 >> max(b1 - r0, 0)) & (r0 < 15 ? 1 : 0))
             + ((w0 >> max(b0 - r1, 0)) & (r1 < 15 ? 1 : 0)) + ((w1 >> max(b1 - r1, 0)) & (r1 < 15 ? 1 : 0));
    float cover = float(bits);
    return max(ink, near ? cover * (caption ? 0.25 * showCaption : 0.25) : 0.0);
}

// ---------------------------------------------------------------- timing plot

// sin and cos of a number of turns, to within 0.001: a parabola per half
// turn, sharpened. The built-ins cost the software rasteriser several times
// as much.
vec2 sinCos(float turns) {
    vec2 v = 2.0 * fract(vec2(turns, turns + 0.25)) - 1.0;
    vec2 w = 4.0 * v * (abs(v) - 1.0);
    return w * (0.775 + 0.225 * abs(w));
}

// A recorder's trace under the detail view, scrolling with time: the
// anchor's swing (a sine) and the wheel's travel (a staircase, one step a
// beat, wrapping every four teeth, the fourth at the top), with a mark at
// every beat and the pen at the right edge. Returns the coverage of the
// cream and of the warm ink.
// The traces and their slopes, which keep the lines even where they are
// steep, are in closed form; the wheel's little rebound is too small to
// show here.
vec2 timingPlot(vec2 p, float pxs, float perPx, float t) {
    vec2 lo = vec2(0.07, 0.775), hi = vec2(0.60, 0.955);
    vec2 d = abs(p - 0.5 * (lo + hi)) - 0.5 * (hi - lo);
    float frame = clamp(1.1 - abs(max(d.x, d.y)) * perPx, 0.0, 1.0);
    float mid = 0.5 * (lo.y + hi.y), h = hi.y - lo.y;
    const float SPAN = 3.0;   // seconds shown
    float w = hi.x - lo.x;
    float tau = t - SPAN + (p.x - lo.x) * (SPAN / w);
    float beat = (START + tau) * 2.0;
    float inside = step(max(d.x, d.y), 0.0);
    float axis = clamp(0.9 - abs(p.y - mid) * perPx, 0.0, 1.0) * dashes(p.x, 0.02, false);
    float ticks = clamp(1.0 - abs(fract(beat + 0.5) - 0.5) * (w / (2.0 * SPAN)) * perPx, 0.0, 1.0)
                * step(abs(p.y - hi.y), 0.012);
    const float WINDOW = 2.0 * asin(CLEAR / SWING) / PI;
    float n = floor(beat + WINDOW);
    float x = clamp((beat - (n - WINDOW)) * (1.0 / WINDOW), 0.0, 1.0);
    float travel = 1.0 - fract((1.0 - n - x * x) * 0.25);
    float dTravel = x * (1.0 - step(1.0, x)) * (0.5 / WINDOW);   // per beat
    vec2 swing = sinCos(0.5 * beat + 0.25 * WINDOW);
    float perX = 2.0 * SPAN / w;   // beats per screen unit
    vec2 y = vec2(mid - 0.38 * h * swing.x, hi.y - 0.1 * h - 0.8 * h * travel);
    vec2 slope = vec2(-0.38 * h * PI * swing.y, -0.8 * h * dTravel) * perX;
    vec2 dist = abs(p.y - y) * inversesqrt(1.0 + slope * slope);
    // Where the staircase wraps, within a pixel, draw nothing.
    dist.y = min(travel, 1.0 - travel) < dTravel * perX * pxs ? 1.0 : dist.y;
    vec2 trace = clamp(1.3 - dist * perPx, 0.0, 1.0) * step(0.0, tau) * inside;
    // The pen: a dot on each trace at the right edge.
    vec2 penAt = vec2(length(p - vec2(hi.x, mid - 0.38 * h * now.y)), length(p - vec2(hi.x, hi.y - 0.1 * h - 0.8 * h * (1.0 - fract(-now.x * 0.25)))));
    trace = max(trace, clamp(2.7 - penAt * perPx, 0.0, 1.0));
    return vec2(max(max(frame, axis * inside), max(ticks, trace.x)), trace.y) * step(max(d.x, d.y), 0.02);
}

// ---------------------------------------------------------------- main

// The fitted ACES tone curve (soft toe, gentle shoulder) after an exposure
// of 1.5, followed by the 1/2.2 gamma: one rational curve under a square
// root, within 0.3/255 of the two applied in turn.
vec3 toneMap(vec3 x) {
    return sqrt(clamp((x * (0.096683 + 6.608684 * x)) / (0.14 + x * (1.012528 + 6.415017 * x)), 0.0, 1.0));
}

void main() {
    float t = iTime;
    float beat = (START + t) * 2.0;
    float scale = view.x;
    float kick = beatLight.x;

    // The magnified detail of the left pallet, a disc on the left; inside
    // it the drawing is seen at four times the size, without dimensions.
    float pxMain = abs(dFdx(drawing.x)) + abs(dFdy(drawing.x));
    float pxs = abs(dFdx(screen.x)) + abs(dFdy(screen.x));
    // Pixels per unit, for the lines' ramps: one division serves all (the
    // drawing is the screen scaled).
    float perPxMain = 1.0 / pxMain;
    float perPxs = perPxMain * scale;
    float insetR = view.w;
    float dInset = length(screen - INSET_C) - insetR;
    bool detail = dInset < 0.0;
    vec2 p = detail ? magnified : drawing;
    float units = detail ? scale * (1.0 / MAG) : scale;
    float px = detail ? pxMain * (1.0 / MAG) : pxMain;
    float perPx = detail ? perPxMain * MAG : perPxMain;
    // Line widths follow the picture size, never thinner than a pixel; in
    // pixels they are the same in the detail (units and pixels both shrink).
    float lwPx = max(0.0019 * scale * perPxMain, 0.7);
    float twPx = max(lwPx * 0.5, 0.45);
    float lwEdge = 0.5 + lwPx, twEdge = 0.5 + twPx;

    // The parts: the wheel in polar coordinates of its own frame, the
    // anchor and the crutch in the anchor's frame about the pivot.
    // One inverse square root gives the radius and, for the sheen, its inverse.
    float perR = inversesqrt(max(dot(p, p), 1e-12));
    float r = dot(p, p) * perR;
    float aw = angleOf(p.y, p.x);
    float a = wrapAngle(aw - anchorTurn.z);
    vec2 pp = p - PIVOT;
    vec2 qa = vec2(anchorTurn.x * pp.x + anchorTurn.y * pp.y, anchorTurn.x * pp.y - anchorTurn.y * pp.x);
    float dW = sdWheel(r, a), dA = sdAnchor(qa), dC = sdCrutch(qa);
    float wheelIn = clamp(0.5 - dW * perPx, 0.0, 1.0);
    float anchorIn = clamp(0.5 - dA * perPx, 0.0, 1.0);
    float crutchIn = clamp(0.5 - dC * perPx, 0.0, 1.0);
    // Their drop shadow on the paper once they are metal, down and to the
    // right by the same amount on screen in the detail: the distance there,
    // from the distance here and its gradient.
    float dMin = min(min(dW, dA), dC);
    vec2 slopeMin = vec2(dFdx(dMin), dFdy(dMin)) * perPx;
    float dS = dMin + dot(slopeMin, vec2(-0.035 / 2.6, 0.045 / 2.6) * units);
    float shadow = clamp(0.5 - dS / (px + (0.02 / 2.6) * units), 0.0, 1.0);

    // Pen reveal: the wheel by angle round its centre, the anchor round its
    // pivot, the crutch downwards.
    float lenP = length(pp);
    float aP = angleOf(pp.y, pp.x);
    float outline = max(ink(dW, lwEdge, perPx) * step(fract(aw * (0.5 / PI) + 0.25), smoothstep(0.25, 1.5, t)),
                        ink(dA, lwEdge, perPx) * step(fract(aP * (0.5 / PI) + 0.75), smoothstep(0.7, 1.9, t)));
    // The crutch is behind the wheel: a hidden (dashed) line where the wheel
    // covers it.
    float behind = step(r, 1.02);
    float thin = ink(dC, twEdge, perPx) * step((PIVOT.y - p.y) * (1.0 / (CRUTCH + 0.1)), smoothstep(1.2, 2.2, t))
               * mix(1.0, dashes(p.y, 0.07, false), behind) * (1.0 - step(dA, 0.0));
    float hidden = behind * crutchIn;

    // Section hatching on the anchor.
    float hatchLine = clamp(0.5 + 0.8 * twPx - abs(fract((qa.x + qa.y) * (1.0 / 0.045)) - 0.5) * (0.045 * perPx), 0.0, 1.0);
    float hatch = hatchLine * anchorIn * smoothstep(2.0, 3.0, t);

    // Construction lines: the tip circle, the pallet circle where the
    // pallets work, the centre lines and the tangents from the pivot to the
    // locking points; then the dimensions (left out of the detail view): the
    // pallet span with its extension lines and arrows, and the rocking and
    // turning symbols. The drawing is symmetric about the wheel's vertical
    // centre line, so mirrored pairs are one line at |x|.
    vec2 pm = vec2(abs(p.x), p.y);
    // The pallet circle's two working arcs are such a pair too: the left one
    // is the right one in the mirror, its angle from the middle (and so its
    // dashes and the pen's way) reversed.
    float penCentre = pen(-0.3, t);
    float aPm = pp.x < 0.0 ? (aP > 0.0 ? PI : -PI) - aP : aP;
    float aPallet = wrapAngle(aPm + 0.7330);
    float constr = min(arc(r, aw, 1.0, 0.0, PI, 0.07, pen(0.0, t)),
                       arcFrom(lenP, pp.x < 0.0 ? -aPallet : aPallet, RHO, 0.384, 0.09, pen(0.1, t)));
    constr = min(constr, line(pm, PIVOT, vec2(0.8364, 0.5925), false, pen(0.2, t)));
    constr = min(constr, line(p, vec2(-1.25, 0.0), vec2(1.25, 0.0), true, penCentre));
    constr = min(constr, line(p, vec2(0.0, -1.25), vec2(0.0, 1.7), true, penCentre));
    constr = min(constr, line(p, vec2(-0.35, 1.3456), vec2(0.35, 1.3456), true, penCentre));
    float penDims = detail ? -1.0 : pen(1.8, t);
    float dims = min(min(arc(r, aw, 1.22, 1.5708, 0.733, 0.0, penDims), arc(r, aw, 1.14, -2.3562, 0.349, 0.0, penDims)),
                     min(arc(lenP, aP, 0.3, 1.5708, 0.489, 0.0, penDims), line(pm, vec2(0.6892, 0.7654), vec2(0.8498, 0.9438), false, penDims)));
    float arrows = min(min(arrow(pm, vec2(0.8163, 0.9066), vec2(0.7431, -0.6691)),
                           arrow(pm, vec2(0.1408, 1.6105), vec2(0.8829, -0.4695))),
                       arrow(p, vec2(-1.0332, -0.4818), vec2(-0.4226, 0.9063)));
    thin = max(thin, max(ink(min(constr, dims), twEdge, perPx),
                         clamp(0.5 - arrows * perPx, 0.0, 1.0) * smoothstep(1.8, 2.6, t) * (detail ? 0.0 : 1.0)));

    // A ring spreading from the locking point at every tick.
    float n = floor(beat + 0.02);
    float age = (beat - n) * 0.5;   // seconds since the tick
    vec2 lockPt = vec2(mod(n, 2.0) < 0.5 ? -0.66913 : 0.66913, 0.74314);   // +-42 degrees on the tip circle
    float ringR = 0.015 + age * (detail ? 0.35 : 0.6);
    float accent = ink(length(p - lockPt) - ringR, 0.5 + 1.3 * twPx, perPx) * exp(-age * 9.0) * smoothstep(0.8, 1.4, t);

    // Paper: blueprint blue with mottling, a faint grid that breathes with
    // the kick (on every other beat, the tock), and a vignette.
    // One read of noiseTex serves the paper's mottling, or on the metal the
    // grain: turned rings on the wheel, straight grain on the anchor. The
    // noise is smooth next to a texel, so one nearest tap is enough.
    float solid = max(wheelIn, anchorIn);
    bool onAnchor = anchorIn > 0.5;
    vec2 grainUV = onAnchor ? vec2(qa.x * 0.08, qa.y * 1.9) + 0.3 : vec2(r * 1.7, a * 0.02 + 0.5);
    vec3 nz = texture(noiseTex, fract(t > 9.7 && solid > 0.0 ? grainUV : screen * 0.55 + vec2(0.1, 0.3))).rgb;
    vec3 paper = mix(PAPER_DARK, PAPER_LIGHT,
                     0.55 + 0.35 * (nz.r - 0.5) + 0.15 * (nz.b - 0.5));
    vec2 gd = abs(fract(drawing * 4.0 - 0.5) - 0.5) * 0.25;
    vec2 gd2 = abs(fract(drawing - 0.5) - 0.5);
    float grid = 0.10 * clamp(0.85 - min(gd.x, gd.y) * perPxMain, 0.0, 1.0)
               + 0.16 * clamp(1.0 - min(gd2.x, gd2.y) * perPxMain, 0.0, 1.0);
    paper = mix(paper, GRID_BLUE, grid * (0.7 + 0.6 * kick) * mix(0.5, 1.0, smoothstep(0.0, 0.8, t)));

    // A front spreads from the wheel's centre with the closing roll; behind
    // it the drawing is metal and the paper is night.
    float front = beatLight.y;
    float fromO = length(screen - view.yz);
    float brassT = smoothstep(front + 0.06, front - 0.06, fromO);
    float glowX = (fromO - front) * (1.0 / 0.018);
    float frontGlow = exp(-glowX * glowX) * step(9.8, t) * (1.0 - smoothstep(11.5, 11.9, t));
    vec3 ground = mix(paper, NIGHT * (0.75 + 0.5 * nz.r), brassT);

    // Light fill of the parts in the drawing, hatched anchor.
    vec3 col = mix(ground, mix(ground, CREAM, 0.07), solid * smoothstep(1.8, 2.6, t) * (1.0 - brassT));
    col = mix(col, CREAM, hatch * 0.55 * (1.0 - brassT));

    // Brass: the grain read above, bevelled edges lit from the upper left, a
    // drop shadow. The bevel's slope is the gradient of the part's distance.
    float dPart = onAnchor ? dA : dW;
    vec2 g = vec2(dFdx(dPart), dFdy(dPart));
    col *= 1.0 - 0.7 * shadow * brassT * (1.0 - solid);
    float tone = nz.g;
    vec3 albedo = mix(BRASS_DARK, BRASS_LIGHT, tone) * 0.65;
    g *= inversesqrt(max(dot(g, g), 1e-12));
    float bevel = 1.0 - smoothstep(0.0, 0.03, -dPart);
    vec3 nrm = normalize(vec3(g * bevel * 1.5, 1.0));
    const vec3 L = vec3(-0.54259, 0.64124, 0.54259);   // light from the upper left
    const vec3 H = vec3(-0.30891, 0.36508, 0.87823);   // half way to the viewer
    float diff = max(dot(nrm, L), 0.0);
    float specular = max(dot(nrm, H), 0.0);
    specular *= specular;
    specular *= specular;
    specular *= specular;
    specular *= specular;
    specular *= specular;   // a power of 32
    // Turned faces shine in a band across the axis, fixed to the light
    // while the grain turns underneath.
    float sheen = abs(dot(p, vec2(-0.66628, 0.74571))) * perR;
    sheen *= sheen;
    sheen *= sheen;
    sheen *= sheen * (onAnchor ? 0.3 : 1.0);
    vec3 brass = albedo * (0.10 + 0.55 * diff + 0.9 * sheen * (0.6 + 0.8 * tone)) + vec3(1.0, 0.8, 0.5) * specular * 0.9;
    col = mix(col, brass, solid * brassT);
    col = mix(col, albedo * 0.25, crutchIn * (1.0 - hidden) * (1.0 - solid) * brassT);

    // Ink: cream lines on blue; behind the front they become faint chalk.
    col = mix(col, CREAM * (1.0 + 0.3 * kick), thin * 0.55 * (1.0 - 0.65 * brassT));
    col = mix(col, CREAM, outline * 0.95 * mix(1.0, 0.35, brassT));
    col = mix(col, WARM * 1.4, accent);
    col += WARM * frontGlow * (0.25 + 1.5 * max(outline, thin));

    // The detail disc: a shadowed rim, the circle it magnifies on the
    // drawing and a leader line between them.
    col *= 1.0 - 0.35 * smoothstep(0.03, 0.0, dInset) * step(0.0, dInset) * step(0.0, insetR - 1e-4);
    float fr = insetR * (1.0 / MAG);
    float overlay = max(clamp(1.6 - abs(dInset) * perPxs, 0.0, 1.0),
                        clamp(1.3 - abs(length(screen - focusScreen) - fr) * perPxs, 0.0, 1.0) * step(0.0, dInset));
    // The leader runs on the line between the two centres, from the disc's
    // rim to the circle's.
    vec2 toFocus = focusScreen - INSET_C;
    float perFocus = inversesqrt(dot(toFocus, toFocus));
    vec2 dir = toFocus * perFocus;
    vec2 fromC = screen - INSET_C;
    float along = clamp(dot(fromC, dir), insetR, dot(toFocus, toFocus) * perFocus - fr);
    overlay = max(overlay, clamp(1.1 - length(fromC - dir * along) * perPxs, 0.0, 1.0));
    overlay *= step(1e-4, insetR);
    overlay = max(overlay, lettering(screen, pxs, perPxs, step(0.2, insetR)) * smoothstep(2.2, 3.2, t));
    vec2 trace = timingPlot(screen, pxs, perPxs, t) * smoothstep(3.6, 4.6, t);
    overlay = max(overlay, trace.x);
    col = mix(col, CREAM, overlay * 0.9 * (1.0 - 0.6 * brassT));
    col = mix(col, WARM * 1.2, trace.y * (1.0 - 0.5 * brassT));

    // Fade up from the dark of the weights.
    vec2 vq = vec2(screen.x * (1.0 / 1.8) - 0.5, screen.y - 0.5);
    col *= (1.0 - 0.45 * smoothstep(0.3, 0.85, length(vq * vec2(1.5, 1.0)))) * beatLight.z;
    col = toneMap(col);
    // Dither before quantising: interleaved gradient noise, moved each frame.
    col += (fract(52.98292 * fract(dot(gl_FragCoord.xy + fract(t) * 71.0, vec2(0.06711056, 0.00583715)))) - 0.5) * (1.0 / 255.0);
    fragColor = vec4(col, 1.0);
}
