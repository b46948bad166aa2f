// The clock seen whole in a lamp-lit room at night: cream enamel dial with
// Roman numerals and the maker's name, blued hands stepping round it, the
// brass pendulum swinging on the tick, the walnut case with its carvings,
// and the wall behind with the clock's moving shadow.
//
// Meshes are lit in the clock frame by a warm low lamp in front and to the
// left, a cool rim from behind and a faint ambient; their material comes
// from the band in floor(vTex.x): enamel, brass, wood, carving, roof, ink,
// iron. The dial is painted here (chapter ring, numerals, the name from
// titleTex, the hands' shadows). Object 0 is the backdrop that the vertex
// shader lays over the far plane: it follows the view ray to the wall
// plane and paints dark wallpaper in the lamp's light, with the shadows of
// the case, the weights and the swinging pendulum.
#version 330 compatibility

uniform sampler2D titleTex;
uniform float iTime;

in vec3 mPos;
in vec3 mNor;
in vec3 mRest;
in vec2 tex;
in vec3 eyeM;
in vec4 farM;
flat in int objId;

out vec4 fragColor;

const float PI = 3.14159265;
const float kStart = 180.6;   // music time of the scene start
const float kSection = 361.0; // the beat on which this part of the music begins

// ---- noise -----------------------------------------------------------------
float hash13(vec3 p) {
    p = fract(p * 0.1031);
    p += dot(p, p.zyx + 31.32);
    return fract((p.x + p.y) * p.z);
}
float vnoise(vec3 p) {
    vec3 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    vec2 o = vec2(0.0, 1.0);
    return mix(mix(mix(hash13(i), hash13(i + o.yxx), f.x), mix(hash13(i + o.xyx), hash13(i + o.yyx), f.x), f.y),
               mix(mix(hash13(i + o.xxy), hash13(i + o.yxy), f.x), mix(hash13(i + o.xyy), hash13(i + o.yyy), f.x),
                   f.y),
               f.z);
}

// ---- title texture, filtered by hand (the texture is nearest-sampled) -----
vec3 titleTexel(ivec2 p, ivec2 size) { return texelFetch(titleTex, clamp(p, ivec2(0), size - 1), 0).rgb; }
vec3 titleBilinear(vec2 uv) {
    ivec2 size = textureSize(titleTex, 0);
    vec2 q = uv * vec2(size) - 0.5;
    ivec2 i = ivec2(floor(q));
    vec2 f = q - floor(q);
    return mix(mix(titleTexel(i, size), titleTexel(i + ivec2(1, 0), size), f.x),
               mix(titleTexel(i + ivec2(0, 1), size), titleTexel(i + ivec2(1, 1), size), f.x), f.y);
}
// Four bilinear taps spread over the pixel's footprint: smooth when the
// picture is shown smaller than its texels.
vec3 titleSample(vec2 uv) {
    vec2 d = fwidth(uv) * 0.25;
    return 0.25 * (titleBilinear(uv + vec2(d.x, d.y)) + titleBilinear(uv + vec2(-d.x, d.y)) +
                   titleBilinear(uv + vec2(d.x, -d.y)) + titleBilinear(uv - d));
}

// ---- the dial ----------------------------------------------------------------
float seg(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0));
}
// Roman letters 1 = I, 2 = V, 3 = X, in units of the letter height, origin at
// the bottom centre; thick and thin strokes as a engraver cuts them.
float letter(int l, vec2 q) {
    const float thick = 0.085, thin = 0.04;
    if (l == 1) return seg(q, vec2(0.0, 0.0), vec2(0.0, 1.0)) - thick;
    if (l == 2) return min(seg(q, vec2(-0.3, 1.0), vec2(0.0, 0.0)) - thick, seg(q, vec2(0.3, 1.0), vec2(0.0, 0.0)) - thin);
    return min(seg(q, vec2(-0.3, 1.0), vec2(0.3, 0.0)) - thick, seg(q, vec2(0.3, 1.0), vec2(-0.3, 0.0)) - thin);
}
// Each numeral packs its letters in base 4, the first letter lowest.
int numeralCode(int n) {
    const int codes[12] = int[12](1, 5, 21, 85, 2, 6, 22, 86, 13, 3, 7, 23);
    return codes[n - 1];
}
float numeral(int n, vec2 q) {
    int code = numeralCode(n);
    float width = -0.1;
    for (int i = 0, c = code; i < 4 && c > 0; ++i, c /= 4) width += ((c % 4) == 1 ? 0.26 : 0.62) + 0.1;
    float x = -0.5 * width, d = 1e3;
    for (int i = 0, c = code; i < 4 && c > 0; ++i, c /= 4) {
        float w = (c % 4) == 1 ? 0.26 : 0.62;
        d = min(d, letter(c % 4, q - vec2(x + 0.5 * w, 0.0)));
        x += w + 0.1;
    }
    // Serifs as continuous bars along the top and bottom of the numeral.
    float hw = 0.5 * width + 0.08;
    d = min(d, seg(q, vec2(-hw, 0.0), vec2(hw, 0.0)) - 0.028);
    d = min(d, seg(q, vec2(-hw, 1.0), vec2(hw, 1.0)) - 0.028);
    return d;
}
// A Breguet hand: tapering shaft, open moon ring, pointed tip, short tail.
float handShape(vec2 p, float len) {
    float y = p.y / len;
    float w = mix(0.018, 0.009, clamp(y, 0.0, 1.0));
    float shaft = max(abs(p.x) - w, max(-p.y - 0.12, p.y - len * 0.66));
    float moonY = len * 0.72, moonR = 0.055;
    float moon = abs(length(p - vec2(0.0, moonY)) - moonR) - 0.014;
    float tip = max(abs(p.x) - 0.02 * (1.0 - (p.y - moonY - moonR) / (len - moonY - moonR)), max(moonY + moonR * 0.8 - p.y, p.y - len));
    float tail = length(p - vec2(0.0, -0.1)) - 0.035;
    float hub = length(p) - 0.045;
    return min(min(min(shaft, moon), min(tip, tail)), hub);
}

// Ink coverage of the painted enamel at dial point p (dial radius 1).
float dialInk(vec2 p, float aa) {
    float r = length(p);
    float d = 1e3;
    // Chapter ring: two fine circles framing the batons of the mesh.
    d = min(d, abs(r - 0.765) - 0.004);
    d = min(d, abs(r - 0.948) - 0.006);
    d = min(d, abs(r - 0.54) - 0.003);
    // Radial Roman numerals, their feet towards the centre.
    float ang = atan(p.x, p.y);
    int k = int(floor(ang / (PI / 6.0) + 0.5 + 12.0)) % 12;
    float a = float(k) * PI / 6.0;
    vec2 radial = vec2(sin(a), cos(a)), tangent = vec2(cos(a), -sin(a));
    const float h = 0.14;
    vec2 q = vec2(dot(p, tangent), dot(p, radial) - 0.585) / h;
    d = min(d, numeral(k == 0 ? 12 : k, q) * h);
    return 1.0 - smoothstep(-aa, aa, d);
}

// ---- materials and light -----------------------------------------------------
mat2 rotation(float a) {
    float c = cos(a), s = sin(a);
    return mat2(c, s, -s, c);
}
// As in clockface.vert: the time the hands show at a beat of the section.
float hoursShown(float beat) {
    float b = min(beat, 88.0);
    float stepped = floor(b) + smoothstep(0.0, 0.22, fract(b));
    return 12.0 - (88.0 - stepped) / 32.0;
}

struct Mat {
    vec3 albedo;
    vec3 spec;
    float gloss;
};

// Warm low lamp in front, below and left of the dial (clock frame).
const vec3 kLampPos = vec3(-2.4, -2.9, 2.6);

vec3 srgb(vec3 c) { return pow(c, vec3(2.2)); }

Mat material(int band, vec3 p, vec2 uv, vec3 n, float aa) {
    Mat m;
    m.spec = vec3(0.04);
    m.gloss = 24.0;
    if (band == 0) {
        // Cream enamel, yellowed towards the rim, with painted ink.
        float r = length(p.xy);
        vec3 cream = srgb(vec3(0.949, 0.910, 0.812));
        cream *= mix(1.0, 0.86, smoothstep(0.3, 1.0, r)) * (0.95 + 0.05 * vnoise(p * 18.0));
        float ink = dialInk(p.xy, aa);
        // The maker's name under XII, from the title picture.
        vec2 tuv = vec2((p.x / 0.7) + 0.5, 0.5 - (p.y - 0.3) / 0.175);
        if (all(greaterThan(tuv, vec2(0.0))) && all(lessThan(tuv, vec2(1.0)))) {
            float fp = max(fwidth(tuv.x) * 1024.0, 1.0);
            vec3 t = titleSample(tuv);
            float cov = mix(t.r, 0.45 * t.b, smoothstep(4.0, 12.0, fp));
            ink = max(ink, cov * 0.9);
        }
        // The hands' shadows, cast by the lamp onto the enamel: the dial
        // point is carried along the ray to the lamp up to each hand's
        // plane, where the hand's outline is tested.
        float h = hoursShown((kStart + iTime) * 2.0 - kSection);
        float ah = h / 12.0 * 2.0 * PI, am = fract(h) * 2.0 * PI;
        vec2 sh = p.xy + (kLampPos.xy - p.xy) * (0.031 / kLampPos.z);
        vec2 sm = p.xy + (kLampPos.xy - p.xy) * (0.051 / kLampPos.z);
        float shadow = min(handShape(rotation(ah) * sh, 0.55), handShape(rotation(am) * sm, 0.85));
        cream *= 1.0 - 0.5 * (1.0 - smoothstep(-0.012, 0.02, shadow));
        m.albedo = mix(cream, srgb(vec3(0.05, 0.045, 0.05)), ink);
        m.spec = vec3(0.05);
        m.gloss = 60.0;
    } else if (band == 1) {
        // Brass, turned and brushed: fine streaks along the part.
        float streak = vnoise(p * vec3(3.0, 60.0, 3.0));
        m.albedo = srgb(vec3(0.788, 0.635, 0.153)) * 0.25;
        m.spec = srgb(vec3(0.91, 0.78, 0.42)) * (0.75 + 0.25 * streak);
        m.gloss = 70.0 + 50.0 * streak;
    } else if (band == 2 || band == 3) {
        // Walnut: grain running down the boards, rings bent by noise. The
        // carvings are lighter, their relief picked out by the normals.
        float w = vnoise(vec3(p.x * 4.0, p.y * 0.5, p.z * 4.0));
        float ring = fract((p.x + 0.5 * w) * 13.0 + p.z * 5.0);
        float grain = smoothstep(0.0, 0.6, ring) * smoothstep(1.0, 0.7, ring);
        vec3 dark = srgb(vec3(0.17, 0.095, 0.055)), light = srgb(vec3(0.29, 0.175, 0.10));
        if (band == 3) {
            dark = srgb(vec3(0.36, 0.24, 0.14));
            light = srgb(vec3(0.50, 0.35, 0.21));
        }
        m.albedo = mix(dark, light, 0.45 + 0.55 * grain * (0.5 + 0.5 * w));
        m.spec = vec3(0.035);
        m.gloss = 18.0;
    } else if (band == 4) {
        // Roof: dark shingles in staggered rows along the slope.
        float row = p.y * 9.0;
        float col = p.z * 5.0 + 0.5 * floor(row);
        float edge = smoothstep(0.0, 0.12, fract(row)) * smoothstep(0.0, 0.05, abs(fract(col) - 0.5) * 2.0 - 0.02);
        float tone = 0.7 + 0.3 * hash13(floor(vec3(row, col, 1.0)));
        m.albedo = srgb(vec3(0.20, 0.11, 0.06)) * tone * mix(0.45, 1.0, edge);
        m.spec = vec3(0.03);
        m.gloss = 12.0;
    } else if (band == 5) {
        // Ink: blued steel and black paint.
        m.albedo = srgb(vec3(0.04, 0.04, 0.05));
        m.spec = vec3(0.16, 0.19, 0.3);
        m.gloss = 90.0;
    } else {
        // Cast iron of the pine-cone weights.
        float n1 = vnoise(p * 40.0);
        m.albedo = srgb(vec3(0.10, 0.09, 0.085)) * (0.8 + 0.4 * n1);
        m.spec = vec3(0.12, 0.12, 0.13);
        m.gloss = 30.0;
    }
    return m;
}

const vec3 kRimDir = vec3(0.55, 0.6, -0.58);
const vec3 kMoonDir = vec3(0.7, 0.8, 0.6);
const vec3 kMoonCol = vec3(0.07, 0.1, 0.2);

vec3 light(Mat m, vec3 p, vec3 n, vec3 v, float lampGain) {
    vec3 toLamp = kLampPos - p;
    float d2 = dot(toLamp, toLamp);
    vec3 l = toLamp * inversesqrt(d2);
    float flicker = 1.0 + 0.05 * sin(iTime * 11.0) * sin(iTime * 4.3 + 1.0);
    vec3 lampCol = vec3(1.0, 0.56, 0.24) * (9.0 * lampGain * flicker / (1.0 + 0.6 * d2));
    float ndl = max(dot(n, l), 0.0);
    vec3 h = normalize(l + v);
    float ndh = max(dot(n, h), 0.0);
    float fres = pow(1.0 - max(dot(n, v), 0.0), 5.0);
    vec3 spec = (m.spec + (1.0 - m.spec) * fres * 0.5) * pow(ndh, m.gloss) * (m.gloss + 8.0) / 25.0;
    vec3 c = lampCol * ndl * (m.albedo + spec);
    // What polished metal mirrors: the lamp's glow and the dark room.
    vec3 r = reflect(-v, n);
    vec3 env = vec3(1.0, 0.56, 0.24) * (0.5 * pow(max(dot(r, l), 0.0), 6.0) + 0.03 * max(-r.y, 0.0)) +
               vec3(0.01, 0.014, 0.03) * max(r.y, 0.0);
    c += (m.spec + (1.0 - m.spec) * fres * 0.3) * env * lampGain * min(m.gloss / 60.0, 1.0);
    // Cool rim from behind: outlines the silhouette against the dark.
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * max(dot(n, normalize(kRimDir)) + 0.35, 0.0);
    c += vec3(0.12, 0.17, 0.34) * rim * (m.albedo * 1.5 + m.spec) * lampGain;
    // Ambient: warm floor bounce, midnight blue from above.
    vec3 amb = mix(vec3(0.02, 0.012, 0.007), vec3(0.008, 0.012, 0.03), n.y * 0.5 + 0.5);
    c += amb * (m.albedo + m.spec * 0.5) * (0.5 + lampGain);
    // Moonlight through a window up to the right: a soft cool fill.
    vec3 lm = normalize(kMoonDir);
    float ndm = max(dot(n, lm), 0.0);
    float sm = pow(max(dot(n, normalize(lm + v)), 0.0), m.gloss) * (m.gloss + 8.0) / 25.0;
    c += kMoonCol * ndm * (m.albedo + m.spec * sm) * lampGain;
    return c;
}

vec3 filmic(vec3 x) {
    // A filmic curve (fitted ACES): soft toe, gentle shoulder.
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

// ---- the wall behind the clock, its shadows, and the title -------------------
const float kWallZ = -1.36;   // just behind the case's back (layout.h: kClockBoundsMin z)
const float kLampRadius = 0.6;

float capsule(vec2 p, vec2 a, vec2 b, float r) { return seg(p, a, b) - r; }

// Soft shadow of a flat cut-out at depth zp, seen from wall point w towards
// the lamp: returns the point where that ray crosses the cut-out's plane and
// the penumbra width there.
vec3 towardsLamp(vec3 w, float zp) {
    float k = (zp - w.z) / (kLampPos.z - w.z);
    return vec3(mix(w.xy, kLampPos.xy, k), kLampRadius * (zp - w.z) / (kLampPos.z - zp) + 0.01);
}

// Silhouette of the case seen from the front (layout.h: walls at x = +-1.25
// from y = -1.55 to the eaves at 1.25, the roof overhanging to the ridge).
float houseSdf(vec2 p) {
    vec2 b = abs(p - vec2(0.0, -0.15)) - vec2(1.25, 1.4);
    float box = length(max(b, 0.0)) + min(max(b.x, b.y), 0.0);
    vec2 n = normalize(vec2(1.4, 1.6));
    float roof = max(dot(vec2(abs(p.x), p.y) - vec2(0.0, 2.5), n), 1.05 - p.y);
    return min(box, roof);
}

float swingAngle() { return -0.12 * cos(PI * (kStart + iTime) * 2.0); }  // as in clockface.vert

float wallShadow(vec3 w) {
    float lit = 1.0;
    vec3 x = towardsLamp(w, -0.06);
    lit *= smoothstep(-x.z, x.z, houseSdf(x.xy));
    // The weights on their chains (layout: x = +-0.55, z = -0.25).
    x = towardsLamp(w, -0.25);
    vec2 q = vec2(abs(x.x), x.y);
    float wt = min(capsule(q, vec2(0.55, -1.5), vec2(0.55, -2.64), 0.015),
                   capsule(q, vec2(0.55, -2.78), vec2(0.55, -3.3), 0.1));
    lit *= smoothstep(-x.z, x.z, wt);
    // The pendulum, swung about its pivot (layout: pivot (0, -1.4, -0.5)).
    x = towardsLamp(w, -0.5);
    float a = swingAngle();
    vec2 d = vec2(sin(a), -cos(a));
    vec2 piv = vec2(0.0, -1.4);
    float pend = min(capsule(x.xy, piv, piv + d * 2.3, 0.02), length(x.xy - piv - d * 2.5) - 0.38);
    lit *= smoothstep(-x.z, x.z, pend);
    return lit;
}

// The wall: midnight-blue striped wallpaper with a fine gold lattice above
// a walnut dado rail and panelling, lit by the lamp.
vec3 wallAlbedo(vec2 p) {
    vec2 fp = fwidth(p);
    float aa = max(fp.x + fp.y, 1e-4);
    if (p.y < -4.7) {
        // Rail and panels: boards with dark joints every unit.
        float rail = smoothstep(-4.9 - aa, -4.9 + aa, p.y);
        float joint = clamp(0.02 / aa, 0.0, 1.0) * (1.0 - smoothstep(0.0, 1.0, max(abs(fract(p.x + 0.5) - 0.5) - 0.01, 0.0) / aa));
        float grain = vnoise(vec3(p.x * 9.0, p.y * 0.6, 3.0));
        vec3 panel = srgb(vec3(0.2, 0.115, 0.065)) * (0.8 + 0.3 * grain) * (1.0 - 0.7 * joint * (1.0 - rail));
        vec3 railCol = srgb(vec3(0.3, 0.18, 0.1)) * (0.85 + 0.3 * smoothstep(-4.8, -4.75, p.y));
        return mix(panel, railCol, rail);
    }
    // Broad stripes, lighter and darker, split by gold pinstripes.
    float sx = p.x / 0.9;
    float stripe = step(0.5, fract(sx));
    // Thin lines keep their share of light when they get thinner than a pixel.
    float pin = clamp(0.012 / aa, 0.0, 1.0) * (1.0 - smoothstep(0.0, 1.0, max(abs(fract(sx * 2.0 + 0.5) - 0.5) * 0.45 - 0.006, 0.0) / aa));
    vec2 q = p * 2.2;
    vec2 r = vec2(q.x + q.y, q.x - q.y);
    vec2 f = abs(fract(r) - 0.5);
    vec2 fw = fwidth(r);
    float lines = 1.0 - smoothstep(-0.5, 0.5, ((0.5 - max(f.x, f.y)) - 0.012) / max(fw.x + fw.y, 1e-4));
    float dots = 1.0 - smoothstep(0.04, 0.04 + fw.x + fw.y, length(f));
    float detail = 1.0 - smoothstep(0.15, 0.5, fw.x + fw.y);  // fade the pattern out when it gets too fine
    vec3 paper = srgb(mix(vec3(0.13, 0.135, 0.21), vec3(0.10, 0.11, 0.19), stripe)) *
                 (0.85 + 0.15 * vnoise(vec3(p * 6.0, 0.0)));
    vec3 gold = srgb(vec3(0.36, 0.29, 0.14)) * 0.5;
    return mix(mix(paper, gold, max(lines, dots) * detail * 0.3 * stripe), gold, pin * 0.7);
}

// The wall in the lamp's light, with the clock's shadows.
vec3 wall(vec3 w, float lampGain) {
    vec3 albedo = wallAlbedo(w.xy);
    vec3 toLamp = kLampPos - w;
    float d2 = dot(toLamp, toLamp);
    float cosine = toLamp.z * inversesqrt(d2);
    vec3 lampCol = vec3(1.0, 0.56, 0.24) * (9.0 * lampGain / (1.0 + 0.6 * d2));
    // Contact darkening where the case nearly touches the wall.
    float ao = mix(0.35, 1.0, smoothstep(-0.05, 0.5, houseSdf(w.xy)));
    vec3 moon = kMoonCol * max(dot(vec3(0.0, 0.0, 1.0), normalize(kMoonDir)), 0.0) * lampGain;
    return albedo * (lampCol * cosine * mix(0.12, 1.0, wallShadow(w)) + moon + vec3(0.01, 0.012, 0.025)) * ao;
}

void main() {
    vec3 col;
    // The lamp warms up on the opening beat and dims over the last two
    // seconds, towards the dark in which the closing title appears.
    float gain = 1.4 * (1.0 + 0.3 * smoothstep(0.0, 0.4, iTime) * exp(-iTime * 0.8)) * (1.0 - 0.85 * smoothstep(44.8, 47.0, iTime));
    if (objId == 0) {
        vec3 dir = farM.xyz / farM.w - eyeM;
        vec3 w = eyeM + dir * ((kWallZ - eyeM.z) / min(dir.z, -1e-4));
        col = wall(w, gain);
    } else {
        vec3 n = normalize(mNor);
        vec3 v = normalize(eyeM - mPos);
        // Shading normals that face away (thin parts seen edge-on) are bent
        // back towards the viewer so they never go black.
        if (dot(n, v) < 0.0) n = normalize(n - v * dot(n, v) * 1.01);
        int band = int(floor(tex.x));
        float aa = 1.5 * length(fwidth(mPos.xy));
        Mat m = material(band, mRest, tex, n, aa);
        col = light(m, mPos, n, v, gain);
    }
    col = filmic(col * 1.1);
    col = pow(col, vec3(1.0 / 2.2));
    col += (hash13(vec3(gl_FragCoord.xy, fract(iTime) * 100.0)) - 0.5) / 255.0;
    fragColor = vec4(col, 1.0);
}
