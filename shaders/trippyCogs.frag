// trippyCogs: time goes strange. We fall through an endless stack of gear
// lattices, each one seen through a kaleidoscope. Every lattice is a plane
// tiled with wheels that truly mesh (neighbours turn the opposite way, their
// teeth interleaved); the plane is folded into mirrored wedges, warped like
// heat haze, and lit as bevelled metal whose colour cycles through the
// dream's hues. The vertex shader has already turned the music and the fall
// into each layer's settings (see trippyCogs.vert); this shader draws the
// layers nearest first and stops as soon as they hide the rest, which is
// what keeps the frame cheap on a software rasteriser.
#version 330 compatibility

uniform float iTime;
in vec4 screen;           // xy: texture coordinate, zw: kaleidoscope frame
// The layers in the order they are drawn, nearest first.
flat in vec4 frame;       // background tint (rgb), layers to draw
flat in vec4 fold[3];     // wedge rotation, wedge angle and its inverse, cells per unit
flat in vec4 shift[3];    // warp phase (xy), lattice offset (zw)
flat in vec4 wheel[3];    // 1/teeth, teeth and spokes per turn, tick angle
flat in vec4 tintA[3];    // face colour (rgb, fog and pulse folded in), fade
flat in vec4 tintB[3];    // second light's colour (likewise), fog amount
flat in vec4 light1[3];   // key light (xyz), seed of the empty places
flat in vec4 light2[3];   // second light (xyz), spoke angle
flat in vec4 glowC[3];    // outline glow colour (rgb), warp
out vec4 fragColor;

const float PI = 3.14159265;
const float TAU = 6.28318531;

float hash12(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

// smoothstep(0, 1, t): with its edges folded into t by a multiplication, as
// the software rasteriser divides even by a constant.
float ramp(float t) {
    t = clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// atan(y, x) from one division and a short polynomial (error about 1e-5):
// a third of the built-in's work, and it runs for every wheel tried.
float fastAtan(float y, float x) {
    vec2 a = abs(vec2(x, y));
    float s = min(a.x, a.y) / max(max(a.x, a.y), 1e-9);
    float s2 = s * s;
    float r = ((-0.0464964749 * s2 + 0.15931422) * s2 - 0.327622764) * s2 * s + s;
    r = a.y > a.x ? 1.57079633 - r : r;
    r = x < 0.0 ? PI - r : r;
    return y < 0.0 ? -r : r;
}

// A cheap sine for the warp, whose amplitude is a few pixels: a parabola per
// half period is close enough.
vec2 waveSin(vec2 x) {
    vec2 f = fract(x * (1.0 / TAU) + 0.5) * 2.0 - 1.0;  // -1..1 over a period
    return 4.0 * f * (1.0 - abs(f));
}

// Flat profile of one wheel of pitch radius 0.5, at polar position (r, a)
// from its centre, a measured from the wheel's own zero: n teeth by polar
// repetition, straight flanks at the 20 degree pressure angle and a root
// fillet. W holds 1/n and the teeth per turn.
float teeth(float r, float a, vec4 W) {
    float m = W.x;
    float la = (a * W.y - floor(a * W.y + 0.5)) * (TAU * m);  // |la| <= pi/n
    float l2 = la * la;
    vec2 q = r * vec2(1.0 - 0.5 * l2, la - la * l2 * (1.0 / 6.0));
    float halfW = 0.74 * m - (q.x - 0.5) * 0.364;
    float tooth = max((abs(q.y) - halfW) * 0.94, q.x - (0.5 + m));
    float root = r - (0.5 - 1.25 * m);
    // Root fillet: a smooth minimum of radius k = m / 4.
    float h = clamp(0.5 + (tooth - root) * (W.y * (2.0 * TAU)), 0.0, 1.0);  // 2 / m
    return tooth + (root - tooth) * h - 0.25 * m * h * (1.0 - h);
}

// The whole wheel: its teeth, spokes cut as rounded windows, and the arbor
// hole. W also holds the spokes per turn; spokeSec is the spoke angle.
float gear2D(vec2 p, vec4 W, float spokeSec, float ang) {
    float m = W.x;
    float r = length(p);
    float a = fastAtan(p.y, p.x) - ang;
    float d = teeth(r, a, W);
    // Windows between the spokes: a rounded box across (radius, distance
    // from the nearest spoke).
    float sy = r * abs(a * W.z - floor(a * W.z + 0.5)) * spokeSec;
    float rim = 0.44 - 1.25 * m;
    vec3 e = vec3(0.16 - r, r - (rim - 0.03), 0.065 - sy);
    float win = length(max(e, 0.0)) + min(max(e.x, max(e.y, e.z)), 0.0) - 0.03;
    // The windows stop short of the hub and the rim, leaving them flat.
    d = r > 0.08 && r < rim + 0.05 ? max(d, -win) : d;
    return max(d, 0.09 - r);
}

// Pixel-wide values every layer needs.
vec2 gSp;          // kaleidoscope frame
float gR, gTh;     // its polar form
float gPxs;        // one pixel in screen units
vec3 gBg;          // the void behind, also the fog colour
vec2 gToPartner;   // turns a derivative into the 2x2 neighbour's value

// Draws layer slot k over what lies beneath: A gathers the light, M what
// still shows through. Returns M as agreed by the whole 2x2 group.
float drawLayer(int k, inout vec3 A, inout float M) {
    // The layer's settings, picked without indexing by a variable (which
    // would gather every component lane by lane).
    bool k0 = k == 0, k1 = k == 1;
    vec4 F = k0 ? fold[0] : (k1 ? fold[1] : fold[2]);
    vec4 S = k0 ? shift[0] : (k1 ? shift[1] : shift[2]);
    vec4 W = k0 ? wheel[0] : (k1 ? wheel[1] : wheel[2]);
    vec4 L1 = k0 ? light1[0] : (k1 ? light1[1] : light1[2]);
    vec4 L2 = k0 ? light2[0] : (k1 ? light2[1] : light2[2]);
    vec4 TA = k0 ? tintA[0] : (k1 ? tintA[1] : tintA[2]);
    vec4 TB = k0 ? tintB[0] : (k1 ? tintB[1] : tintB[2]);
    vec4 GC = k0 ? glowC[0] : (k1 ? glowC[1] : glowC[2]);

    // Kaleidoscope: fold the angle into one mirrored wedge.
    float a = gTh + F.x;
    a = abs(a - F.y * floor(a * F.z) - 0.5 * F.y);
    float a2 = a * a;                         // a <= pi/5: short series
    vec2 kp = gR * vec2(1.0 - a2 * (0.5 - a2 * (1.0 / 24.0)), a * (1.0 - a2 * (1.0 / 6.0) * (1.0 - a2 * (1.0 / 20.0))));
    kp += GC.w * waveSin(kp.yx * 9.0 + S.xy);  // heat haze
    vec2 q = kp * F.w + S.zw;
    float px = gPxs * F.w;                    // one pixel in lattice units

    // The lattice: wheels of pitch radius 0.5 on the unit grid, each
    // meshing with its four neighbours (an even tooth count makes the
    // neighbours' angle -ang + pi/n on every side). A point is covered by
    // its own cell's wheel or by the teeth of the neighbour across a near
    // cell edge; that neighbour's profile counts only within reach of its
    // teeth and their glow. Further off, its tip circle is close enough for
    // the soft shadow it casts. The neighbour is worked out in straight
    // code, teeth only: cheaper than a loop over whole wheels, which ran
    // their windows too and carried its results from turn to turn.
    float m = W.x;
    float glowW = px * 1.2 + 0.008;
    vec2 c0 = floor(q + 0.5);
    vec2 f = q - c0;
    vec2 o = vec2(f.x >= 0.0 ? 1.0 : -1.0, f.y >= 0.0 ? 1.0 : -1.0);
    // Some places stay empty, so the void and the layers below show.
    bvec3 gone = lessThan(vec3(hash12(c0 + L1.w), hash12(c0 + vec2(o.x, 0.0) + L1.w),
                               hash12(c0 + vec2(0.0, o.y) + L1.w)), vec3(0.38));
    bvec2 nearEdge = greaterThan(abs(f), vec2(0.5 - m - px - 4.0 * glowW));
    // Neighbours turn the other way: an even tooth count makes their angle
    // -ang + pi/n on every side.
    bool odd = mod(c0.x + c0.y, 2.0) >= 0.5;
    float angOwn = odd ? PI * m - W.w : W.w;
    float angNext = odd ? W.w : PI * m - W.w;
    float d = gone.x ? 1.0 : gear2D(f, W, L2.w, angOwn);
    // A neighbour's centre is at least half a cell away, beyond the reach of
    // its windows and hole: only its teeth can cover this cell. Only the
    // neighbour across the nearer edge is worked out: both centres are
    // over 0.7 away near the diagonal, where their teeth (0.5 + m at most)
    // could both matter, so there the farther one adds no more than a trace
    // of glow.
    vec2 px1 = vec2(f.x - o.x, f.y), py1 = vec2(f.x, f.y - o.y);
    vec2 rn = vec2(length(px1), length(py1));
    bool acrossX = abs(f.x) > abs(f.y);
    vec2 pn = acrossX ? px1 : py1;
    float dn = teeth(acrossX ? rn.x : rn.y, fastAtan(pn.y, pn.x) - angNext, W);
    dn = (acrossX ? nearEdge.x && !gone.y : nearEdge.y && !gone.z) ? dn : 1.0;
    vec2 gc = dn < d ? c0 + (acrossX ? vec2(o.x, 0.0) : vec2(0.0, o.y)) : c0;
    d = min(d, dn);
    vec2 tip = rn - 0.5 - m;
    tip = vec2(gone.y ? 1.0 : tip.x, gone.z ? 1.0 : tip.y);
    float dShade = min(d, min(tip.x, tip.y));

    // Bevel normal from the distance's screen derivatives, taken back into
    // the lattice plane (the fold and warp turn and mirror it).
    vec2 qx = dFdx(q), qy = dFdy(q);
    float dx = dFdx(d), dy = dFdy(d);
    vec2 g = vec2(dx * qy.y - dy * qx.y, qx.x * dy - qy.x * dx) * (1.0 / (qx.x * qy.y - qx.y * qy.x));
    float bev = 1.0 - ramp(-d * 20.0);
    vec2 lq = q - gc;
    vec3 nrm = vec3(-g * 1.2 * bev + lq * 0.18 * (1.0 - bev), 1.0);
    nrm *= inversesqrt(dot(nrm, nrm));
    vec3 rv = vec3(2.0 * nrm.z * nrm.xy, 2.0 * nrm.z * nrm.z - 1.0);   // the view ray, reflected
    // Faces turned on a lathe: fine concentric grooves light up in a streak
    // through the centre, along the light's direction (|L1.xy| = 1/1.2806).
    // Only even powers of the cosine are used, so its square needs no root.
    float sl = dot(lq, L1.xy) * 1.2806;
    float st = sl * sl / (dot(lq, lq) + 1e-8);        // ^2
    st *= st; st *= st;                               // ^8
    float streak = st * st * st * (1.0 - bev);        // ^24
    float s1 = max(dot(rv, L1.xyz), 0.0);
    float s2 = max(dot(rv, L2.xyz), 0.0);
    float s1p = s1 * s1; s1p *= s1p; s1p *= s1p;      // ^8
    float s2p = s2 * s2; s2p *= s2p;                  // ^4
    vec3 lit = TA.rgb * (0.05 + 0.2 * max(dot(nrm, L1.xyz), 0.0) + 0.6 * streak + 1.6 * s1p * s1p * s1 * s1)
             + TB.rgb * (s2p * s2p * s2 * s2)
             + gBg * TB.a;                            // fog towards the void
    float cover = (1.0 - smoothstep(-px, px, d)) * TA.a;
    // A thin glowing outline that flares with the music.
    vec3 glow = GC.rgb * exp(-max(d, 0.0) / glowW);
    // The layer shades what lies beneath it near its edges.
    float shade = 1.0 - 0.7 * TA.a * (1.0 - ramp(dShade * 4.0));
    A += M * (lit * cover + glow);
    M *= shade * (1.0 - cover);
    float mq = max(M, M + gToPartner.x * dFdx(M));
    return max(mq, mq + gToPartner.y * dFdy(mq));
}

void main() {
    vec2 uv = screen.xy;
    gSp = screen.zw;
    gPxs = abs(dFdy(uv.y));
    gR = length(gSp);
    gTh = fastAtan(gSp.y, gSp.x);
    float eb = exp2(-3.6 * gR);               // exp(-2.5 r)
    gBg = mix(vec3(0.004, 0.007, 0.030), vec3(0.05, 0.02, 0.07), eb) + frame.rgb * (eb * eb);

    // Which pixel of its 2x2 group this is, as the sign that turns a screen
    // derivative into the neighbour's value: lets the whole group agree on
    // when to stop, so the derivatives used for the bevel stay valid.
    vec2 par = mod(floor(gl_FragCoord.xy), 2.0);
    gToPartner = (1.0 - 2.0 * par) * vec2(dFdx(par.x), dFdy(par.y));

    // Layers nearest first. Every pixel sees the nearest one; the rest are
    // drawn until nothing below can show. The loop tests its exit at the end
    // of a turn: a test at the top costs a whole masked turn on the way out.
    vec3 A = vec3(0.0);
    float M = 1.0;
    int count = int(frame.a);
    int k = 0;
    do {
        float seen = drawLayer(k, A, M);
        k++;
        if (seen < 0.01) break;
    } while (k < count);
    vec3 col = A + M * gBg;

    // Vignette, then filmic tone map, gamma and dither.
    vec2 vq = uv * vec2(1.0 / 1.8, 1.0) - 0.5;
    col *= 1.0 - 0.6 * dot(vq, vq);
    col = max(col, 0.0);
    col = clamp((col * (2.51 * col + 0.03)) / (col * (2.43 * col + 0.59) + 0.14), 0.0, 1.0);
    // Gamma 1/2.2 from two square roots (within 0.6 of a step of 8 bits).
    vec3 g1 = sqrt(col);
    col = 0.999 * g1 + 0.073 * sqrt(g1) - 0.072 * col;
    col += (hash12(gl_FragCoord.xy + fract(iTime) * 91.7) - 0.5) * (1.0 / 255.0);
    fragColor = vec4(col, 1.0);
}
