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
// 2D distance until it meets a flank. Arbors and collars are upright
// cylinders, met exactly; shadows follow the lamp's ray to each level above.
// This keeps the scene within reach of a software renderer.
#version 130

uniform float iTime;
in vec2 uv;
flat in vec3 eye;        // the camera, from the vertex shader
in vec3 ray;             // this pixel's ray, not normalised
flat in vec3 wheel[8];   // wheel centres and angles: x, y, angle
out vec4 fragColor;

const float PI = 3.14159265;
const float TAU = 6.28318531;

// The wheels: tooth count, module (tooth size), spokes (0: solid) and level
// (0 low, 1 high). The lower level first: 0 great wheel, 1 its pinion,
// 2 second wheel, 3 small pinion; then the upper one: 4 the wheel above
// pinion 1, 5 a pinion over the great wheel's rim, 6 the wheel above
// pinion 3, 7 the last pinion.
const vec4 GP[8] = vec4[8](vec4(40.0, 0.08, 5.0, 0.0), vec4(15.0, 0.08, 0.0, 0.0),
                           vec4(30.0, 0.08, 5.0, 0.0), vec4(10.0, 0.08, 0.0, 0.0),
                           vec4(32.0, 0.055, 4.0, 1.0), vec4(12.0, 0.055, 0.0, 1.0),
                           vec4(36.0, 0.06, 4.0, 1.0), vec4(20.0, 0.06, 0.0, 1.0));
// The arbors: which wheel sits on each, and the top of the arbor.
const int AG[6] = int[6](0, 1, 2, 5, 3, 7);
const float AT[6] = float[6](0.31, 0.59, 0.31, 0.59, 0.59, 0.59);

// Wheel centres and angles (from the vertex shader), indexable.
vec3 gW[8];
// Zero, but unknown to the compiler: loops that start from it stay loops
// instead of being unrolled, which keeps the program small and its link
// (done while the music plays on between scenes) fast.
int gZero;

const vec3 LDIR = vec3(-0.30, 0.80, 0.52);      // the lamp (normalised in main)
vec3 L;
float gLampGain;

float hash12(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

float levelZ(float lv) { return lv < 0.5 ? 0.20 : 0.48; }
float levelH(float lv) { return lv < 0.5 ? 0.05 : 0.045; }

// atan(y, x) by a short polynomial (error about 1e-5 rad): the library one
// is several times dearer on a software renderer, and it runs for every
// wheel near every sample.
float fastAtan2(float y, float x) {
    float ax = abs(x), ay = abs(y);
    float a = min(ax, ay) / max(max(ax, ay), 1e-20);
    float s = a * a;
    float r = ((-0.0464964749 * s + 0.15931422) * s - 0.327622764) * s * a + a;
    r = ay > ax ? 1.57079637 - r : r;
    r = x < 0.0 ? 3.14159274 - r : r;
    return y < 0.0 ? -r : r;
}

// Flat profile of one wheel in its own frame: teeth by polar repetition,
// straight flanks at the 20 degree pressure angle, a root fillet, and
// optional spokes cut as rounded windows between hub and rim.
float gear2D(vec2 p, float n, float m, float ang, float spokes) {
    float rp = 0.5 * n * m;
    float r = length(p);
    float a = fastAtan2(p.y, p.x) - ang;
    float sec = TAU / n;
    float la = a - floor(a / sec + 0.5) * sec;     // |la| <= pi/10
    // the point turned onto the tooth axis; short series suffice at these angles
    float l2 = la * la;
    vec2 q = r * vec2(1.0 - l2 * (0.5 - l2 / 24.0), la * (1.0 - l2 / 6.0));
    float halfW = 0.74 * m - (q.x - rp) * 0.364;   // half the tooth, narrowing outwards
    float tooth = max((abs(q.y) - halfW) * 0.94, q.x - (rp + m));
    float root = r - (rp - 1.25 * m);
    float k = 0.25 * m;                            // fillet at the tooth root
    float h = clamp(0.5 + 0.5 * (tooth - root) / k, 0.0, 1.0);
    float d = mix(tooth, root, h) - k * h * (1.0 - h);
    float rim = rp - 1.25 * m - 0.11 * rp;
    float hub = 0.22 * rp;
    if (spokes > 0.5 && r > hub - 0.05 && r < rim + 0.05) {
        float sa = TAU / spokes;
        float ls = a - floor(a / sa + 0.5) * sa;      // angle from the nearest spoke
        float s2 = ls * ls;
        // distance from the spoke's axis, r sin(ls), by its series (|ls| <= pi/4)
        float sy = r * abs(ls * (1.0 - s2 / 6.0 * (1.0 - s2 / 20.0 * (1.0 - s2 / 42.0))));
        float rr = 0.05 * rp;
        float sw = 0.075 * rp;
        vec3 e = vec3(hub + rr - r, r - (rim - rr), sw + rr - sy);
        float win = length(max(e, 0.0)) + min(max(e.x, max(e.y, e.z)), 0.0) - rr;
        d = max(d, -win);
    }
    return d;
}


// The outline of one level at xy: signed distance and the nearest wheel.
// Far from a wheel its bounding circle stands in, a safe step for the march.
float levelDist(vec2 xy, float lv, out int id) {
    float d = 1e3;
    id = 0;
    int base = lv < 0.5 ? 0 : 4;
    for (int k = gZero; k < 4; k++) {
        int i = base + k;
        vec4 g = GP[i];
        vec3 w = gW[i];
        vec2 q = xy - w.xy;
        float radial = length(q) - (0.5 * g.x * g.y + g.y);
        float di = radial > 0.03 ? radial : gear2D(q, g.x, g.y, w.z, g.z);
        if (di < d) { d = di; id = i; }
    }
    return d;
}

float segDist(vec2 c, vec2 a, vec2 b) {
    vec2 pa = c - a, ba = b - a;
    float h = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-8), 0.0, 1.0);
    return length(pa - ba * h);
}

// A ray from above against an upright capped cylinder: x = distance (1e9 if
// missed), y = 1 on the top cap, 0 on the side.
vec2 cylinder(vec3 ro, vec3 rd, vec2 c, float rad, float z0, float z1) {
    float tc = (z1 - ro.z) / rd.z;
    vec2 pc = ro.xy + rd.xy * tc - c;
    if (tc > 0.0 && dot(pc, pc) < rad * rad) return vec2(tc, 1.0);
    vec2 oc = ro.xy - c;
    float a = dot(rd.xy, rd.xy), b = dot(oc, rd.xy), k = dot(oc, oc) - rad * rad;
    float h = b * b - a * k;
    if (h < 0.0 || a < 1e-8) return vec2(1e9, 0.0);
    float ts = (-b - sqrt(h)) / a;
    float z = ro.z + rd.z * ts;
    return (ts > 0.0 && z > z0 && z < z1) ? vec2(ts, 0.0) : vec2(1e9, 0.0);
}

// Light and occlusion from above a point, besides the wheels' shadows
// (found in main). x = the arbors' shadows: each is an upright rod, so
// measure the lamp ray's passage beside it. y = occlusion: whatever lies
// under a wheel is hemmed in by it; being blurred anyway, it only needs the
// wheel's disc.
vec2 fromAbove(vec3 p) {
    vec2 res = vec2(1.0);
    for (int j = gZero; j < 6; j++) {
        float up = (AT[j] - p.z) / L.z;
        if (up <= 0.0) continue;
        float d = segDist(gW[AG[j]].xy, p.xy, p.xy + L.xy * up) - 0.045;
        res.x *= smoothstep(-0.01, 0.01 + 0.05 * up, d);
    }
    for (int i = gZero; i < 8; i++) {
        vec4 g = GP[i];
        if (levelZ(g.w) - p.z < 0.03) continue;
        float d = length(p.xy - gW[i].xy) - 0.5 * g.x * g.y;
        res.y *= mix(g.w < 0.5 ? 0.5 : 0.65, 1.0, smoothstep(-0.15, 0.25, d));
    }
    return res;
}

// The room seen in reflections: dark, warm near the lamp, a cool hint of a
// window on the far side. "rough" widens the lamp's lobe.
vec3 environment(vec3 d, float rough) {
    float k = max(dot(d, L), 0.0);
    vec3 c = mix(vec3(0.010, 0.008, 0.010), vec3(0.055, 0.038, 0.026), smoothstep(-0.3, 0.9, d.z));
    // the lamp's light on the walls of the room, low all around
    c += vec3(0.07, 0.045, 0.025) * (1.0 - abs(d.z)) * (0.6 + 0.4 * k);
    float sharp = mix(60.0, 10.0, rough);
    c += gLampGain * vec3(1.0, 0.66, 0.32) * (pow(k, sharp) * mix(9.0, 2.0, rough) + pow(k, 5.0) * 0.35);
    // the cool night through a window behind the viewer, low
    vec3 win = normalize(vec3(0.35, -0.9, 0.25));
    c += vec3(0.06, 0.10, 0.28) * pow(max(dot(d, win), 0.0), 3.0);
    return c;
}

vec3 fresnel(vec3 f0, float c) { return f0 + (1.0 - f0) * pow(1.0 - c, 5.0); }

float ggx(float nh, float rough) {
    float a = rough * rough;
    float a2 = a * a;
    float d = nh * nh * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}

vec3 shade(vec3 p, vec3 n, vec3 rd, float mat, float t, int id, bool flank, float wheelShadow) {
    vec3 f0;
    float rough;
    vec3 diff = vec3(0.0);
    if (mat < 0.5) {
        // The plate: frosted gilt in wide bands with a rounded section, the
        // classic striped finish; rubies where the arbors stand.
        vec2 bd = normalize(vec2(1.0, 0.35));
        float u = dot(p.xy, bd) / 0.42;
        float band = fract(u) - 0.5;
        float fade = exp(-0.12 * t);
        n = normalize(n + vec3(bd * band * 0.28 * fade, 0.0));
        f0 = vec3(0.30, 0.21, 0.10);
        rough = 0.34;
        diff = vec3(0.035, 0.026, 0.018);
        float jewel = 1e3;
        vec2 jc = vec2(0.0);
        for (int j = gZero; j < 6; j++) {
            float dj = length(p.xy - gW[AG[j]].xy);
            if (dj < jewel) { jewel = dj; jc = p.xy - gW[AG[j]].xy; }
        }
        if (jewel < 0.14) {
            if (jewel < 0.095) {
                // the ruby: a domed red stone, glossy
                float dome = jewel / 0.095;
                n = normalize(vec3(jc / 0.095 * 0.7, 1.0));
                f0 = vec3(0.05);
                rough = 0.08;
                diff = vec3(0.30, 0.012, 0.02) * (1.2 - dome);
            } else {
                // the polished gold setting around it
                f0 = vec3(0.95, 0.72, 0.36);
                rough = 0.2;
                diff = vec3(0.0);
            }
        }
    } else if (mat < 9.5) {
        // Brass; every wheel a slightly different alloy, faces with a soft
        // circular graining that only tilts the normal a little.
        float id = mat - 1.0;
        f0 = mix(vec3(0.92, 0.66, 0.26), vec3(0.95, 0.74, 0.38), fract(id * 0.37));
        rough = 0.24 + 0.08 * fract(id * 0.61);
        diff = f0 * 0.05;
    } else {
        f0 = vec3(0.62, 0.63, 0.66);   // polished steel
        rough = 0.16;
        diff = vec3(0.01);
    }
    vec3 v = -rd;
    float nv = max(dot(n, v), 1e-3);
    vec3 h = normalize(L + v);
    float nl = max(dot(n, L), 0.0);
    vec2 above = fromAbove(p + n * 0.004);
    float sh = nl > 0.0 ? above.x * wheelShadow : 0.0;
    float ao = above.y;
    if (flank) {
        // a flank darkens towards the roots of its teeth
        vec4 g = GP[id];
        float root = 0.5 * g.x * g.y - 1.25 * g.y;
        ao *= 0.5 + 0.5 * smoothstep(root, root + 1.6 * g.y, length(p.xy - gW[id].xy));
    }
    vec3 F = fresnel(f0, nv);
    // the lamp swells with the riser that leads out of the scene
    vec3 lamp = vec3(1.0, 0.70, 0.42) * 3.4 * gLampGain;
    vec3 col = diff * (lamp * nl * sh + vec3(0.10, 0.08, 0.07) * ao);
    col += F * lamp * (ggx(max(dot(n, h), 0.0), rough) * nl * sh * 0.25);
    vec3 r = reflect(rd, n);
    // Reflections dim where the surroundings hem the point in (ao) and below
    // the horizon of the plate.
    col += F * environment(r, rough) * ao * smoothstep(-0.05, 0.15, r.z + 0.1);
    // a cool rim from the window side
    col += F * vec3(0.04, 0.06, 0.14) * pow(1.0 - nv, 3.0) * ao;
    if (mat > 0.5 && mat < 9.5 && n.z > 0.95) {
        // Wheel faces are turned on a lathe: the fine circular grooves catch
        // the lamp in a soft streak through the centre, along its direction.
        vec2 rad = normalize(p.xy - gW[id].xy + 1e-5);
        float streak = pow(abs(dot(rad, normalize(L.xy))), 12.0);
        col += F * lamp * streak * sh * 0.035;
    }
    return col;
}

void main() {
    float t = iTime;
    gZero = int(min(t, 0.0));
    for (int i = 0; i < 8; i++) gW[i] = wheel[i];
    // the lamp drifts a little round the train as the scene goes on, so the
    // shadows move too
    float la = -0.22 + 0.4 * smoothstep(0.0, 22.5, t);
    L = normalize(vec3(mat2(cos(la), sin(la), -sin(la), cos(la)) * LDIR.xy, LDIR.z));
    gLampGain = 1.0 + 0.45 * smoothstep(18.4, 22.5, t);
    vec3 ro = eye;
    vec3 rd = normalize(ray);

    vec3 fogCol = vec3(0.010, 0.011, 0.024);
    vec3 col = fogCol;
    if (rd.z < -1e-4) {
        float tBest = ro.z / -rd.z;               // the plate
        float mat = 0.0;                          // 0 plate, 1..8 wheel + 1, 10 steel
        int id = 0;
        int kind = 0;                             // 0 plate, 1 face, 2 flank, 3 cap, 4 rod side
        vec3 cyl = vec3(0.0);                     // centre and radius of the cylinder met
        float dHit = 0.0;
        // Arbors, and the collars that fix each wheel to its arbor.
        for (int j = gZero; j < 14; j++) {
            bool rod = j < 6;
            int w = rod ? AG[min(j, 5)] : j - 6;
            float wl = GP[w].w;
            float rad = rod ? 0.045 : 0.1;
            float z0 = rod ? 0.0 : levelZ(wl) - levelH(wl) - 0.028;
            float z1 = rod ? AT[min(j, 5)] : levelZ(wl) + levelH(wl) + 0.028;
            vec2 h = cylinder(ro, rd, gW[w].xy, rad, z0, z1);
            if (h.x < tBest) {
                tBest = h.x;
                mat = rod ? 10.0 : float(w + 1);
                id = w;
                kind = h.y > 0.5 ? 3 : 4;
                cyl = vec3(gW[w].xy, rad);
            }
        }
        // All the work on the wheels' outlines is done by one loop, so that
        // their code is compiled only once (Mesa compiles at link time, while
        // the music plays on). Stage 0 marches the ray through the upper
        // level and then the lower one: it enters a level's slab through the
        // top face (inside an outline: a hit on the face) or is sphere-traced
        // through the slab with the outline's 2D distance until it meets a
        // flank. Stage 1 takes two more samples beside the hit for the
        // outline's gradient (the normal). Stage 2 follows the lamp's ray
        // from the point to the middle plane of each level above it and
        // measures how far inside an outline it lands there: a soft shadow
        // whose penumbra widens with the distance, as under a real lamp.
        float lenxy = max(length(rd.xy), 1e-4);
        float bw = 0.016;                         // the rounded edges of the wheels
        float e = 0.002;                          // gradient step
        float lv = 1.0;
        float tt = max((ro.z - (levelZ(lv) + levelH(lv))) / -rd.z, 0.0);
        float tout = min((ro.z - (levelZ(lv) - levelH(lv))) / -rd.z, tBest);
        bool entry = true;
        int stage = tt < tBest ? 0 : 2;
        int smp = 0;
        vec3 p = ro + rd * tBest;
        vec2 grad = vec2(0.0);
        float shadow = 1.0;
        for (int s = gZero; s < 64; s++) {
            if (stage == 3) break;
            vec2 xy;
            float sl = lv;
            float w = 0.0;
            if (stage == 0) {
                xy = (ro + rd * tt).xy;
            } else if (stage == 1) {
                xy = p.xy + (smp == 0 ? vec2(e, 0.0) : vec2(0.0, e));
            } else {
                sl = float(smp);
                float dz = levelZ(sl) - p.z;
                if (dz < 0.03) {                  // that level is not above the point
                    smp++;
                    if (smp == 2) stage = 3;
                    continue;
                }
                xy = p.xy + L.xy * (dz / L.z);
                w = 0.004 + 0.07 * dz / L.z;      // half the penumbra
            }
            int wi;
            float d = levelDist(xy, sl, wi);
            if (stage == 0) {
                if (entry ? d < 0.0 : d < 0.0012 * tt) {
                    tBest = tt; mat = float(wi + 1); id = wi; dHit = d;
                    kind = entry ? 1 : 2;
                    p = ro + rd * tt;
                    stage = (kind == 2 || d > -bw) ? 1 : 2;
                    continue;
                }
                entry = false;
                tt += d / lenxy;                  // the outline is at least d away sideways
                if (tt > tout) {
                    if (lv > 0.5) {               // on to the lower level
                        lv = 0.0;
                        tt = max((ro.z - (levelZ(lv) + levelH(lv))) / -rd.z, 0.0);
                        tout = min((ro.z - (levelZ(lv) - levelH(lv))) / -rd.z, tBest);
                        entry = true;
                    }
                    if (lv < 0.5 && tt >= tout) stage = 2;   // no wheel in the way
                }
            } else if (stage == 1) {
                grad[smp] = (d - dHit) / e;
                smp++;
                if (smp == 2) { stage = 2; smp = 0; }
            } else {
                shadow *= smoothstep(-w, w, d);
                smp++;
                if (smp == 2) stage = 3;
            }
        }
        vec3 n = vec3(0.0, 0.0, 1.0);
        if (kind == 1 && dHit > -bw) {
            // near the rim of a face the edge rounds over
            n = normalize(vec3(grad * (1.0 + dHit / bw) * 1.6, 1.0));
        } else if (kind == 2) {
            // a flank, rounding over into the face at its top
            float zt = levelZ(GP[id].w) + levelH(GP[id].w);
            float k = max(0.0, 1.0 - (zt - p.z) / bw);
            n = normalize(vec3(normalize(grad + 1e-6), k * k * 1.6));
        } else if (kind == 3) {
            vec2 o = (p.xy - cyl.xy) / cyl.z;
            // arbors end in a rounded pivot, collars in a chamfered rim
            n = normalize(vec3(o * (mat > 9.5 ? 0.9 : 0.5 * smoothstep(0.6, 1.0, length(o))), 1.0));
        } else if (kind == 4) {
            n = vec3(normalize(p.xy - cyl.xy), 0.0);
        }
        col = shade(p, n, rd, mat, tBest, id, kind == 2, shadow);
        col = mix(col, fogCol, 1.0 - exp(-0.02 * tBest * tBest));
    }
    // Lamp haze in the air above the train.
    col += vec3(0.05, 0.03, 0.015) * pow(max(dot(rd, L), 0.0), 3.0);

    // Vignette, then filmic tone map, gamma and dither.
    vec2 vq = uv / vec2(1.8, 1.0) - 0.5;
    col *= 1.0 - 0.55 * dot(vq, vq);
    col = max(col, 0.0);
    col = (col * (2.51 * col + 0.03)) / (col * (2.43 * col + 0.59) + 0.14);
    col = pow(clamp(col, 0.0, 1.0), vec3(1.0 / 2.2));
    col += (hash12(gl_FragCoord.xy + fract(t) * 91.7) - 0.5) / 255.0;
    fragColor = vec4(col, 1.0);
}
