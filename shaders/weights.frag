// Weights: three turned-brass cylinder weights hanging on link chains in
// front of the dark walnut back board of the clock case, sinking a little
// with every tick. A warm lamp from the upper left throws soft shadows of
// weights and chains on the board, a faint rim comes from behind, and dust
// drifts through the lamp light. metalTex is wrapped around each weight as
// lathe brushing (with an anisotropic highlight along the turning
// direction), noiseTex gives grime and the board's grain.
//
// A software rasteriser runs every line for every pixel and pays for every
// loop turn, so nothing here is marched: each pixel looks only at the
// weight whose axis its ray passes nearest. Its tube is met as a cylinder
// whose radius follows the turned profile (rims and grooves) at the height
// of the hit, capped by a flat ring and an ellipsoid dome; the small parts
// round the axis (chain, eye, stem, knob) are drawn where the ray passes the
// axis, with normals from their round sections. The shadow on the board
// comes from the nearest approach of the lamp ray to a weight's axis.
// Lighting is linear; the end of main() tone-maps, gamma-encodes and dithers.
#version 330 compatibility

uniform sampler2D metalTex;
uniform sampler2D noiseTex;
uniform float iTime;

in vec2 screen;
in vec3 rayDir;
in vec3 axisSide;
flat in vec3 eye;
flat in vec3 wx;
flat in vec3 wy;
flat in vec3 wz;
flat in vec3 wturn;
flat in float exposure;

out vec4 fragColor;

// Weight shape: radius, height (bottom at y = 0 of the weight's frame), the
// dome's radius and height.
const float WR = 0.22;
const float WH = 0.95;
const float DR = 0.189;
const float DH = 0.075;
// Chain links: half straight length, bend radius, wire radius; pitch of
// hooked links (inner ends resting on each other).
const float LE = 0.035;
const float LR = 0.032;
const float LW = 0.011;
const float PITCH = 2.0 * (LE + LR) - 2.0 * LW;
const float EYE_Y = WH + 0.14;     // centre of the eye on top of the weight
const float EYE_R = 0.04;
const float WALL_Z = -0.75;

const vec3 LAMP = vec3(-2.1, 1.9, 2.2);
const vec3 LAMP_COL = vec3(1.0, 0.68, 0.40) * 9.0;
const vec3 LAMP_AIM = vec3(-0.5232, 0.5232, 0.6727);   // towards the lamp along its cone's axis
const vec3 LAMP_DIR = vec3(-0.5856, 0.5298, 0.6135);   // the lamp seen from the weights
const vec3 RIM_DIR = vec3(0.62, 0.38, -0.68);          // from behind, upper right
const vec3 RIM_COL = vec3(0.55, 0.42, 0.30) * 0.7;
const vec3 AMBIENT = vec3(0.020, 0.026, 0.045);        // midnight spill

float hash12(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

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

// sin(2 pi x) to within 0.001: a parabola per half turn, sharpened. The
// built-in costs the software rasteriser several times as much.
vec3 wave(vec3 x) {
    vec3 v = 2.0 * fract(x) - 1.0;
    vec3 w = 4.0 * v * (abs(v) - 1.0);
    return w * (0.775 + 0.225 * abs(w));
}

// ---------------------------------------------------------------- shapes

// Radius of the turned tube at height y (mirror-symmetric about its middle),
// its slope dr/dy and an occlusion term: a raised rim at each end with
// rounded shoulders, and two round grooves cut next to each rim.
vec3 profile(float y) {
    float m = min(y, WH - y);
    float u = clamp(m * (1.0 / 0.012), 0.0, 1.0);
    float w = clamp((0.095 - m) * (1.0 / 0.012), 0.0, 1.0);
    float su = u * u * (3.0 - 2.0 * u), sw = w * w * (3.0 - 2.0 * w);
    float rim = 0.012 * su * sw;
    float dRim = 0.5 * (u * (1.0 - u) * sw - su * w * (1.0 - w)) * 12.0;
    // Groove: a round cut of radius 0.011 whose centre lies 0.003 outside
    // the surface.
    float g = m - (m < 0.1675 ? 0.15 : 0.185);
    float s2 = max(1.21e-4 - g * g, 1e-8);
    float perS = inversesqrt(s2);
    float cut = max(s2 * perS - 0.003, 0.0);
    float dCut = cut > 0.0 ? g * perS : 0.0;
    // Shade in the grooves and in the corner where the rim meets the tube.
    float corner = clamp((0.118 - m) * (1.0 / 0.023), 0.0, 1.0) * step(0.093, m);
    float ao = (1.0 - 45.0 * cut) * (1.0 - 0.45 * corner * corner);
    return vec3(WR + rim - cut, (dRim + dCut) * (y < 0.5 * WH ? 1.0 : -1.0), ao);
}

// Offset from the centre line of an oval chain link to (u, y) in the view
// plane (xy) and its length (z), for a link turned so that it shows k of its
// width across the view (1 facing the camera, near 0 edge-on; 1/k given):
// the distance in the squeezed frame over the length of its gradient.
vec3 linkOffset(float u, float y, float invK) {
    vec2 w = vec2(u * invK, sign(y) * max(abs(y) - LE, 0.0));
    float l = length(w);
    vec2 g = vec2(w.x * invK, w.y);
    float gl = inversesqrt(dot(g, g));
    float d = (l - LR) * l * gl;
    return vec3(g * (d * gl), abs(d));
}

// The small parts round the axis (knob below the tube, stem and eye on the
// dome, the chain above) as the camera sees them: in the plane through the
// axis that faces it, with across (u) and up (y) in the weight's frame. Each
// part is a round section swept along a centre line, or round a point, so
// the offset from its centre line over its radius gives the normal. Chain
// links alternate between the zy plane (even, starting with the one hooked
// into the eye) and the xy plane (odd); invK holds how narrow each kind
// shows. Returns the offset (xy) and the inverse radius (z) of the part
// nearest outside.
vec3 smallParts(float u, float y, vec2 invK) {
    vec3 best = vec3(u, y + 0.005, 1.0 / 0.05);   // knob
    float gap = length(best.xy) - 0.05;
    vec2 f = vec2(u, y - clamp(y, WH - 0.006, WH + 0.12));   // stem
    float d = length(f) - 0.028;
    best = d < gap ? vec3(f, 1.0 / 0.028) : best;
    gap = min(gap, d);
    vec2 g = vec2(u, y - EYE_Y);   // eye
    float perG = inversesqrt(dot(g, g));
    d = abs(dot(g, g) * perG - EYE_R) - 0.013;
    best = d < gap ? vec3(g * (1.0 - EYE_R * perG), 1.0 / 0.013) : best;
    gap = min(gap, d);
    float s = y - (EYE_Y + EYE_R - 2.0 * LW + LE + LR);
    float links = s * (0.5 / PITCH);
    vec3 a = linkOffset(u, s - max(2.0 * floor(links + 0.5), 0.0) * PITCH, invK.x);
    vec3 b = linkOffset(u, s - max(2.0 * floor(links) + 1.0, 1.0) * PITCH, invK.y);
    a = a.z < b.z ? a : b;
    return a.z - LW < gap ? vec3(a.xy, 1.0 / LW) : best;
}

// ---------------------------------------------------------------- light

// A dim room around the weights, for reflections: dark walnut, with the
// lamp as a warm glow where it hangs.
vec3 environment(vec3 r) {
    float c = max(dot(r, LAMP_DIR), 0.0);
    float c4 = c * c;
    c4 *= c4;
    float c8 = c4 * c4;
    vec3 room = mix(vec3(0.010, 0.007, 0.005), vec3(0.045, 0.030, 0.018), r.y * 0.5 + 0.5);
    return room + vec3(1.0, 0.65, 0.32) * (c8 * c8 * c8 * 2.2 + c4 * 0.12);
}

// The fitted ACES tone curve (soft toe, gentle shoulder) after an exposure
// of 1.6, followed by the 1/2.2 gamma: one rational curve under a square
// root, within 0.3/255 of the two applied in turn.
vec3 toneMap(vec3 x) {
    return sqrt(clamp((x * (0.103129 + 7.519213 * x)) / (0.14 + x * (1.080030 + 7.298864 * x)), 0.0, 1.0));
}

void main() {
    float t = iTime;
    vec3 rd = normalize(rayDir);

    // The weight whose axis the ray passes nearest; the columns are far
    // enough apart that a ray never needs two.
    vec3 side = abs(axisSide);
    int idx = side.x < min(side.y, side.z) ? 0 : side.y < side.z ? 1 : 2;
    vec3 base = vec3(wx[idx], wy[idx], wz[idx]);
    vec3 o = eye - base;

    // The tube: a cylinder whose radius is refined twice to the profile's
    // radius at the height where the ray meets it.
    float A = dot(rd.xz, rd.xz), B = dot(o.xz, rd.xz), C = dot(o.xz, o.xz);
    float perRootA = inversesqrt(A), perA = perRootA * perRootA;
    vec3 pr = vec3(WR + 0.006, 0.0, 1.0);
    float tHit = 1e9, y = -1.0;
    for (int i = 0; i < 2; ++i) {
        float disc = B * B - A * (C - pr.x * pr.x);
        tHit = disc > 0.0 ? (-B - sqrt(disc)) * perA : 1e9;
        y = o.y + tHit * rd.y;
        pr = profile(y);
    }
    bool body = y >= 0.0 && y <= WH;
    tHit = body ? tHit : 1e9;
    vec2 radial = o.xz + tHit * rd.xz;
    vec3 nrm = normalize(vec3(radial.x, -pr.y * pr.x, radial.y));
    float occ = pr.z;
    // The flat ring on top, seen once the camera is above it.
    float tTop = (WH - o.y) / rd.y;
    vec2 onTop = o.xz + tTop * rd.xz;
    float rTop = length(onTop);
    if (o.y > WH && rTop < WR && tTop > 0.0 && tTop < tHit) {
        tHit = tTop;
        nrm = vec3(0.0, 1.0, 0.0);
        occ = 1.0 - 0.4 * smoothstep(DR + 0.03, DR, rTop);
        body = true;
    }
    // The dome: an ellipsoid on the ring, stretched into a sphere here.
    const float K = DR / DH;
    vec3 de = vec3(o.x, (o.y - WH) * K, o.z), dd = vec3(rd.x, rd.y * K, rd.z);
    float Bd = dot(de, dd), Ad = dot(dd, dd);
    float discD = Bd * Bd - Ad * (dot(de, de) - DR * DR);
    float tDome = (-Bd - sqrt(max(discD, 0.0))) / Ad;
    vec3 pDome = o + tDome * rd;
    if (discD > 0.0 && pDome.y >= WH && tDome < tHit) {
        tHit = tDome;
        nrm = normalize(vec3(pDome.x, (pDome.y - WH) * K * K, pDome.z));
        occ = 1.0 - 0.5 * smoothstep(0.06, 0.025, length(pDome.xz));
        body = true;
    }

    // The small parts, where the ray passes the axis, unless the body is
    // in front.
    float tAxis = -B * perA;
    vec2 back = -rd.xz * perRootA;
    vec2 sideways = vec2(-back.y, back.x);
    vec3 part = smallParts(dot(o.xz, sideways), o.y + tAxis * rd.y, 1.0 / max(abs(back), 0.05));
    vec3 pn = vec3(part.xy * part.z, 0.0);
    pn.z = sqrt(max(1.0 - dot(pn.xy, pn.xy), 0.0));
    bool small = !body && pn.z > 0.0;
    bool hit = body || small;
    if (small) {
        tHit = tAxis;
        nrm = vec3(sideways.x * pn.x + back.x * pn.z, pn.y, sideways.y * pn.x + back.y * pn.z);
        occ = 0.9;
    }

    // Where the view ray meets the back board.
    float toPlane = 1.0 / rd.z;
    float tWall = (WALL_Z - eye.z) * toPlane;
    tHit = hit ? tHit : tWall;
    vec3 p = eye + rd * tHit;
    vec3 q = p - base;
    nrm = hit ? nrm : vec3(0.0, 0.0, 1.0);

    // Soft shadow on the board: where the ray to the lamp passes nearest
    // the axis of the weight it passes nearest, how far outside the body or
    // the chain it is, against the distance travelled from the board. Only
    // the board takes it, so the ray starts at WALL_Z; seen from above, the
    // axes are points and the ray a line, whose distance from each is a
    // cross product over its length.
    vec3 toLamp = LAMP - p;
    const float TZ = LAMP.z - WALL_Z;
    float lxz = toLamp.x * toLamp.x + TZ * TZ;
    float perLxz = inversesqrt(lxz);
    vec3 beside = toLamp.x * (wz - WALL_Z) + TZ * (p.x - wx);
    vec3 beside2 = beside * beside;
    int near = beside2.x < min(beside2.y, beside2.z) ? 0 : beside2.y < beside2.z ? 1 : 2;
    vec3 wNear = near == 0 ? vec3(wx.x, wy.x, wz.x) : near == 1 ? vec3(wx.y, wy.y, wz.y) : vec3(wx.z, wy.z, wz.z);
    float across = abs(beside[near]) * perLxz;
    float sAt = ((wNear.x - p.x) * toLamp.x + (wNear.z - WALL_Z) * TZ) * (perLxz * perLxz);
    float h = p.y + sAt * toLamp.y - wNear.y;
    // The lamp ray crosses the tube along a chord, rising as it goes: its
    // ends decide where the shadow's top and bottom fall.
    float chord = sqrt(max(WR * WR - across * across, 0.0)) * abs(toLamp.y) * perLxz;
    float outB = max(across - WR, max(-0.03 - h - chord, h - chord - WH - 0.05));
    float outC = max(across - 0.022 - 0.008 * abs(wave(vec3(h * (0.5 / PITCH))).x), WH - h);
    float dist2 = dot(toLamp, toLamp);
    float perDist = inversesqrt(dist2);
    float shadow = hit ? 1.0 : clamp(10.0 * min(outB, outC) * perDist / sAt, 0.0, 1.0);
    shadow = shadow * shadow * (3.0 - 2.0 * shadow);

    // Materials. The weights: metalTex streaks run along the turning
    // direction (the texture's x goes round the tube) with a Kajiya-Kay
    // highlight along the axis; grime from noiseTex gathers lower down and in
    // the grooves. The small parts: darker polished brass with a plain
    // highlight. The board: vertical walnut planks, grain from stretched
    // noise, a waxed sheen. The board's noise is magnified upright, so it is
    // blended between two rows; elsewhere one tap is enough.
    float plank = floor(p.x * (1.0 / 0.62) + 0.5);
    float ang = angleOf(q.z, q.x) + wturn[idx];
    float fi = float(idx);
    vec2 uv = hit ? vec2(ang * (1.0 / 6.2831853), q.y * 0.3 + fi * 0.31)
                  : vec2(p.x * 0.55 + plank * 0.37, p.y * 0.06 + plank * 0.23);
    vec2 nuv = hit ? uv * vec2(1.0, 1.6) + vec2(0.13 * fi, 0.0) : uv;
    float row = nuv.y * 512.0 - 0.5;
    float rowF = fract(row);
    vec2 n0 = vec2(nuv.x, (row - rowF + 0.5) * (1.0 / 512.0));
    vec3 nz = mix(texture(noiseTex, fract(n0)).rgb, texture(noiseTex, fract(n0 + vec2(0.0, 1.0 / 512.0))).rgb,
                  hit ? 0.0 : rowF);
    vec3 plate = texture(metalTex, fract(uv)).rgb;
    plate *= plate * 0.93;   // to linear: gamma 2.2 near the plate's mean tone

    vec3 v = -rd;
    vec3 toL = toLamp * perDist;
    // A shaded lamp: its cone is aimed at the weights, the corners fall dark.
    vec3 lampC = LAMP_COL * (smoothstep(0.84, 0.985, dot(toL, LAMP_AIM)) * (perDist * perDist));
    vec3 hv = normalize(toL + v);
    float ndl = max(dot(nrm, toL), 0.0);
    float ndh = max(dot(nrm, hv), 0.0);

    float streakLum = dot(plate, vec3(0.3 / 0.36, 0.5 / 0.36, 0.2 / 0.36));
    float grime = smoothstep(0.45, 0.85, nz.r) * (0.35 + 0.65 * smoothstep(0.6, 0.0, q.y));
    grime = max(grime, 1.0 - occ);
    float rough = small ? 0.3 : mix(0.25, 0.6, grime);
    float th = dot(vec2(-q.z, q.x), hv.xz) * inversesqrt(max(dot(q.xz, q.xz), 1e-10));
    float grain = wave(vec3((p.x * 26.0 + nz.g * 9.0 + nz.r * 4.0) * 0.15915494)).x * 0.5 + 0.5;
    float seam = smoothstep(0.010, 0.0, abs(abs(p.x - plank * 0.62) - 0.31));
    vec3 wood = mix(vec3(0.030, 0.017, 0.011), vec3(0.085, 0.050, 0.030), 0.35 * grain + 0.65 * nz.r) * (1.0 - 0.65 * seam);
    // The plate's streaks are strong; turned brass shows them softly, so
    // almost half of the colour is the plate's mean tone.
    vec3 f0 = small ? vec3(0.55, 0.40, 0.16) * (0.8 + 0.2 * streakLum)
                    : mix(vec3(0.50, 0.34, 0.06), plate, 0.55) * mix(1.0, 0.35, grime);
    f0 = hit ? f0 : vec3(0.04);
    vec3 diffuse = hit ? f0 * (small ? 0.25 : 0.12) : wood;
    // One power serves the three highlights: along the axis on the tube,
    // plain on the chain, a waxed sheen on the board.
    float specBase = small || !hit ? ndh : max(1.0 - th * th, 1e-6);
    float specExp = small ? 60.0 : hit ? mix(80.0, 20.0, rough) : 30.0;
    float specGain = small ? 3.0 : hit ? 3.2 * (0.55 + 0.45 * streakLum) : (0.5 + nz.g) * 1.2;
    float specular = exp2(specExp * log2(specBase)) * specGain;
    float refl = hit ? 1.0 - rough * 0.6 : 0.0;
    occ = hit ? occ : 1.0;

    vec3 col = lampC * ndl * shadow * (diffuse + f0 * specular);
    float nv = 1.0 - max(dot(nrm, v), 0.0);
    float rimDot = max(dot(nrm, RIM_DIR), 0.0);
    float rim = rimDot * rimDot * nv * nv;
    // Reflection of the room, with a Schlick rise at grazing angles.
    float fres = nv * nv;
    fres *= fres * nv;
    col += (RIM_COL * rim * 1.5 + AMBIENT) * f0 + AMBIENT * 4.0 * diffuse;
    col += environment(reflect(rd, nrm)) * mix(f0, vec3(1.0), fres) * refl;
    col *= occ;

    // Warm haze in the lamp beam: the closed form of the 1/d^2 point light
    // integrated along the ray up to the hit, one arctangent of the
    // difference of the two ends.
    vec3 lq = eye - LAMP;
    float lb = dot(rd, lq);
    float lh2 = max(dot(lq, lq) - lb * lb, 1e-4);
    float perLh = inversesqrt(lh2);
    col += vec3(1.0, 0.62, 0.32) * (angleOf(tHit * lh2 * perLh, lh2 + lb * (tHit + lb)) * perLh * 0.030);

    // Dust motes drifting in the lamp light: planes of scattered points
    // between the camera and the board, each point a soft disc that
    // twinkles, brightest where the lamp's cone passes, upper left. The
    // three planes are unrolled: as a kept loop each turn costs the
    // software rasteriser its mask bookkeeping on top of the work.
    float dust = 0.0;
    for (int i = 0; i < 3; ++i) {
        float fl = float(i);
        float tp = (1.2 - fl * 0.55 - eye.z) * toPlane;
        vec2 g = (eye.xy + rd.xy * tp) * (5.0 + fl) + vec2(fl * 7.3, t * (0.05 + 0.02 * fl));
        vec2 cell = floor(g);
        float rnd = hash12(cell + fl * 19.0);
        float size = i == 0 ? 0.10 : 0.035;
        float disc = clamp((size - length(g - cell - 0.2 - 0.6 * fract(rnd * vec2(13.1, 71.7)))) * (i == 0 ? 1.0 / 0.07 : 1.0 / 0.0245), 0.0, 1.0);
        float twinkle = 0.6 + 0.4 * wave(vec3(t * 0.2706 + rnd * 6.366)).x;
        dust += disc * disc * (3.0 - 2.0 * disc) * step(0.55, rnd) * step(tp, tHit) * twinkle * (i == 0 ? 0.05 : 0.09);
    }
    vec2 lit = eye.xy + rd.xy * (0.375 - eye.z) * toPlane - vec2(-0.5, 0.5);
    col += LAMP_COL * 0.12 * exp(-dot(lit, lit) * 0.9) * dust;

    // Vignette like the edge of a lamp's pool.
    vec2 vq = vec2(screen.x * (1.0 / 1.8) - 0.5, screen.y - 0.5);
    col *= exposure * (1.0 - 0.55 * smoothstep(0.25, 0.75, length(vq * vec2(1.3, 1.0))));

    col = toneMap(col);
    // Dither before quantising: interleaved gradient noise, moved each frame.
    col += (fract(52.98292 * fract(dot(gl_FragCoord.xy + fract(t) * 61.0, vec2(0.06711056, 0.00583715)))) - 0.5) * (1.0 / 255.0);
    fragColor = vec4(col, 1.0);
}
