// Weights: three turned-brass cylinder weights hanging on link chains in
// front of the dark walnut back board of the clock case, sinking a little
// with every tick. Ray-marched signed distances (a lathe profile per weight,
// interlocking oval links by domain repetition), marched only inside the
// three vertical columns that can hold anything; the back board is a plane
// met analytically. A warm lamp from the upper left throws soft shadows of
// weights and chains on the board, a faint rim comes from behind, and dust
// drifts through the lamp light. metalTex is wrapped around each weight as
// lathe brushing (with an anisotropic highlight along the turning
// direction), noiseTex gives grime, the board's grain and the dust.
// Lighting is linear; the end of main() tone-maps, gamma-encodes and dithers.
#version 130

uniform sampler2D metalTex;
uniform sampler2D noiseTex;
uniform float iTime;

in vec2 screen;
out vec4 fragColor;

const float START = 15.6;   // music time of the scene's first frame
const float DURATION = 10.0;

// Weight shape: radius, height (bottom at y = 0 of the weight's frame).
const float WR = 0.22;
const float WH = 0.95;
// Chain links: half straight length, bend radius, wire radius; pitch of
// hooked links (inner ends resting on each other).
const float LE = 0.035;
const float LR = 0.032;
const float LW = 0.011;
const float PITCH = 2.0 * (LE + LR) - 2.0 * LW;
const float EYE_Y = WH + 0.14;     // centre of the eye on top of the weight
const float EYE_R = 0.04;
const float WALL_Z = -0.75;

// Zero that the compiler cannot see through: loops bounded by it are not
// unrolled, which keeps the program small and quick to link.
int zero;

// Per-weight placement, filled in by setup() each frame.
vec3 wpos[3];     // bottom centre
float wturn[3];   // turn about the vertical axis (texture only: the shape is round)

// ---------------------------------------------------------------- helpers

float hash12(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

// Smooth, wrapping read of a 512x512 texture: four texel centres blended
// bilinearly (the textures use nearest filtering). texelFetch with wrapped
// indices never reaches the clamped border.
vec3 texBilinear(sampler2D s, vec2 uv) {
    vec2 size = vec2(textureSize(s, 0));
    vec2 p = uv * size - 0.5;
    vec2 i = floor(p);
    vec2 f = p - i;
    ivec2 a = ivec2(mod(i, size));
    ivec2 b = ivec2(mod(i + 1.0, size));
    vec3 c00 = texelFetch(s, a, 0).rgb;
    vec3 c10 = texelFetch(s, ivec2(b.x, a.y), 0).rgb;
    vec3 c01 = texelFetch(s, ivec2(a.x, b.y), 0).rgb;
    vec3 c11 = texelFetch(s, b, 0).rgb;
    return mix(mix(c00, c10, f.x), mix(c01, c11, f.x), f.y);
}

vec3 toLinear(vec3 c) { return pow(c, vec3(2.2)); }

// ---------------------------------------------------------------- motion

// How far the weights have sunk: the escapement lets the train go one step
// per tick, so each weight drops a little on every beat, eased, with a small
// spring in the chain afterwards.
float sunk(float beat, float stepSize) {
    float k = floor(beat);
    float f = beat - k;
    float drop = k + smoothstep(0.0, 0.16, f);
    float spring = exp(-f * 10.0) * sin(f * 42.0) * 0.12;
    return (drop + spring) * stepSize;
}

// Left: striking train, middle: going train, right: chime. The middle one
// works hardest and sinks fastest. Heights are given at the scene's first
// tick, where the picture was framed.
const vec3 HANG[3] = vec3[3](vec3(-0.78, -0.08, -0.12), vec3(0.0, -0.28, 0.08), vec3(0.80, -0.56, -0.05));
const vec3 DROP_TURN[3] = vec3[3](vec3(0.012, 0.35, 0.23), vec3(0.020, 0.30, -0.19), vec3(0.016, 0.40, 0.27));

void setup(float beat) {
    for (int i = zero; i < 3; ++i) {
        vec3 d = DROP_TURN[i];
        wpos[i] = HANG[i] - vec3(0.0, sunk(beat - 31.2, d.x), 0.0);
        wturn[i] = d.y * sin(d.z * iTime + float(i) * 1.7) + 0.03 * d.z * iTime;
    }
}

// ---------------------------------------------------------------- shapes

float sdBox2(vec2 p, vec2 b) {
    vec2 d = abs(p) - b;
    return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0);
}

// An oval link in the xy plane, centred at the origin, long along y.
float sdLink(vec3 p) {
    vec3 q = vec3(p.x, max(abs(p.y) - LE, 0.0), p.z);
    return length(vec2(length(q.xy) - LR, q.z)) - LW;
}

// The turned weight, in its own frame (bottom centre at the origin):
// a rounded brass tube with raised rims, two fine grooves at each end, a
// domed top with a stem and an eye, and a small knob below.
float sdWeightBody(vec3 p) {
    vec2 q = vec2(length(p.xz), p.y);
    float d = sdBox2(q - vec2(0.0, WH * 0.5), vec2(WR - 0.02, WH * 0.5 - 0.02)) - 0.02;
    float rimLo = sdBox2(q - vec2(0.0, 0.05), vec2(WR + 0.004, 0.035)) - 0.008;
    float rimHi = sdBox2(q - vec2(0.0, WH - 0.05), vec2(WR + 0.004, 0.035)) - 0.008;
    d = min(d, min(rimLo, rimHi));
    // Grooves cut into the tube next to each rim.
    float gy = min(abs(q.y - 0.15), abs(q.y - (WH - 0.15)));
    gy = min(gy, min(abs(q.y - 0.185), abs(q.y - (WH - 0.185))));
    d = max(d, 0.011 - length(vec2(q.x - WR - 0.003, gy)));
    // Dome, stem and knob.
    vec2 dq = (q - vec2(0.0, WH)) / vec2(WR * 0.86, 0.075);
    float dome = (length(dq) - 1.0) * 0.075;
    float stem = sdBox2(q - vec2(0.0, WH + 0.06), vec2(0.022, 0.06)) - 0.006;
    float knob = length(q - vec2(0.0, -0.005)) - 0.05;
    return min(min(d, dome), min(stem, knob));
}

float sdEye(vec3 p) {
    vec3 e = p - vec3(0.0, EYE_Y, 0.0);
    return length(vec2(length(e.xy) - EYE_R, e.z)) - 0.013;
}

// The chain above a weight: links alternate between the zy plane (even,
// starting with the one hooked into the eye) and the xy plane (odd).
float sdChain(vec3 p) {
    float s = p.y - (EYE_Y + EYE_R - 2.0 * LW + LE + LR);
    float ka = max(2.0 * floor(s / (2.0 * PITCH) + 0.5), 0.0);
    float kb = max(2.0 * floor(s / (2.0 * PITCH)) + 1.0, 1.0);
    float a = sdLink(vec3(p.z, s - ka * PITCH, p.x));
    float b = sdLink(vec3(p.x, s - kb * PITCH, p.z));
    return min(a, b);
}

// Scene distance, material (0 weight, 1 eye and chain) and which weight.
// Only the weight whose axis is nearest is evaluated; the others are bounded
// by their distance to the axis, which keeps the march safe and the cost low.
vec3 map(vec3 p) {
    float best = 1e9;
    int n = 0;
    float other = 1e9;
    for (int i = 0; i < 3; ++i) {
        float a = length(p.xz - wpos[i].xz);
        if (a < best) {
            other = best;
            best = a;
            n = i;
        } else {
            other = min(other, a);
        }
    }
    vec3 q = p - wpos[n];
    float body = sdWeightBody(q);
    float links = min(sdEye(q), sdChain(q));
    vec3 r = vec3(body < links ? vec2(body, 0.0) : vec2(links, 1.0), float(n));
    r.x = min(r.x, other - WR - 0.03);
    return r;
}

// Interval [near, far] of the ray inside the union of the three columns
// (boxes in x and z around each weight, unbounded in y); far < near if none.
vec2 columns(vec3 ro, vec3 rd) {
    vec2 span = vec2(1e9, -1e9);
    vec2 inv = 1.0 / rd.xz;
    for (int i = zero; i < 3; ++i) {
        vec2 lo = (wpos[i].xz - (WR + 0.04) - ro.xz) * inv;
        vec2 hi = (wpos[i].xz + (WR + 0.04) - ro.xz) * inv;
        vec2 t0 = min(lo, hi), t1 = max(lo, hi);
        float a = max(max(t0.x, t0.y), 0.0);
        float b = min(t1.x, t1.y);
        if (b > a) span = vec2(min(span.x, a), max(span.y, b));
    }
    return span;
}

// ---------------------------------------------------------------- light

const vec3 LAMP = vec3(-2.1, 1.9, 2.2);
const vec3 LAMP_COL = vec3(1.0, 0.68, 0.40) * 9.0;
const vec3 RIM_DIR = vec3(0.62, 0.38, -0.68);   // from behind, upper right
const vec3 RIM_COL = vec3(0.55, 0.42, 0.30) * 0.7;
const vec3 AMBIENT = vec3(0.020, 0.026, 0.045);   // midnight spill

vec3 lampAt(vec3 p, out vec3 l) {
    vec3 d = LAMP - p;
    float dist2 = dot(d, d);
    l = d * inversesqrt(dist2);
    // A shaded lamp: its cone is aimed at the weights, the corners fall dark.
    float cone = smoothstep(0.84, 0.985, dot(-l, normalize(vec3(2.1, -2.1, -2.7))));
    return LAMP_COL * cone / dist2;
}

// A dim room around the weights, for reflections: dark walnut, with the
// lamp as a warm glow where it hangs.
vec3 environment(vec3 r) {
    vec3 l = normalize(LAMP);
    float glow = pow(max(dot(r, l), 0.0), 24.0);
    float up = r.y * 0.5 + 0.5;
    vec3 room = mix(vec3(0.010, 0.007, 0.005), vec3(0.045, 0.030, 0.018), up);
    return room + vec3(1.0, 0.65, 0.32) * (glow * 2.2 + pow(max(dot(r, l), 0.0), 4.0) * 0.12);
}

// One lighting model for everything the view ray can meet: the lamp (with
// the shadow on the board), a rim from behind, the room's reflection and
// the midnight spill.
//  - Brushed brass on the weights: metalTex streaks run along the turning
//    direction (the texture's x goes round the tube) with a Kajiya-Kay
//    highlight along the axis; grime from noiseTex gathers lower down and in
//    the grooves.
//  - Darker polished brass on the chains, with a plain highlight.
//  - The back board: vertical walnut planks, grain from stretched noise,
//    a waxed sheen.
vec3 shade(bool hit, vec3 p, vec3 n, vec3 v, bool chain, int idx, float occ, float sh) {
    vec3 q = p - wpos[idx];
    float plank = floor(p.x / 0.62 + 0.5);
    float ang = atan(q.z, q.x) + wturn[idx];
    vec2 uv = hit ? vec2(ang * (1.0 / 6.2831853), q.y * 0.3 + float(idx) * 0.31)
                  : vec2(p.x * 0.55 + plank * 0.37, p.y * 0.06 + plank * 0.23);
    vec3 nz = texBilinear(noiseTex, hit ? uv * vec2(1.0, 1.6) + vec2(0.13 * float(idx), 0.0) : uv);
    vec3 l;
    vec3 lampC = lampAt(p, l);
    vec3 h = normalize(l + v);
    float ndl = max(dot(n, l), 0.0);
    vec3 diffuse, f0;
    float specular, refl;
    if (hit) {
        // The plate's streaks are strong; turned brass shows them softly,
        // so almost half of the colour is the plate's mean tone.
        vec3 plate = toLinear(texBilinear(metalTex, uv));
        float streakLum = dot(plate, vec3(0.3, 0.5, 0.2)) / 0.36;
        float grime = smoothstep(0.45, 0.85, nz.r) * (0.35 + 0.65 * smoothstep(0.6, 0.0, q.y));
        grime = max(grime, 1.0 - occ);
        float spots = smoothstep(0.07, 0.02, nz.b) * 0.35;
        f0 = chain ? vec3(0.55, 0.40, 0.16) * (0.8 + 0.2 * streakLum)
                   : mix(vec3(0.50, 0.34, 0.06), plate, 0.55) * mix(1.0, 0.35, grime) * (1.0 - spots * 0.5);
        float rough = chain ? 0.3 : mix(0.25, 0.6, grime);
        float th = dot(vec3(-q.z, 0.0, q.x), h) / max(length(q.xz), 1e-5);
        specular = chain ? pow(max(dot(n, h), 0.0), 60.0) * 3.0
                     : pow(sqrt(max(1.0 - th * th, 0.0)), mix(160.0, 40.0, rough)) * 3.2 * (0.55 + 0.45 * streakLum);
        diffuse = f0 * (chain ? 0.25 : 0.12);
        refl = 1.0 - rough * 0.6;
    } else {
        float grain = sin(p.x * 26.0 + nz.g * 9.0 + nz.r * 4.0) * 0.5 + 0.5;
        diffuse = mix(vec3(0.030, 0.017, 0.011), vec3(0.085, 0.050, 0.030), 0.35 * grain + 0.65 * nz.r);
        diffuse *= 1.0 - 0.65 * smoothstep(0.010, 0.0, abs(abs(p.x - plank * 0.62) - 0.31));   // seams
        f0 = vec3(0.04);
        specular = pow(max(dot(n, h), 0.0), 30.0) * (0.5 + nz.g) * 1.2;
        refl = 0.0;
        occ = 1.0;
    }
    vec3 col = lampC * ndl * sh * (diffuse + f0 * specular);
    float rim = pow(max(dot(n, RIM_DIR), 0.0), 2.0) * pow(1.0 - max(dot(n, v), 0.0), 2.0);
    // Reflection of the room, with a Schlick rise at grazing angles.
    float fres = pow(1.0 - max(dot(n, v), 0.0), 5.0);
    col += (RIM_COL * rim * 1.5 + AMBIENT) * f0 + AMBIENT * 4.0 * diffuse;
    col += environment(reflect(-v, n)) * mix(f0, vec3(1.0), fres) * refl;
    return col * occ;
}

// Light scattered towards the eye by the air in the lamp's reach: the closed
// form of the 1/d^2 point light integrated along the ray up to tMax.
float inscatter(vec3 ro, vec3 rd, float tMax) {
    vec3 q = ro - LAMP;
    float b = dot(rd, q);
    float c = dot(q, q);
    float h = sqrt(max(c - b * b, 1e-4));
    return (atan((tMax + b) / h) - atan(b / h)) / h;
}

// Dust motes drifting in the lamp light: a few planes of scattered points
// between the camera and the board, each point a soft disc that wanders.
vec3 dust(vec3 ro, vec3 rd, float tHit, float t) {
    vec3 acc = vec3(0.0);
    for (int i = zero; i < 4; ++i) {
        float fi = float(i);
        float z = 1.2 - fi * 0.55;
        float tp = (z - ro.z) / rd.z;
        if (tp <= 0.0 || tp > tHit) continue;
        vec3 p = ro + rd * tp;
        vec2 g = p.xy * (5.0 + fi) + vec2(fi * 7.3, t * (0.05 + 0.02 * fi));
        vec2 cell = floor(g);
        float rnd = hash12(cell + fi * 19.0);
        vec2 jitter = fract(rnd * vec2(13.1, 71.7));
        vec2 centre = 0.2 + 0.6 * jitter + 0.12 * vec2(sin(t * 0.7 + rnd * 30.0), cos(t * 0.5 + rnd * 20.0));
        float size = mix(0.035, 0.10, float(i == 0));
        float disc = smoothstep(size, size * 0.3, length(g - cell - centre));
        // Brightest where the lamp's cone passes, upper left.
        vec3 lampC = LAMP_COL * 0.12 * exp(-dot(p.xy - vec2(-0.5, 0.5), p.xy - vec2(-0.5, 0.5)) * 0.9);
        float twinkle = 0.6 + 0.4 * sin(t * 1.7 + rnd * 40.0);
        acc += lampC * disc * step(0.55, rnd) * twinkle * (i == 0 ? 0.05 : 0.09);
    }
    return acc;
}

// ---------------------------------------------------------------- main

vec3 filmic(vec3 x) {
    // A fitted ACES curve: soft toe, gentle shoulder.
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

void main() {
    float t = iTime;
    zero = int(min(t, 0.0));
    float beat = (START + t) * 2.0;
    setup(beat);

    // The camera drifts sideways and down a little, so the weights move
    // against the board.
    float drift = smoothstep(0.0, DURATION, t);
    vec3 ro = vec3(mix(-0.25, 0.22, drift), mix(0.22, 0.14, drift), 3.0);
    vec3 target = vec3(mix(-0.05, 0.05, drift), mix(0.02, -0.06, drift), 0.0);
    vec3 fw = normalize(target - ro);
    vec3 rt = normalize(cross(fw, vec3(0.0, 1.0, 0.0)));
    vec3 up = cross(rt, fw);
    vec2 sp = vec2(screen.x - 0.9, 0.5 - screen.y);
    vec3 rd = normalize(sp.x * rt + sp.y * up + 1.35 * fw);

    // Where the view ray meets the back board, and that point's ray to the
    // lamp, both clipped to the columns that can hold anything.
    float tWall = (WALL_Z - ro.z) / rd.z;
    vec3 wallP = ro + rd * tWall;
    vec3 toLamp = normalize(LAMP - wallP);
    vec2 span = columns(ro, rd);
    vec2 shadowSpan = columns(wallP, toLamp);

    // One loop serves every use of the distance field, so that map() is
    // compiled only once: phase 0 marches the view ray; after a hit, phase 1
    // takes the four samples of the normal and phase 2 the three of the
    // ambient occlusion; after a miss, phase 3 marches the board point's
    // soft shadow. Phase 4 is done.
    int phase = span.y > span.x ? 0 : 3;
    if (phase == 3 && shadowSpan.y <= shadowSpan.x) phase = 4;
    float tt = span.x;
    float st = max(shadowSpan.x, 0.01);
    float shadow = 1.0;
    vec3 pos = vec3(0.0), nrm = vec3(0.0);
    float occ = 0.0;
    float mat = 0.0;
    int idx = 0;
    int k = 0;
    bool hit = false;
    for (int i = zero; i < 150; ++i) {
        if (phase == 4) break;
        vec3 e = 0.5773 * (2.0 * vec3(float(((k + 3) >> 1) & 1), float((k >> 1) & 1), float(k & 1)) - 1.0);
        float ao = 0.025 * float(k + 1);
        vec3 q = phase == 0 ? ro + rd * tt : phase == 1 ? pos + e * 0.0008 : phase == 2 ? pos + nrm * ao : wallP + toLamp * st;
        vec3 h = map(q);
        if (phase == 0) {
            if (h.x < 0.0004 * tt) {
                hit = true;
                pos = q;
                mat = h.y;
                idx = int(h.z);
                phase = 1;
            } else {
                tt += h.x;
                if (tt > span.y) phase = shadowSpan.y > shadowSpan.x ? 3 : 4;
            }
        } else if (phase == 1) {
            nrm += e * h.x;
            if (++k == 4) {
                nrm = normalize(nrm);
                phase = 2;
                k = 0;
            }
        } else if (phase == 2) {
            occ += (ao - h.x) / float(k + 1);
            if (++k == 3) phase = 4;
        } else {
            shadow = min(shadow, 10.0 * h.x / st);
            st += clamp(h.x, 0.01, 0.12);
            if (shadow < 0.01 || st > shadowSpan.y) phase = 4;
        }
    }

    vec3 v = -rd;
    vec3 col;
    float tHit = tWall;
    if (hit) tHit = tt;
    shadow = clamp(shadow, 0.0, 1.0);
    col = shade(hit, hit ? pos : wallP, hit ? nrm : vec3(0.0, 0.0, 1.0), v, mat > 0.5, idx,
                clamp(1.0 - 9.0 * occ, 0.0, 1.0), shadow * shadow * (3.0 - 2.0 * shadow));

    // Warm haze in the lamp beam, and dust.
    col += vec3(1.0, 0.62, 0.32) * inscatter(ro, rd, tHit) * 0.030;
    col += dust(ro, rd, tHit, t);

    // The lamp comes up from the dark of the opening in the first second and
    // sinks a little at the end, where the drawing takes over.
    // The lamp swells a little with each note of the bass line (every four
    // beats from the scene's start).
    float swell = 1.0 + 0.07 * exp(-mod(t + 0.1, 2.0) * 2.5);
    col *= swell;
    float fadeIn = smoothstep(0.0, 1.2, t);
    float fadeOut = 1.0 - 0.35 * smoothstep(DURATION - 1.2, DURATION, t);
    col *= mix(0.25, 1.0, fadeIn) * fadeOut;

    // Vignette like the edge of a lamp's pool.
    vec2 vq = vec2(screen.x / 1.8 - 0.5, screen.y - 0.5);
    col *= 1.0 - 0.55 * smoothstep(0.25, 0.75, length(vq * vec2(1.3, 1.0)));

    col = filmic(col * 1.6);
    col = pow(col, vec3(1.0 / 2.2));
    col += (hash12(gl_FragCoord.xy + fract(t) * 61.0) - 0.5) / 255.0;
    fragColor = vec4(col, 1.0);
}
