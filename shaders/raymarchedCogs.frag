// raymarchedCogs: a clock's gear train, ray-marched. Eight brass wheels and
// pinions on six steel arbors stand over a striped movement plate set with
// rubies. Wheels that touch share one tooth size and turn the opposite way,
// their centres at the sum of their pitch radii; two arbors carry a wheel and
// a pinion on two levels, as in a real train. The train steps forward by one
// tooth on every tick of the music and settles with a small recoil. A warm
// lamp throws soft shadows; occlusion darkens the roots of the teeth and
// whatever lies under a wheel; the brass reflects the lamp and the dark room;
// fog swallows the distance. The camera glides along the train, rising, and
// ends looking almost straight down, which is where the next scene picks up.
//
// Every wheel is a flat outline given thickness, so the march works level by
// level: a ray enters a level's slab through its top face (inside an outline:
// a hit on the face) or is sphere-traced through the slab with the outline's
// 2D distance until it meets a flank. Shadows follow the lamp's ray to the
// middle of each level above. Arbors and collars are upright cylinders, met
// exactly, but only those of the arbor the ray passes closest to.
//
// What keeps this within reach of a software renderer, which runs every
// line for every pixel and only ends loops early: each level's four wheels
// sit in the four lanes of a vector, so finding the nearest is a handful of
// vector operations; every loop turn evaluates the outline of one wheel only
// (where two meshing wheels overlap, the other takes the next turn), and
// with its gradient, so normals cost no extra samples; and samples that
// cannot touch a wheel (found from the bounding circles before the loop)
// are not taken at all.
#version 330 compatibility

uniform float iTime;
in vec2 uv;
flat in vec3 eye;                   // the camera, from the vertex shader
in vec3 ray;                        // this pixel's ray, not normalised
flat in vec4 wx[2], wy[2], wa[2];   // by level, one wheel per lane: centre x, y, angle
flat in vec4 lamp;                  // direction to the lamp, its gain
flat in vec4 lean;                  // the lamp's ray: sideways offset and penumbra per unit of height; |xy|^2
out vec4 fragColor;

const float TAU = 6.28318531;

// The wheels by level, one per lane: tooth count, module (tooth size) and
// spokes (0: solid). The lower level: the great wheel, its pinion, the
// second wheel, the small pinion; the upper one: the wheel above the
// great wheel's pinion, a pinion over the great wheel's rim, the wheel
// above the small pinion, the last pinion.
const vec4 TEETH[2] = vec4[2](vec4(40.0, 15.0, 30.0, 10.0), vec4(32.0, 12.0, 36.0, 20.0));
const vec4 MODULE[2] = vec4[2](vec4(0.08), vec4(0.055, 0.055, 0.06, 0.06));
const vec4 SPOKES[2] = vec4[2](vec4(5.0, 0.0, 5.0, 0.0), vec4(4.0, 0.0, 4.0, 0.0));
// The arbors stand under the lower level's wheels and under the upper
// level's lanes 1 and 3 (its other two share an arbor with the lower
// level); the tops of the first four.
const vec4 ARBOR_TOP = vec4(0.31, 0.59, 0.31, 0.59);

vec3 L;

// the radii of the circles through the tips of the teeth
vec4 outer(int l) { return (0.5 * TEETH[l] + 1.0) * MODULE[l]; }
float levelZ(float lv) { return lv < 0.5 ? 0.20 : 0.48; }
float levelTop(float lv) { return lv < 0.5 ? 0.25 : 0.525; }

// atan(y, x) by a short polynomial (error about 1e-5 rad): the library one
// is several times dearer on a software renderer.
float fastAtan2(float y, float x) {
    float ax = abs(x), ay = abs(y);
    float a = min(ax, ay) / max(max(ax, ay), 1e-20);
    float s = a * a;
    float r = ((-0.0464964749 * s + 0.15931422) * s - 0.327622764) * s * a + a;
    r = ay > ax ? 1.57079637 - r : r;
    r = x < 0.0 ? 3.14159274 - r : r;
    return y < 0.0 ? -r : r;
}

// Flat profile of one wheel at p, relative to its centre, turned by ang:
// signed distance and its gradient. Teeth by polar repetition, straight
// flanks at the 20 degree pressure angle, a root fillet, and spokes left
// between rounded windows from hub to rim.
vec3 gear2D(vec2 p, float n, float m, float spokes, float ang) {
    float rp = 0.5 * n * m;
    float r2 = max(dot(p, p), 1e-10), ir = inversesqrt(r2);
    float r = r2 * ir;
    vec2 er = p * ir;
    vec2 et = vec2(-er.y, er.x);
    float a = fastAtan2(p.y, p.x) - ang;
    float la = a - floor(a * n * (1.0 / TAU) + 0.5) * (TAU / n);   // |la| <= pi/10
    // cos and sin of the angle from the tooth axis; short series suffice
    float l2 = la * la;
    vec2 cs = vec2(1.0 - l2 * (0.5 - l2 * (1.0 / 24.0)), la - la * l2 * (1.0 / 6.0));
    vec2 q = r * cs;
    vec2 ax = cs.x * er - cs.y * et;               // the tooth's axis
    float fl = (abs(q.y) - 0.74 * m + (q.x - rp) * 0.364) * 0.94;   // flank, narrowing outwards
    float tip = q.x - rp - m;
    vec2 gt = fl > tip ? 0.94 * (0.364 * ax + sign(q.y) * vec2(-ax.y, ax.x)) : ax;
    float k = 0.25 * m;                            // fillet at the tooth root
    float tooth = max(fl, tip);
    float root = r - rp + 1.25 * m;
    float h = clamp(0.5 + (tooth - root) * (0.5 / k), 0.0, 1.0);
    vec3 d = vec3(mix(tooth, root, h) - k * h * (1.0 - h), mix(gt, er, h));
    // The windows between the spokes: a rounded box in (radius, distance
    // from the nearest spoke's axis).
    float ls = a - floor(a * spokes * (1.0 / TAU) + 0.5) * (TAU / max(spokes, 1.0));   // |ls| <= pi/4
    float s2 = ls * ls;
    float sn = ls - ls * s2 * (1.0 / 6.0) * (1.0 - s2 * (1.0 / 20.0));
    float cn = 1.0 - s2 * (0.5 - s2 * (1.0 / 24.0));
    vec2 gs = sign(ls) * (sn * er + cn * et);       // gradient of the distance from the spoke
    vec3 e = vec3(0.27 * rp - r, r - 0.84 * rp + 1.25 * m, 0.125 * rp - r * abs(sn));
    vec3 ep = max(e, 0.0);
    float le = length(ep);
    float em = max(e.x, max(e.y, e.z));
    // (deep inside a window, where le is 0, the gradient comes out 0: no ray
    // meets a wheel there, so no normal is ever taken from it)
    vec2 gw = ((ep.y - ep.x) * er - ep.z * gs) * (1.0 / max(le, 1e-6));
    float win = le + min(em, 0.0) - 0.05 * rp;
    return (spokes > 0.5 && -win > d.x) ? vec3(-win, -gw) : d;
}

// v's lane picked by the first true of at (lane 3 when none is)
float pick(vec4 v, bvec3 at) { return at.x ? v.x : (at.y ? v.y : (at.z ? v.z : v.w)); }

// Whether xy lies within m (m >= 0) of a bounding circle of level l's wheels.
// Compared squared: no square roots, which are dear on a software renderer.
bool near(vec2 xy, int l, float m) {
    vec4 dx = xy.x - wx[l], dy = xy.y - wy[l], rm = outer(l) + m;
    return any(lessThan(dx * dx + dy * dy, rm * rm));
}

// The sample to take after the last one finished (see the march loop): the
// lower level if the ray may meet a wheel there, then the shadows of the
// levels above the point met where a wheel may stand in the lamp's way (the
// upper level's only where the lower one left some light), or 4 when there
// is nothing left to do. cs1, cs0: whether the lamp's ray from the plate
// passes near a wheel at the two levels, cf1 from the lower level's top.
int nextSample(int last, bool need0, int kind, int id, float z, bool cs1, bool cs0, bool cf1,
               float shadow) {
    bool s1 = z < 0.45 && (kind != 0 || cs1) && (kind != 1 || id > 3 || cf1);
    bool s0 = z < 0.17 && (kind != 0 || cs0);
    return last < 1 && need0 ? 1 : (last < 2 && s0 ? 2 : (last < 3 && s1 && shadow > 0.02 ? 3 : 4));
}

// Where a ray from above first meets an upright cylinder of radius rad
// between heights z0 and z1: x = distance (1e9 if missed), y = 1 on the top
// cap, 0 on the side. The ray is inside the endless cylinder from ti to to
// and between the heights from tt to tb; the cylinders of one arbor share
// most of this work. irz is 1 / -rd.z.
vec2 cylinder(vec3 ro, vec3 rd, float irz, vec2 c, float rad, float z0, float z1) {
    vec2 oc = ro.xy - c;
    float ia = 1.0 / max(dot(rd.xy, rd.xy), 1e-8), b = dot(oc, rd.xy) * ia;
    float h = b * b - (dot(oc, oc) - rad * rad) * ia;
    float sq = sqrt(max(h, 0.0));
    float ti = -b - sq, tt = (ro.z - z1) * irz;
    float te = max(ti, tt);
    return vec2(h > 0.0 && te > 0.0 && te < min(sq - b, (ro.z - z0) * irz) ? te : 1e9, tt > ti ? 1.0 : 0.0);
}

// The room seen in reflections: dark, warm near the lamp, a cool hint of a
// window behind the viewer. "rough" widens the lamp's lobe.
vec3 environment(vec3 d, float rough) {
    float k = max(dot(d, L), 0.0);
    vec3 c = mix(vec3(0.010, 0.008, 0.010), vec3(0.055, 0.038, 0.026), smoothstep(-0.3, 0.9, d.z));
    c += vec3(0.07, 0.045, 0.025) * (1.0 - abs(d.z)) * (0.6 + 0.4 * k);
    // the lobe pow(k, n) as exp(n ln k), ln k by its Pade form near 1
    float lobe = exp(mix(60.0, 10.0, rough) * 2.0 * (k - 1.0) / (k + 1.0));
    float k2 = k * k;
    c += lamp.w * vec3(1.0, 0.66, 0.32) * (lobe * mix(9.0, 2.0, rough) + k2 * k2 * k * 0.35);
    float w = max(dot(d, vec3(0.3495, -0.8987, 0.2496)), 0.0);
    return c + vec3(0.06, 0.10, 0.28) * (w * w * w);
}

void main() {
    float t = iTime;
    L = lamp.xyz;
    vec3 ro = eye;
    vec3 rd = normalize(ray);

    vec3 fogCol = vec3(0.010, 0.011, 0.024);
    vec3 col = fogCol;
    if (rd.z < -1e-4) {
        // Divisions are dear on a software renderer: the ray's two
        // reciprocals serve all the distances along it below.
        float irz = 1.0 / -rd.z;
        float tBest = ro.z * irz;                 // the plate
        int id = -1;                              // the wheel met (level * 4 + lane), or -1
        int kind = 0;                             // 0 plate, 1 face, 2 flank, 3 cap, 4 cylinder side
        vec3 cyl = vec3(0.0);                     // centre and 1 / radius of the cylinder met
        float lenxy = max(length(rd.xy), 1e-4), ilen = 1.0 / lenxy;
        vec2 dxy = rd.xy * ilen;
        vec2 pp = ro.xy + rd.xy * tBest;
        // The arbors: four under the lower level's wheels, two more under
        // the upper level's lanes 1 and 3. Only the first one whose stack
        // the ray passes through, inside the radius of the ruby's setting at
        // its foot and below the arbor's top, can be met (they stand far
        // enough apart).
        vec4 ax = wx[0], ay = wy[0];
        vec2 bx = vec2(wx[1].y, wx[1].w), by = vec2(wy[1].y, wy[1].w);
        float k0 = ro.x * dxy.y - ro.y * dxy.x, k1 = dot(ro.xy, dxy);
        vec4 along = (ax * dxy.x + ay * dxy.y - k1) * ilen;       // where the ray passes closest
        vec2 along2 = (bx * dxy.x + by * dxy.y - k1) * ilen;
        along = mix(vec4(1e9), along, lessThan(abs(k0 - ax * dxy.y + ay * dxy.x), vec4(0.14)));
        along2 = mix(vec2(1e9), along2, lessThan(abs(k0 - bx * dxy.y + by * dxy.x), vec2(0.14)));
        // ... and the ray must have sunk below the arbor's top by then
        along = mix(vec4(1e9), along, greaterThan(along + 0.14 * ilen, (ro.z - ARBOR_TOP) * irz));
        along2 = mix(vec2(1e9), along2, greaterThan(along2 + 0.14 * ilen, vec2((ro.z - 0.59) * irz)));
        float ta = min(min(min(along.x, along.y), min(along.z, along.w)), min(along2.x, along2.y));
        // picks the arbor (by selects, cheaper than products with a mask)
        bvec4 s4 = equal(along, vec4(ta));
        bool s2 = along2.x == ta, under = s4.x || s4.z;   // under = below a wheel of the upper level
        vec2 c = s4.x ? vec2(ax.x, ay.x) : (s4.y ? vec2(ax.y, ay.y) : (s4.z ? vec2(ax.z, ay.z) :
                 (s4.w ? vec2(ax.w, ay.w) : (s2 ? vec2(bx.x, by.x) : vec2(bx.y, by.y)))));
        bool lower = s4.x || s4.y || under || s4.w;       // an arbor of the lower level's wheels
        vec2 h = cylinder(ro, rd, irz, c, 0.045, 0.0, under ? 0.31 : 0.59);
        if (ta < 1e8 && h.x < tBest) { tBest = h.x; kind = h.y > 0.5 ? 3 : 4; cyl = vec3(c, 1.0 / 0.045); }
        // the collars that fix the wheels on the arbor, on each level
        h = cylinder(ro, rd, irz, c, 0.1, 0.122, 0.278);
        if (ta < 1e8 && lower && h.x < tBest) {
            tBest = h.x;
            id = s4.x ? 0 : (s4.y ? 1 : (s4.z ? 2 : 3));
            kind = h.y > 0.5 ? 3 : 4;
            cyl = vec3(c, 10.0);
        }
        h = cylinder(ro, rd, irz, c, 0.1, 0.407, 0.553);
        if (ta < 1e8 && !under && h.x < tBest) {
            tBest = h.x;
            id = s4.y ? 4 : (s4.w ? 6 : (s2 ? 5 : 7));
            kind = h.y > 0.5 ? 3 : 4;
            cyl = vec3(c, 10.0);
        }
        // a ruby in a gold setting at the arbor's foot, where the plate shows
        vec2 jc = (pp - c) / 0.095;
        float jewel = ta < 1e8 ? dot(jc, jc) : 1e3;

        // Before any outline is looked at: how far each point the march
        // could look at lies outside the bounding circles of that level's
        // wheels. Samples that cannot touch a wheel are skipped.
        vec3 p = ro + rd * tBest;                 // the point met so far
        float slab = lenxy * irz;                 // sideways travel per unit of height
        float t1 = (ro.z - 0.525) * irz, t0 = (ro.z - 0.25) * irz;
        vec2 p1 = ro.xy + rd.xy * t1, p0 = ro.xy + rd.xy * t0;
        vec2 lxy = lean.xy;
        bool c1 = near(p1, 1, 0.09 * slab + 0.01), need0 = near(p0, 0, 0.1 * slab + 0.01) && t0 < tBest;
        bool cs1 = near(p.xy + lxy * 0.48, 1, 0.004 + 0.48 * lean.z), cs0 = near(p.xy + lxy * 0.20, 0, 0.004 + 0.2 * lean.z);
        bool cf1 = near(p0 + lxy * 0.23, 1, 0.004 + 0.23 * lean.z);
        // All the work on the wheels' outlines is done by one loop, so that
        // their code is compiled only once. It steps through a short list of
        // samples: 0 marches the ray through the upper level, 1 through the
        // lower one; there the ray enters a level's slab through its top face
        // (inside an outline: a hit on the face) or is sphere-traced through
        // the slab with the outline's 2D distance until it meets a flank.
        // 2 and 3 follow the lamp's ray from the point met to the middle
        // plane of the lower and upper level and measure how far inside an
        // outline it lands there: a soft shadow whose penumbra widens with
        // the distance, as under a real lamp. Each turn looks at the nearest
        // wheel of the level; where the march finds a second one reaching
        // the point too (two meshing wheels), it is looked at on the next
        // turn.
        int pc = c1 && t1 < tBest ? 0 : -1;
        int last = 0;                             // the last sample finished
        float tt = t1, tout = min(t1 + 0.09 * irz, tBest);
        bool entry = true;
        vec3 hit = vec3(0.0, 1.0, 0.0);           // outline distance and gradient at the hit
        float shadow = 1.0;
        int skip = -1;                            // the wheel looked at first, where two reach
        vec3 dPrev = vec3(1e3);
        if (pc < 0) pc = nextSample(last, need0, kind, id, p.z, cs1, cs0, cf1, shadow);
        int n = 48 + int(step(1e9, t));
        for (int s = 0; s < n; s++) {
            if (pc == 4) break;
            if (pc == 1 && entry) { tt = t0; tout = min(t0 + 0.1 * irz, tBest); }
            bool up = pc == 0 || pc == 3;
            float lv = up ? 1.0 : 0.0;
            p = ro + rd * tBest;
            float dz = levelZ(lv) - p.z;
            vec2 xy = pc < 2 ? ro.xy + rd.xy * tt : p.xy + lxy * dz;
            // the level's nearest wheel, and how far off the next one is
            vec4 X = up ? wx[1] : wx[0], Y = up ? wy[1] : wy[0];
            vec4 dx = xy.x - X, dy = xy.y - Y;
            vec4 rk = sqrt(dx * dx + dy * dy) - (up ? outer(1) : outer(0));
            rk = mix(rk, vec4(1e3), equal(vec4(0.0, 1.0, 2.0, 3.0), vec4(float(skip) - 4.0 * lv)));
            // the nearest (r0, lane k) and the second nearest (r1) by a
            // sorting network; lane k's values are then picked by selects,
            // cheaper than products with a one-hot vector
            vec2 lo = min(rk.xz, rk.yw), hi = max(rk.xz, rk.yw);
            float r0 = min(lo.x, lo.y), r1 = min(max(lo.x, lo.y), min(hi.x, hi.y));
            bvec3 at = equal(rk.xyz, vec3(r0));
            float k = at.x ? 0.0 : (at.y ? 1.0 : (at.z ? 2.0 : 3.0));
            // (module and spokes as in MODULE and SPOKES, written out by
            // their pattern, which costs fewer selects: spoked wheels in
            // lanes 0 and 2, one module below and one per pair of lanes above)
            vec3 dg = gear2D(vec2(pick(dx, at), pick(dy, at)), pick(up ? TEETH[1] : TEETH[0], at),
                             up ? (at.x || at.y ? 0.055 : 0.06) : 0.08,
                             at.x || (at.z && !at.y) ? (up ? 4.0 : 5.0) : 0.0, pick(up ? wa[1] : wa[0], at));
            int wi = int(lv * 4.0 + k);
            if (dPrev.x < dg.x) { dg = dPrev; wi = skip; }
            if (pc < 2 && skip < 0 && r1 < 0.0012 * tt) {   // the other wheel's turn is next
                skip = wi; dPrev = dg;
                continue;
            }
            skip = -1;
            dPrev = vec3(1e3);
            float d = min(dg.x, r1);
            if (pc < 2) {
                bool met = entry ? d < 0.0 : d < 0.0012 * tt;
                if (met && tt < tBest) {
                    tBest = tt;
                    kind = entry ? 1 : 2;
                    hit = dg;
                    id = wi;
                    pc = -1;
                    last = 1;
                } else {
                    entry = false;
                    tt += d * ilen;               // the outline is at least d away sideways
                    // past the slab, or into a wheel behind something nearer
                    if (met || tt > tout) {
                        last = met ? 1 : pc;
                        pc = -1;
                        entry = true;
                    }
                }
            } else {
                shadow *= smoothstep(-1.0, 1.0, d / (0.004 + dz * lean.z));
                last = pc;
                pc = -1;
            }
            // choose the next sample here, so that the loop ends on this turn
            // when there is none
            if (pc < 0) pc = nextSample(last, need0, kind, id, rd.z * tBest + ro.z, cs1, cs0, cf1, shadow);
            if (pc == 4) break;
        }
        p = ro + rd * tBest;
        // the wheel met: its centre, level, tooth count and module
        float hitLv = id > 3 ? 1.0 : 0.0;
        bvec3 hs = equal(vec3(float(id) - 4.0 * hitLv), vec3(0.0, 1.0, 2.0));
        bool hu = id > 3;
        vec2 hc = vec2(pick(hu ? wx[1] : wx[0], hs), pick(hu ? wy[1] : wy[0], hs));
        float hn = pick(hu ? TEETH[1] : TEETH[0], hs), hm = pick(hu ? MODULE[1] : MODULE[0], hs);

        // The normal, and the material: steel unless said otherwise.
        float bw = 0.016;                         // the rounded edges of the wheels
        vec3 nrm = vec3(0.0, 0.0, 1.0);
        vec2 o = p.xy - cyl.xy;
        if (kind == 1) nrm.xy = hit.yz * max(1.0 + hit.x / bw, 0.0) * 1.6;   // the rim rounds over
        // a flank, rounding over into the face at its top
        float kt = max(0.0, 1.0 - (levelTop(hitLv) - p.z) / bw);
        if (kind == 2) nrm = vec3(hit.yz, kt * kt * 1.6);
        // arbors end in a rounded pivot, collars in a chamfered rim
        if (kind == 3) nrm.xy = o * cyl.z * (id < 0 ? 0.9 : 0.5 * smoothstep(0.6, 1.0, length(o) * cyl.z));
        if (kind == 4) nrm = vec3(o, 0.0);
        // Brass, every wheel a slightly different alloy; steel for the arbors.
        // The plate: frosted gilt in wide bands with a rounded section, the
        // classic striped finish, and domed glossy rubies in gold settings
        // where the arbors stand.
        vec2 bd = vec2(0.94409, 0.33043);
        float band = fract(dot(p.xy, bd) / 0.42) - 0.5;
        float fid = float(id);
        vec3 brass = mix(vec3(0.92, 0.66, 0.26), vec3(0.95, 0.74, 0.38), fract(fid * 0.37));
        vec3 f0 = id >= 0 ? brass : vec3(0.62, 0.63, 0.66);
        float rough = id >= 0 ? 0.24 + 0.08 * fract(fid * 0.61) : 0.16;
        vec3 diff = id >= 0 ? brass * 0.05 : vec3(0.01);
        if (kind == 0) {
            bool ruby = jewel < 1.0, gold = jewel < 2.17;
            nrm.xy = ruby ? jc * 0.7 : bd * band * 0.28 / (1.0 + 0.12 * tBest + 0.0072 * tBest * tBest);
            f0 = ruby ? vec3(0.05) : (gold ? vec3(0.95, 0.72, 0.36) : vec3(0.30, 0.21, 0.10));
            rough = ruby ? 0.08 : (gold ? 0.2 : 0.34);
            diff = ruby ? vec3(0.30, 0.012, 0.02) * (1.2 - sqrt(jewel))
                        : (gold ? vec3(0.0) : vec3(0.035, 0.026, 0.018));
        }
        nrm = normalize(nrm);
        // Occlusion: whatever lies under a wheel is hemmed in by it; being
        // blurred anyway, it only needs the wheel's disc. A flank darkens
        // towards the roots of its teeth.
        // The falloff runs from 0.15 inside a wheel's pitch circle to 0.25
        // outside it. Its distance from the centre is taken from the squared
        // distance by a parabola through the ends and the middle of that
        // ring (off by 0.012 at most, on the smallest pinion): a square root
        // per wheel would cost more than all the rest of the occlusion.
        float ao = 1.0;
        for (int l = 0; l < 2; l++) {
            vec4 dx = p.x - wx[l], dy = p.y - wy[l];
            vec4 rp = 0.5 * TEETH[l] * MODULE[l], lo = rp - 0.15, mid = rp + 0.05, hi = rp + 0.25;
            vec4 d1 = mid * mid - lo * lo, d2 = hi * hi - lo * lo;
            vec4 ca = -0.5 * d2 / (d1 * (d1 - d2)) - d1 / (d2 * (d2 - d1));
            vec4 cb = 0.5 / (d1 * (d1 - d2)) + 1.0 / (d2 * (d2 - d1));
            vec4 u = clamp(dx * dx + dy * dy - lo * lo, vec4(0.0), d2);
            vec4 w = u * (ca + cb * u);           // rises from 0 to 1 across the ring
            // 1 - s * (1 - smoothstep(0, 1, w)), multiplied out
            float s = l == 0 ? 0.5 : 0.35;
            vec4 f = (1.0 - s) + w * w * (3.0 * s - 2.0 * s * w);
            if (levelZ(float(l)) - p.z >= 0.03) ao *= f.x * f.y * f.z * f.w;
        }
        vec2 oc = p.xy - (kind > 2 ? cyl.xy : hc);
        float rc = length(oc);
        float root = 0.5 * hn * hm - 1.25 * hm;
        if (kind == 2) ao *= 0.5 + 0.5 * smoothstep(root, root + 1.6 * hm, rc);

        vec3 v = -rd;
        float nv = max(dot(nrm, v), 1e-3);
        float nl = max(dot(nrm, L), 0.0);
        float sh = nl > 0.0 ? shadow : 0.0;
        vec3 hv = normalize(L + v);
        float fr = 1.0 - nv;
        float fr2 = fr * fr;
        vec3 F = f0 + (1.0 - f0) * (fr2 * fr2 * fr);
        // GGX highlight
        float al = rough * rough;
        float a2 = al * al;
        float nh = max(dot(nrm, hv), 0.0);
        float dd = nh * nh * (a2 - 1.0) + 1.0;
        // the lamp swells with the riser that leads out of the scene
        vec3 lampCol = vec3(1.0, 0.70, 0.42) * 3.4 * lamp.w;
        col = diff * (lampCol * nl * sh + vec3(0.10, 0.08, 0.07) * ao);
        col += F * lampCol * (a2 / (3.14159265 * dd * dd) * nl * sh * 0.25);
        // Reflections dim where the surroundings hem the point in (ao) and
        // below the horizon of the plate; a cool rim from the window side.
        vec3 r = reflect(rd, nrm);
        col += F * ao * (environment(r, rough) * smoothstep(-0.05, 0.15, r.z + 0.1)
                         + vec3(0.04, 0.06, 0.14) * (fr2 * fr));
        // Wheel faces are turned on a lathe: the fine circular grooves catch
        // the lamp in a soft streak through the centre, along its direction.
        float st = dot(oc, L.xy);
        st = st * st / max(rc * rc * lean.w, 1e-8);
        st *= st;
        if (id >= 0 && nrm.z > 0.95) col += F * lampCol * (st * st * st * sh * 0.035);
        col = mix(col, fogCol, 1.0 - exp(-0.02 * tBest * tBest));
    }
    // Lamp haze in the air above the train.
    float hz = max(dot(rd, L), 0.0);
    col += vec3(0.05, 0.03, 0.015) * (hz * hz * hz);

    // Vignette, then filmic tone map, gamma (x^(1/2.2) fitted by roots, to
    // within about 1%) and dither.
    vec2 vq = uv / vec2(1.8, 1.0) - 0.5;
    col *= 1.0 - 0.55 * dot(vq, vq);
    col = max(col, 0.0);
    col = clamp((col * (2.51 * col + 0.03)) / (col * (2.43 * col + 0.59) + 0.14), 0.0, 1.0);
    vec3 sq = sqrt(col);
    col = 1.0545 * sq + 0.0627 * sqrt(sq) - 0.1172 * col;
    vec2 fc = gl_FragCoord.xy + fract(t) * 91.7;   // interleaved gradient noise
    col += (fract(52.9829189 * fract(dot(fc, vec2(0.06711056, 0.00583715)))) - 0.5) / 255.0;
    fragColor = vec4(col, 1.0);
}
