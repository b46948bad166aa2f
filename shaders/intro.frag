// Opening: darkness, a brass pendulum swinging on the tick, the cuckoo clock
// in the glow of a warm low lamp, and the title "Orvalith" fading in below.
//
// The background quad (object 0) shows the wall the clock hangs on: the
// vertex shader hands over the view ray, which is followed to the wall
// plane; there, striped wallpaper above walnut panelling is lit by the lamp,
// with the moving shadows of the case, the weights and the pendulum. Dust
// drifts in the lamp light, and the title from titleTex (letters from R,
// the halo from its blurred B channel, turned from blue to gold) fades in.
// The meshes (pendulum 1, clock 2) are lit in the clock frame by that lamp
// (warm, low, in front), faint moonlight, a cool rim from behind and a dim
// ambient; their material comes from the band in floor(vTex.x): enamel,
// brass, wood, carving, roof, ink, iron. The dial is painted here (chapter
// ring, Roman numerals, the maker's name) and, since this scene has no hand
// meshes, so are the hands with their shadows.
//
// The scene is built while the music plays, and the software renderer
// compiles a shader's every branch, so the code is kept small: cheap
// sine-based noise instead of lattice noise, and loops whose bound the
// compiler cannot fold (see runtime()) so that their bodies exist once.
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
const float kStart = 0.0;  // music time of the scene start
const vec3 kLampPos = vec3(-2.4, -2.9, 2.6);  // warm lamp, low, front left (clock frame)
const vec3 kLampCol = vec3(1.0, 0.56, 0.24);
const vec3 kMoonDir = vec3(0.56, 0.64, 0.48);
const vec3 kMoonCol = vec3(0.035, 0.05, 0.1);
const float kRailY = -5.9;  // top of the dado rail, below the pendulum's bob
const float kWallZ = -1.36;  // just behind the case (layout.h: kClockBoundsMin z = -1.35)

// n at run time (the scene time is never negative); the compiler cannot
// know that, so it keeps a loop with this bound rolled up.
int runtime(int n) { return n + min(0, int(iTime)); }

float hash13(vec3 p) {
    p = fract(p * 0.1031);
    p += dot(p, p.zyx + 31.32);
    return fract((p.x + p.y) * p.z);
}
// Smooth pseudo-noise from nested sines, 0..1.
float wobble(vec3 p) {
    return 0.5 + 0.25 * (sin(p.x + 1.7 * sin(p.y * 1.3 + p.z)) + sin(p.y * 1.1 + 1.9 * sin(p.z * 0.7 + p.x * 1.3)));
}
vec3 srgb(vec3 c) { return pow(c, vec3(2.2)); }
mat2 rotation(float a) {
    float c = cos(a), s = sin(a);
    return mat2(c, s, -s, c);
}
float seg(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0));
}

// Title picture, filtered by hand (it is nearest-sampled): bilinear taps
// spread over the pixel's footprint. R is the letters, B their glow.
vec3 titleSample(vec2 uv) {
    ivec2 size = textureSize(titleTex, 0);
    vec2 d = fwidth(uv) * 0.25;
    vec3 sum = vec3(0.0);
    for (int k = 0; k < runtime(4); ++k) {
        vec2 q = (uv + vec2((k & 1) == 0 ? d.x : -d.x, k < 2 ? d.y : -d.y)) * vec2(size) - 0.5;
        ivec2 i = ivec2(floor(q));
        vec2 f = q - floor(q);
        ivec2 hi = size - 1;
        vec3 a = texelFetch(titleTex, clamp(i, ivec2(0), hi), 0).rgb;
        vec3 b = texelFetch(titleTex, clamp(i + ivec2(1, 0), ivec2(0), hi), 0).rgb;
        vec3 c = texelFetch(titleTex, clamp(i + ivec2(0, 1), ivec2(0), hi), 0).rgb;
        vec3 e = texelFetch(titleTex, clamp(i + ivec2(1, 1), ivec2(0), hi), 0).rgb;
        sum += mix(mix(a, b, f.x), mix(c, e, f.x), f.y);
    }
    return sum * 0.25;
}

// ---- the dial ----------------------------------------------------------------
// Roman numeral n in units of its height, origin at the bottom centre. The
// letters (1 = I, 2 = V, 3 = X) are packed in base 4, first letter lowest;
// each letter is a thick and a thin stroke, and serif bars run along the
// top and the bottom of the whole numeral.
float numeral(int n, vec2 q) {
    const int codes[12] = int[12](1, 5, 21, 85, 2, 6, 22, 86, 13, 3, 7, 23);
    int code = codes[n - 1];
    float width = -0.1;
    for (int c = code; c > 0; c /= 4) width += ((c % 4) == 1 ? 0.26 : 0.62) + 0.1;
    float x = -0.5 * width, d = 1e3;
    for (int c = code; c > 0; c /= 4) {
        int l = c % 4;
        float w = l == 1 ? 0.26 : 0.62, s = l == 1 ? 0.0 : 0.3, e = l == 3 ? s : 0.0;
        vec2 o = q - vec2(x + 0.5 * w, 0.0);
        d = min(d, min(seg(o, vec2(-s, 1.0), vec2(e, 0.0)) - 0.085, seg(o, vec2(s, 1.0), vec2(-e, 0.0)) - 0.04));
        x += w + 0.1;
    }
    float hw = 0.5 * width + 0.08;
    return min(d, min(abs(q.y), abs(q.y - 1.0)) - 0.028 + max(abs(q.x) - hw, 0.0));
}
// Outline of a Breguet hand of length len pointing up: tapering shaft,
// open moon ring, pointed tip, tail and hub.
float handShape(vec2 p, float len) {
    float moonY = len * 0.72;
    float shaft = max(abs(p.x) - mix(0.018, 0.009, clamp(p.y / len, 0.0, 1.0)), abs(p.y - 0.5 * moonY + 0.06) - 0.5 * moonY - 0.06);
    float moon = abs(length(p - vec2(0.0, moonY)) - 0.055) - 0.014;
    float tip = max(abs(p.x) - 0.02 * (len - p.y) / (len - moonY), abs(p.y - 0.5 * (len + moonY)) - 0.5 * (len - moonY));
    float hub = min(length(p) - 0.045, length(p - vec2(0.0, -0.1)) - 0.035);
    return min(min(shaft, moon), min(tip, hub));
}

// Enamel colour at dial point p: cream, yellowed towards the rim, with the
// chapter ring, the numerals, the maker's name, and the hands painted on
// with their shadows.
vec3 dial(vec2 p, float aa) {
    float r = length(p);
    vec3 cream = srgb(vec3(0.949, 0.910, 0.812)) * mix(1.0, 0.86, smoothstep(0.3, 1.0, r)) *
                 (0.95 + 0.05 * wobble(vec3(p * 23.0, 1.0)));
    float d = min(min(abs(r - 0.765) - 0.004, abs(r - 0.948) - 0.006), abs(r - 0.54) - 0.003);
    // Radial numerals, their feet towards the centre.
    int k = int(floor(atan(p.x, p.y) / (PI / 6.0) + 12.5)) % 12;
    mat2 toNumeral = rotation(float(k) * PI / 6.0);
    const float h = 0.14;
    d = min(d, numeral(k == 0 ? 12 : k, (toNumeral * p - vec2(0.0, 0.585)) / h) * h);
    float ink = 1.0 - smoothstep(-aa, aa, d);
    // The maker's name under XII, from the title picture; when it is seen
    // too small for its letters, the blurred copy stands in for them.
    vec2 tuv = vec2(p.x / 0.7 + 0.5, 0.5 - (p.y - 0.3) / 0.175);
    if (abs(tuv.x - 0.5) < 0.5 && abs(tuv.y - 0.5) < 0.5) {
        vec3 t = titleSample(tuv);
        ink = max(ink, 0.9 * mix(t.r, 0.45 * t.b, smoothstep(4.0, 12.0, fwidth(tuv.x) * 1024.0)));
    }
    // The hands, painted at ten past ten, and their shadows: the dial point
    // carried along the ray to the lamp up to the hand's height, where the
    // hand's outline is tested.
    float hands = 1e3, shadow = 1e3;
    for (int i = 0; i < runtime(2); ++i) {
        mat2 turn = rotation(i == 0 ? (10.0 + 9.0 / 60.0) / 12.0 * 2.0 * PI : 9.0 / 60.0 * 2.0 * PI);
        float len = i == 0 ? 0.55 : 0.85;
        hands = min(hands, handShape(turn * p, len));
        shadow = min(shadow, handShape(turn * (p + (kLampPos.xy - p) * (0.04 / kLampPos.z)), len));
    }
    cream *= 1.0 - 0.45 * (1.0 - smoothstep(-0.01, 0.03, shadow));
    ink = max(ink, 1.0 - smoothstep(-aa, aa, hands));
    return mix(cream, srgb(vec3(0.05, 0.045, 0.05)), ink);
}

// ---- materials and light -----------------------------------------------------
// albedo, specular colour, gloss exponent of each band at point p.
void material(int band, vec3 p, float aa, out vec3 albedo, out vec3 specular, out float gloss) {
    specular = vec3(0.035);
    gloss = 18.0;
    if (band == 0) {
        albedo = dial(p.xy, aa);
        specular = vec3(0.05);
        gloss = 60.0;
    } else if (band == 1) {
        // Brass, turned and brushed: fine streaks along the part.
        float streak = wobble(p * vec3(7.0, 90.0, 7.0));
        albedo = srgb(vec3(0.788, 0.635, 0.153)) * 0.25;
        specular = srgb(vec3(0.91, 0.78, 0.42)) * (0.75 + 0.25 * streak);
        gloss = 70.0 + 50.0 * streak;
    } else if (band <= 4) {
        // Walnut: grain running down the boards, rings bent by the noise.
        // The carvings are lighter; the roof has staggered shingle rows.
        float w = wobble(vec3(p.x * 5.0, p.y * 0.7, p.z * 5.0));
        float ring = fract((p.x + 0.5 * w) * 13.0 + p.z * 5.0);
        float grain = smoothstep(0.0, 0.6, ring) * smoothstep(1.0, 0.7, ring) * (0.5 + 0.5 * w);
        vec3 dark = srgb(band == 3 ? vec3(0.36, 0.24, 0.14) : vec3(0.17, 0.095, 0.055));
        vec3 light = srgb(band == 3 ? vec3(0.50, 0.35, 0.21) : vec3(0.29, 0.175, 0.10));
        albedo = mix(dark, light, 0.45 + 0.55 * grain);
        if (band == 4) {
            float row = p.y * 9.0, col = p.z * 5.0 + 0.5 * floor(row);
            float edge = smoothstep(0.0, 0.12, fract(row)) * smoothstep(0.0, 0.05, abs(fract(col) - 0.5) * 2.0 - 0.02);
            albedo = srgb(vec3(0.20, 0.11, 0.06)) * (0.7 + 0.3 * hash13(floor(vec3(row, col, 1.0)))) * mix(0.45, 1.0, edge);
        }
    } else if (band == 5) {
        // Ink: blued steel and black paint.
        albedo = srgb(vec3(0.04, 0.04, 0.05));
        specular = vec3(0.16, 0.19, 0.3);
        gloss = 90.0;
    } else {
        // Cast iron of the pine-cone weights.
        albedo = srgb(vec3(0.10, 0.09, 0.085)) * (0.8 + 0.4 * wobble(p * 40.0));
        specular = vec3(0.12, 0.12, 0.13);
        gloss = 30.0;
    }
}

vec3 shade(vec3 albedo, vec3 specCol, float gloss, vec3 p, vec3 n, vec3 v, float gain) {
    vec3 toLamp = kLampPos - p;
    float d2 = dot(toLamp, toLamp);
    vec3 l = toLamp * inversesqrt(d2);
    float flicker = 1.0 + 0.05 * sin(iTime * 11.0) * sin(iTime * 4.3 + 1.0);
    vec3 lamp = kLampCol * (9.0 * gain * flicker / (1.0 + 0.6 * d2));
    float nv = max(dot(n, v), 0.0);
    float fres = pow(1.0 - nv, 5.0);
    float norm = (gloss + 8.0) / 25.0;
    vec3 specular = (specCol + (1.0 - specCol) * fres * 0.5) * pow(max(dot(n, normalize(l + v)), 0.0), gloss) * norm;
    vec3 c = lamp * max(dot(n, l), 0.0) * (albedo + specular);
    // Moonlight from a window up to the right: a soft cool fill.
    vec3 lm = normalize(kMoonDir);
    c += kMoonCol * gain * max(dot(n, lm), 0.0) * (albedo + specCol * pow(max(dot(n, normalize(lm + v)), 0.0), gloss) * norm);
    // What polished metal mirrors: the lamp's glow and the dark room.
    vec3 r = reflect(-v, n);
    vec3 env = kLampCol * (0.5 * pow(max(dot(r, l), 0.0), 6.0) + 0.03 * max(-r.y, 0.0)) + vec3(0.01, 0.014, 0.03) * max(r.y, 0.0);
    c += (specCol + (1.0 - specCol) * fres * 0.3) * env * gain * min(gloss / 60.0, 1.0);
    // Cool rim from behind, and the ambient: warm floor bounce, blue above.
    float rim = pow(1.0 - nv, 3.0) * max(dot(n, vec3(0.55, 0.6, -0.58)) + 0.35, 0.0);
    c += vec3(0.12, 0.17, 0.34) * rim * (albedo * 1.5 + specCol) * gain;
    c += mix(vec3(0.02, 0.012, 0.007), vec3(0.008, 0.012, 0.03), n.y * 0.5 + 0.5) * (albedo + specCol * 0.5) * (0.5 + gain);
    return c;
}

// ---- the wall ------------------------------------------------------------------
// Silhouette of the case seen from the front (layout.h: walls at x = +-1.25
// from y = -1.55 to the eaves at 1.25, the roof overhanging to the ridge).
float houseSdf(vec2 p) {
    vec2 b = abs(p - vec2(0.0, -0.15)) - vec2(1.25, 1.4);
    float box = length(max(b, 0.0)) + min(max(b.x, b.y), 0.0);
    return min(box, max(dot(vec2(abs(p.x), p.y - 2.5), vec2(0.6585, 0.7526)), 1.05 - p.y));
}

// Light reaching wall point w past the clock: each part is treated as a
// flat cut-out at its depth, met by the ray from w to the lamp, with a
// penumbra that widens with the distance to the wall.
float wallShadow(vec3 w) {
    float lit = 1.0;
    for (int i = 0; i < runtime(3); ++i) {
        // Depths (layout.h): case front -0.06, weights -0.25, pendulum -0.5.
        float zp = i == 0 ? -0.06 : (i == 1 ? -0.25 : -0.5);
        float k = (zp - w.z) / (kLampPos.z - w.z);
        vec2 x = mix(w.xy, kLampPos.xy, k);
        float blur = 0.6 * (zp - w.z) / (kLampPos.z - zp) + 0.01;
        float d;
        if (i == 0) {
            d = houseSdf(x);
        } else if (i == 1) {
            // The weights on their chains, at x = +-0.55.
            vec2 q = vec2(abs(x.x) - 0.55, x.y);
            d = min(seg(q, vec2(0.0, -1.5), vec2(0.0, -2.64)) - 0.015, seg(q, vec2(0.0, -2.78), vec2(0.0, -3.3)) - 0.1);
        } else {
            // The pendulum, swung as in intro.vert about its pivot.
            float a = -0.12 * cos(PI * (kStart + iTime) * 2.0);
            vec2 dir = vec2(sin(a), -cos(a)), piv = vec2(0.0, -1.4);
            d = min(seg(x, piv, piv + dir * 2.3) - 0.02, length(x - piv - dir * 2.5) - 0.38);
        }
        lit *= smoothstep(-blur, blur, d);
    }
    return lit;
}

// Striped midnight-blue wallpaper with a fine gold lattice above a walnut
// dado rail and panelling. Lines fade out when they get finer than a pixel.
vec3 wallAlbedo(vec2 p) {
    vec2 fp = fwidth(p);
    float aa = max(fp.x + fp.y, 1e-4);
    vec3 gold = srgb(vec3(0.36, 0.29, 0.14)) * 0.5;
    if (p.y < kRailY) {
        float rail = smoothstep(kRailY - 0.2 - aa, kRailY - 0.2 + aa, p.y);
        float joint = clamp(0.02 / aa, 0.0, 1.0) * (1.0 - smoothstep(0.0, 1.0, max(abs(fract(p.x + 0.5) - 0.5) - 0.01, 0.0) / aa));
        vec3 panel = srgb(vec3(0.2, 0.115, 0.065)) * (0.8 + 0.3 * wobble(vec3(p.x * 13.0, p.y * 0.9, 3.0))) * (1.0 - 0.7 * joint);
        return mix(panel, srgb(vec3(0.3, 0.18, 0.1)) * (0.85 + 0.3 * smoothstep(kRailY - 0.1, kRailY - 0.05, p.y)), rail);
    }
    float sx = p.x / 0.9;
    float stripe = step(0.5, fract(sx));
    float pin = clamp(0.012 / aa, 0.0, 1.0) * (1.0 - smoothstep(0.0, 1.0, max(abs(fract(sx * 2.0 + 0.5) - 0.5) * 0.45 - 0.006, 0.0) / aa));
    vec2 r = vec2(p.x + p.y, p.x - p.y) * 2.2;
    vec2 f = abs(fract(r) - 0.5);
    float fw = 2.2 * aa;
    float lattice = max(1.0 - smoothstep(-0.5, 0.5, (0.488 - max(f.x, f.y)) / fw), 1.0 - smoothstep(0.04, 0.04 + fw, length(f)));
    lattice *= 1.0 - smoothstep(0.15, 0.5, fw);
    vec3 paper = srgb(mix(vec3(0.13, 0.135, 0.21), vec3(0.10, 0.11, 0.19), stripe)) * (0.85 + 0.15 * wobble(vec3(p * 7.0, 0.0)));
    return mix(mix(paper, gold, lattice * 0.3 * stripe), gold, pin * 0.7);
}

vec3 wall(vec3 w, float gain) {
    vec3 toLamp = kLampPos - w;
    float d2 = dot(toLamp, toLamp);
    vec3 lamp = kLampCol * (9.0 * gain / (1.0 + 0.6 * d2)) * toLamp.z * inversesqrt(d2);
    vec3 moon = kMoonCol * normalize(kMoonDir).z * gain;
    // Contact darkening where the case nearly touches the wall.
    float ao = mix(0.35, 1.0, smoothstep(-0.05, 0.5, houseSdf(w.xy)));
    return wallAlbedo(w.xy) * (lamp * mix(0.12, 1.0, wallShadow(w)) + moon + vec3(0.01, 0.012, 0.025)) * ao;
}

// Dust in the lamp light and the title, over the wall; uv is the quad's
// coordinate (x 0..1.8 left to right, y 0 at the top).
vec3 overlay(vec3 c, vec2 uv) {
    float spill = exp(-1.6 * length((uv - vec2(-0.25, 1.25)) * vec2(0.8, 1.0)));
    for (int layer = 0; layer < runtime(2); ++layer) {
        // One mote per cell, drifting and twinkling; two depths.
        float scale = layer == 0 ? 7.0 : 12.0;
        vec2 q = (uv + vec2(0.012, -0.02) * iTime * (layer == 0 ? 1.0 : 0.6)) * scale;
        float h = hash13(vec3(floor(q), float(layer)));
        vec2 centre = floor(q) + 0.5 + 0.35 * vec2(sin(iTime * 0.4 + h * 20.0), cos(iTime * 0.33 + h * 31.0));
        float mote = smoothstep(layer == 0 ? 0.004 : 0.0025, 0.0, length(q - centre) / scale);
        c += vec3(1.0, 0.7, 0.4) * mote * step(0.6, h) * (0.5 + 0.5 * sin(iTime * 1.3 + h * 40.0)) * spill * 0.5;
    }
    // The title in the lower third: it appears behind a slow left-to-right
    // sweep of light, its halo breathes with the ticks, and it leaves as the
    // camera swoops in.
    vec2 tuv = vec2((uv.x - 0.9) / 1.1 + 0.5, (uv.y - 0.8) / 0.275 + 0.5);
    if (abs(tuv.x - 0.5) < 0.5 && abs(tuv.y - 0.5) < 0.5) {
        vec3 t = titleSample(tuv);
        float k = smoothstep(0.0, 0.35, (iTime - 2.5) * 0.3 - tuv.x * 0.6) * (1.0 - smoothstep(15.0, 15.35, iTime));
        float pulse = 1.0 + 0.35 * exp(-fract(iTime * 2.0) * 5.0);
        vec3 halo = vec3(0.55, 0.3, 0.08) * t.b * t.b * 0.5 * pulse;
        // The letters hide what is behind them; the halo adds light.
        c = mix(c, vec3(1.0, 0.86, 0.62) * 1.1, t.r * k) + halo * (1.0 - t.r) * k;
    }
    return c;
}

void main() {
    // The lamp comes up slowly out of the dark, and a little more as the
    // clock is revealed.
    float gain = 0.35 + 0.65 * smoothstep(0.5, 8.0, iTime) + 0.4 * smoothstep(10.0, 14.0, iTime);
    vec3 col;
    if (objId == 0) {
        vec3 dir = farM.xyz / farM.w - eyeM;
        col = overlay(wall(eyeM + dir * ((kWallZ - eyeM.z) / min(dir.z, -1e-4)), gain), tex);
    } else {
        vec3 n = normalize(mNor);
        vec3 v = normalize(eyeM - mPos);
        // Normals that face away (thin parts seen edge-on) are bent back
        // towards the viewer so that they never go black.
        if (dot(n, v) < 0.0) n = normalize(n - v * dot(n, v) * 1.01);
        vec3 albedo, specular;
        float gloss;
        material(int(floor(tex.x)), mRest, 1.5 * length(fwidth(mPos.xy)), albedo, specular, gloss);
        col = shade(albedo, specular, gloss, mPos, n, v, gain);
    }
    // Filmic curve (fitted ACES), gamma, and a little dither against banding.
    col *= 1.1;
    col = clamp((col * (2.51 * col + 0.03)) / (col * (2.43 * col + 0.59) + 0.14), 0.0, 1.0);
    col = pow(col, vec3(1.0 / 2.2)) + (hash13(vec3(gl_FragCoord.xy, fract(iTime) * 100.0)) - 0.5) / 255.0;
    fragColor = vec4(col, 1.0);
}
