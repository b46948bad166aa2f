// raymarchedCogs: a clock's gear train, ray-marched. Eight brass wheels and
// pinions on six steel arbors stand over a striped movement plate set with
// rubies. Wheels that touch share one tooth size and turn the opposite way,
// their centres at the sum of their pitch radii; two arbors carry a wheel and
// a pinion on two levels, as in a real train. The train steps forward by one
// tooth on every tick of the music and settles with a small recoil. A warm
// lamp throws soft shadows; ambient occlusion darkens the roots of the teeth;
// the brass reflects the lamp and the dark room; fog swallows the distance.
// The camera glides along the train, rising, and ends looking almost straight
// down, which is where the next scene picks up.
#version 130

uniform float iTime;
in vec2 uv;
out vec4 fragColor;

const float PI = 3.14159265;
const float TAU = 6.28318531;
const float START = 37.6;   // music time at which this scene starts

// The wheels: tooth count, module (tooth size), level (0 low, 1 high) and
// spokes (0: solid). Order: 0 great wheel, 1 its pinion, 2 the wheel above
// that pinion, 3 second wheel, 4 pinion above the great wheel's rim,
// 5 small pinion, 6 the wheel above it, 7 last pinion.
const float GN[8] = float[8](40.0, 15.0, 32.0, 30.0, 12.0, 10.0, 36.0, 20.0);
const float GM[8] = float[8](0.08, 0.08, 0.055, 0.08, 0.055, 0.08, 0.06, 0.06);
const float GL[8] = float[8](0.0, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 1.0);
const float GS[8] = float[8](5.0, 0.0, 4.0, 5.0, 0.0, 0.0, 4.0, 0.0);
// The arbors: which wheel sits on each, and the top of the arbor.
const int AG[6] = int[6](0, 1, 3, 4, 5, 7);
const float AT[6] = float[6](0.31, 0.59, 0.31, 0.59, 0.59, 0.59);

vec2 gC[8];     // wheel centres (set up once per pixel in main)
float gA[8];    // wheel angles

const vec3 LDIR = vec3(-0.30, 0.80, 0.52);      // the lamp (normalised in main)
vec3 L;
float gLampGain;

float hash12(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

// Angle of wheel b driven by wheel a, its centre in direction phi from a's:
// the contact point moves the same arc on both pitch circles, and a tooth of
// a on the line of centres faces a gap of b.
float meshAngle(float angA, float na, float nb, float phi) {
    return -(na / nb) * (angA - phi) + phi + PI + PI / nb;
}

vec2 dirOf(float deg) { float a = radians(deg); return vec2(cos(a), sin(a)); }

void setUpTrain(float teeth) {
    float p1 = -25.0, p2 = 15.0, p3 = 100.0, p4 = -30.0, p5 = 60.0;
    gC[0] = vec2(0.0);
    gC[1] = gC[0] + (0.5 * (40.0 * 0.08 + 15.0 * 0.08)) * dirOf(p1);
    gC[2] = gC[1];
    gC[3] = gC[1] + (0.5 * (15.0 * 0.08 + 30.0 * 0.08)) * dirOf(p2);
    gC[4] = gC[2] + (0.5 * (32.0 * 0.055 + 12.0 * 0.055)) * dirOf(p3);
    gC[5] = gC[3] + (0.5 * (30.0 * 0.08 + 10.0 * 0.08)) * dirOf(p4);
    gC[6] = gC[5];
    gC[7] = gC[6] + (0.5 * (36.0 * 0.06 + 20.0 * 0.06)) * dirOf(p5);
    gA[0] = -teeth * TAU / 40.0;
    gA[1] = meshAngle(gA[0], 40.0, 15.0, radians(p1));
    gA[2] = gA[1] + 0.3;                       // same arbor, free mounting angle
    gA[3] = meshAngle(gA[1], 15.0, 30.0, radians(p2));
    gA[4] = meshAngle(gA[2], 32.0, 12.0, radians(p3));
    gA[5] = meshAngle(gA[3], 30.0, 10.0, radians(p4));
    gA[6] = gA[5] + 0.1;
    gA[7] = meshAngle(gA[6], 36.0, 20.0, radians(p5));
}

float levelZ(float lv) { return lv < 0.5 ? 0.20 : 0.48; }
float levelH(float lv) { return lv < 0.5 ? 0.05 : 0.045; }

// Flat profile of one wheel in its own frame: teeth by polar repetition,
// straight flanks at the 20 degree pressure angle, a root fillet, and
// optional spokes cut as rounded windows between hub and rim.
float gear2D(vec2 p, float n, float m, float ang, float spokes) {
    float rp = 0.5 * n * m;
    float r = length(p);
    float a = atan(p.y, p.x) - ang;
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

// A flat profile given thickness, with rounded edges.
float extrude(float d2, float dz, float bev) {
    vec2 w = vec2(d2 + bev, dz + bev);
    return min(max(w.x, w.y), 0.0) + length(max(w, 0.0)) - bev;
}

// Scene distance and material: x = distance, y = material
// (0 plate, 1..8 wheel index + 1, 10 steel arbor).
vec2 mapTrain(vec3 p, vec2 res) {
    for (int i = 0; i < 8; i++) {
        vec2 q = p.xy - gC[i];
        float zc = levelZ(GL[i]), h = levelH(GL[i]);
        float dz = abs(p.z - zc) - h;
        float rq = length(q);
        float radial = rq - (0.5 * GN[i] * GM[i] + GM[i]);
        vec2 bw = vec2(radial, dz - 0.03);
        float bound = length(max(bw, 0.0)) + min(max(bw.x, bw.y), 0.0);   // the bounding cylinder
        if (bound > res.x) continue;
        float d;
        if (radial > 0.1 || dz > 0.4) {
            // Well clear of the wheel: its bounding cylinder is a safe step.
            // (Not used over the spoke windows, where it would cast ghost
            // shadows of a solid disc.)
            d = bound;
        } else {
            d = extrude(gear2D(q, GN[i], GM[i], gA[i], GS[i]), dz, 0.018);
            // the collar that fixes the wheel to its arbor
            float collar = extrude(rq - 0.1, dz - 0.028, 0.01);
            d = min(d, collar);
        }
        if (d < res.x) res = vec2(d, float(i + 1));
    }
    for (int j = 0; j < 6; j++) {
        vec2 q = p.xy - gC[AG[j]];
        float top = AT[j];
        float d = extrude(length(q) - 0.045, abs(p.z - 0.5 * top) - 0.5 * top, 0.015);
        if (d < res.x) res = vec2(d, 10.0);
    }
    return res;
}

// With the plate (top face at z = 0) for normals, shadows and occlusion; the
// primary rays meet the plate analytically and march the train alone.
vec2 map(vec3 p) { return mapTrain(p, vec2(p.z, 0.0)); }

vec3 calcNormal(vec3 p, float t) {
    float e = 0.0006 + 0.0004 * t;
    const vec2 k = vec2(1.0, -1.0);
    return normalize(k.xyy * map(p + k.xyy * e).x + k.yyx * map(p + k.yyx * e).x +
                     k.yxy * map(p + k.yxy * e).x + k.xxx * map(p + k.xxx * e).x);
}

// Soft shadow towards the lamp; it ends as soon as the ray leaves the slab
// that holds the train.
float softShadow(vec3 ro, vec3 rd) {
    float res = 1.0, t = 0.015;
    for (int i = 0; i < 16; i++) {
        vec3 p = ro + rd * t;
        if (p.z > 0.66) break;
        float h = mapTrain(p, vec2(1e3, 0.0)).x;   // the plate cannot shade a ray going up
        res = min(res, 7.0 * h / t);
        t += clamp(h, 0.02, 0.2);
        if (res < 0.005) break;
    }
    return smoothstep(0.0, 1.0, res);
}

float ambientOcclusion(vec3 p, vec3 n) {
    float occ = 0.0, w = 1.0;
    for (int i = 1; i <= 3; i++) {
        float h = 0.02 * float(i * i);
        occ += (h - map(p + n * h).x) * w;
        w *= 0.6;
    }
    return clamp(1.0 - 3.5 * occ, 0.0, 1.0);
}

// The room seen in reflections: dark, warm near the lamp, a cool hint of a
// window on the far side. "rough" widens the lamp's lobe.
vec3 environment(vec3 d, float rough) {
    float k = max(dot(d, L), 0.0);
    vec3 c = mix(vec3(0.010, 0.008, 0.010), vec3(0.055, 0.038, 0.026), smoothstep(-0.3, 0.9, d.z));
    float sharp = mix(60.0, 10.0, rough);
    c += gLampGain * vec3(1.0, 0.66, 0.32) * (pow(k, sharp) * mix(9.0, 2.0, rough) + pow(k, 5.0) * 0.35);
    // the cool night through a window behind the viewer, low
    vec3 win = normalize(vec3(0.35, -0.9, 0.25));
    c += vec3(0.035, 0.06, 0.16) * pow(max(dot(d, win), 0.0), 4.0);
    return c;
}

vec3 fresnel(vec3 f0, float c) { return f0 + (1.0 - f0) * pow(1.0 - c, 5.0); }

float ggx(float nh, float rough) {
    float a = rough * rough;
    float a2 = a * a;
    float d = nh * nh * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}

vec3 shade(vec3 p, vec3 n, vec3 rd, float mat, float t) {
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
        for (int j = 0; j < 6; j++) {
            float dj = length(p.xy - gC[AG[j]]);
            if (dj < jewel) { jewel = dj; jc = p.xy - gC[AG[j]]; }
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
    float sh = nl > 0.0 ? softShadow(p + n * 0.004, L) : 0.0;
    float ao = ambientOcclusion(p, n);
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
    return col;
}

vec3 camPath(float s, vec3 a, vec3 b, vec3 c) {
    return mix(mix(a, b, s), mix(b, c, s), s);
}

void main() {
    float t = iTime;
    L = normalize(LDIR);
    gLampGain = 1.0 + 0.45 * smoothstep(18.4, 22.5, t);
    // One tooth per tick: the step eases in and overshoots a little, like
    // an escapement letting the train go and catching it again.
    float beat = (START + t) * 2.0;
    float fb = fract(beat);
    float step = smoothstep(0.0, 0.18, fb) + 0.08 * sin(fb * 26.0) * exp(-fb * 14.0);
    setUpTrain(floor(beat) + step);

    // Camera: a slow, rising glide along the train.
    float s = clamp(t / 22.5, 0.0, 1.0);
    s = mix(s, s * s * (3.0 - 2.0 * s), 0.6);
    vec3 ro = camPath(s, vec3(0.2, -3.9, 1.25), vec3(3.6, -4.6, 2.9), vec3(3.0, -2.9, 6.2));
    vec3 ta = camPath(s, vec3(2.1, -0.8, 0.15), vec3(3.6, -0.6, 0.2), vec3(2.9, -0.45, 0.0));
    ro.xy += 0.08 * vec2(sin(t * 0.37), cos(t * 0.29));
    vec3 fw = normalize(ta - ro);
    vec3 rt = normalize(cross(fw, vec3(0.0, 0.0, 1.0)));
    vec3 up = cross(rt, fw);
    vec2 sp = vec2(uv.x - 0.9, 0.5 - uv.y);
    vec3 rd = normalize(sp.x * rt + sp.y * up + fw * (0.5 / tan(0.35)));

    vec3 fogCol = vec3(0.010, 0.011, 0.024);
    vec3 col = fogCol;
    // March only inside the slab that holds the train (z 0..0.64).
    float tPlate = rd.z < -1e-4 ? ro.z / -rd.z : 80.0;
    float t0 = rd.z < -1e-4 ? max(0.0, (ro.z - 0.64) / -rd.z) : 80.0;
    float tt = t0;
    vec2 hit = vec2(-1.0);
    if (t0 < 60.0) {
        for (int i = 0; i < 80; i++) {
            vec3 p = ro + rd * tt;
            vec2 h = mapTrain(p, vec2(1e3, 0.0));
            if (h.x < 0.001 * tt) { hit = vec2(tt, h.y); break; }
            tt += h.x;
            if (tt > tPlate) { hit = vec2(tPlate, 0.0); break; }
        }
        if (hit.x < 0.0) hit = vec2(tt, 0.0);
    }
    if (hit.x > 0.0) {
        vec3 p = ro + rd * hit.x;
        vec3 n = hit.y < 0.5 ? vec3(0.0, 0.0, 1.0) : calcNormal(p, hit.x);
        col = shade(p, n, rd, hit.y, hit.x);
        col = mix(col, fogCol, 1.0 - exp(-0.02 * hit.x * hit.x));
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
