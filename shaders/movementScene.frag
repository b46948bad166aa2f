// The clock movement at dusk, then by lamplight: polished brass wheels, steel
// arbors and pinions, darker frosted plates with Geneva stripes on the
// bridges, blued screws and ruby jewels, all scratched and dented by the
// colour, normal and specular maps (normal-mapped with the mesh tangents). A
// warm lamp that drifts over the bench, the cool daylight of a window fading
// out, and a cool rim light from behind the movement; reflections of a small
// analytic room. The backdrop (id 0) is a walnut bench ray-traced per pixel,
// with the lamp's pool of light and the movement's soft shadow on it.
// Lighting is linear, then tone-mapped, gamma-corrected and dithered here.
#version 330 compatibility

uniform sampler2D metalTex;
uniform sampler2D metalNormalTex;
uniform sampler2D metalSpecTex;
uniform float iTime;

in vec3 wPos;
in vec3 mPos;
in vec2 uv;
in vec3 nrm;
in vec3 tng;
in vec3 btg;
in vec3 ray;  // backdrop: the pixel's view direction
flat in int id;
flat in vec3 eye;

out vec4 fragColor;

// Pivot centres and heights, copied by value from tools/meshgen/layout.h and
// the movement generator: the going train's axes and the bench level (the
// underside of the bottom plate).
const vec2 kCentre = vec2(0.5, 0.0);
const vec2 kEscape = vec2(2.714692, -0.726112);
const float kBench = -1.0;

const vec3 kWarm = vec3(1.0, 0.62, 0.3);
const vec3 kCool = vec3(0.42, 0.58, 1.0);
const vec3 kNight = vec3(0.0045, 0.007, 0.02);  // midnight blue, linear

float hash(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x), f.y);
}

// ---- The light (set per frame by the vertex shader) -----------------------
flat in vec3 lampPos;  // a warm lamp drifting over the bench
flat in vec3 lampCol;  // its colour times intensity
flat in vec3 winCol;   // the window's dusk light, fading out
flat in vec3 rimDir;   // cool rim light from behind the movement
const vec3 kWinDir = vec3(-0.7408, 0.5433, 0.3951);  // normalised (-0.75, 0.55, 0.4)
const vec3 kRim = kCool * 2.4;

// Cheap stand-ins for exp and pow (fewer transcendental functions make the
// program quicker to compile): a soft lobe round a direction, 1 when c = 1,
// falling off like exp((c - 1) k); Schlick's fifth power; distance haze.
float lobe(float c, float k) {
    float x = 1.0 + max(1.0 - c, 0.0) * k * 0.25;
    x *= x;
    return 1.0 / (x * x);
}
float pow5(float x) {
    float x2 = x * x;
    return x2 * x2 * x;
}
float haze(float d) {
    float x = max(d - 8.0, 0.0) * 0.06;
    return x / (1.0 + x);
}

// The room seen in reflections: bench below, a dark ceiling, the window's
// glow and the lamp's lit shade; blurrier for rougher metal.
vec3 envLight(vec3 d, float rough, vec3 p) {
    float w = 1.0 + rough * 14.0;
    vec3 c = mix(vec3(0.025, 0.016, 0.01), kNight * 2.0, smoothstep(-0.1, 0.7, d.z));
    c += vec3(0.08, 0.045, 0.02) * (1.0 - smoothstep(-0.5, 0.05, d.z)) * length(lampCol) / 22.0;
    c += lampCol * 0.0035 * smoothstep(-0.2, 1.0, d.z);  // the lamp's glow on the ceiling
    vec3 toLamp = normalize(lampPos - p);
    c += lampCol * 0.012 * lobe(dot(d, toLamp), 60.0 / w) * (1.0 + 3.0 / w);
    c += winCol * 0.4 * lobe(dot(d, kWinDir), 14.0 / w);
    c += kRim * 0.03 * lobe(dot(d, rimDir), 10.0 / w);
    return c;
}

// ---- Materials -------------------------------------------------------------
const int PLATE = 1, BRASS = 2, STEEL = 3, BLUED = 4, RUBY = 5, GILT = 6;

float axisDist(vec2 p, vec2 a) { return length(p - a); }

// Which metal a point of a part is made of, from the part and its position
// before turning (heights from the movement generator).
int material(int part, vec3 p) {
    // Pivots of the bridges (great, centre, third, fourth, minute).
    const vec2 piv[5] = vec2[5](vec2(-0.85, -0.55), vec2(0.460643, 0.367722), vec2(1.635218, -0.179991),
                                vec2(2.083218, -0.95595), vec2(-0.197142, 0.607136));
    if (part == 1) return p.z > -0.899 ? GILT : PLATE;  // bushes stand on the plate
    if (part == 2) {
        float d = 9.0;
        for (int i = 0; i < (5); ++i) d = min(d, axisDist(p.xy, piv[i]));
        if (p.z > 0.8115 && d < 0.1) return d < 0.032 && p.z > 0.83 ? RUBY : GILT;
        if (p.z > 0.801 && d > 0.18) return BLUED;  // screw heads
        return PLATE;
    }
    if (part == 3) return p.z > 0.805 ? BLUED : BRASS;
    if (part == 4) return p.z > 0.852 ? BLUED : PLATE;
    if (part == 10) {
        if (p.z > 0.535 && p.z < 0.605 && axisDist(p.xy, kEscape) < 0.635) return RUBY;  // pallets
        return STEEL;
    }
    if (part == 12) return BRASS;
    // Wheels 5 to 9 and 11: brass within the wheel's layer (with its collet),
    // steel for arbors and pinions.
    vec2 slab = part == 5 ? vec2(-0.845, -0.778)
              : part == 6 ? vec2(-0.225, -0.12)
              : part == 7 ? vec2(0.095, 0.185)
              : part == 8 ? vec2(0.335, 0.425)
              : part == 9 ? vec2(0.545, 0.625)
              : vec2(0.845, 0.905);
    if (part == 5 && p.z > -0.74 && p.z < -0.29) return BRASS;  // the chain drum
    return p.z > slab.x && p.z < slab.y ? BRASS : STEEL;
}

// The maps are sampled nearest. The normal map is filtered by hand (four
// texel centres, wrapped by hand so the clamped maps never show a border);
// colour and specular take the nearest texel, a little under a pixel at
// full HD.
void sampleMaps(vec2 t, out vec3 col, out vec3 nm, out float specular) {
    vec2 size = vec2(textureSize(metalTex, 0));
    vec2 q = t * size - 0.5;
    vec2 i = floor(q), f = q - i;
    ivec2 a = ivec2(mod(i, size)), b = ivec2(mod(i + 1.0, size));
    nm = mix(mix(texelFetch(metalNormalTex, a, 0).rgb, texelFetch(metalNormalTex, ivec2(b.x, a.y), 0).rgb, f.x),
             mix(texelFetch(metalNormalTex, ivec2(a.x, b.y), 0).rgb, texelFetch(metalNormalTex, b, 0).rgb, f.x),
             f.y);
    ivec2 near = ivec2(mod(floor(q + 0.5), size));
    col = texelFetch(metalTex, near, 0).rgb;
    specular = texelFetch(metalSpecTex, near, 0).r;
}

// GGX specular and Schlick Fresnel for one light.
vec3 brdf(vec3 n, vec3 v, vec3 l, vec3 f0, float rough) {
    vec3 h = normalize(v + l);
    float nl = max(dot(n, l), 0.0), nv = max(dot(n, v), 1e-3), nh = max(dot(n, h), 0.0);
    float a2 = rough * rough * rough * rough;
    float dd = nh * nh * (a2 - 1.0) + 1.0;
    float D = a2 / (3.14159 * dd * dd);
    float k = rough * rough * 0.5;
    float G = nl / (nl * (1.0 - k) + k) * nv / (nv * (1.0 - k) + k);
    vec3 F = f0 + (1.0 - f0) * pow5(1.0 - max(dot(h, v), 0.0));
    return D * G * F / (4.0 * nv) ;
}

// Signed distance to the plates' outline (a rounded rectangle), from the
// movement generator: x -2.45..3.45, y -2.2..2.2, corner radius 0.45.
float plateDist(vec2 p) {
    vec2 q = abs(p - vec2(0.5, 0.0)) - vec2(2.95, 2.2) + 0.45;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - 0.45;
}

// Soft shadow of the wheels and the bridges' frame towards the lamp: each
// wheel is a disc at its height (an opaque rim, its spokes as a half shade),
// the frame a ring. Radii from the tooth counts and modules of layout.h.
float wheelShadow(vec3 p, vec3 ldir) {
    const vec4 wheels[7] = vec4[7](
        vec4(-0.85, -0.55, -0.81, 1.48), vec4(0.460643, 0.367722, -0.19, 1.188),
        vec4(1.635218, -0.179991, 0.125, 0.8), vec4(2.083218, -0.95595, 0.365, 0.588),
        vec4(2.714692, -0.726112, 0.57, 0.6), vec4(-0.197142, 0.607136, 0.875, 0.56),
        vec4(0.460643, 0.367722, 0.965, 0.595));
    vec2 slope = ldir.xy / ldir.z;
    float lit = 1.0;
    for (int i = 0; i < 7; ++i) {
        vec4 w = wheels[i];
        float dz = w.z - p.z;  // only what stands above the point casts
        float soft = 0.04 + abs(dz) * 0.12;
        float r = length(p.xy + slope * dz - w.xy);
        float inside = clamp((w.w - r) / soft + 0.5, 0.0, 1.0) * step(0.04, dz);
        lit *= 1.0 - inside * (0.35 + 0.5 * clamp((r - w.w + 0.16) / soft + 0.5, 0.0, 1.0));
    }
    // The bridges' frame, 0.22 wide inside the plates' outline.
    float dz = max(0.75 - p.z, 0.0);
    float d = plateDist(p.xy + slope * dz);
    float soft = 0.04 + dz * 0.12;
    return lit * (1.0 - 0.85 * step(0.04, dz) * clamp((d + 0.22) / soft + 0.5, 0.0, 1.0)
                               * clamp(0.5 - d / soft, 0.0, 1.0));
}

vec3 shadeMesh() {
    vec3 n = normalize(nrm);
    vec3 v = normalize(eye - wPos);
    int m = material(id, mPos);

    // Maps at half the mesh's texture scale: a texel a little under a pixel at
    // full HD. Detail fades where the maps would be minified (no shimmer).
    vec2 t = uv * 0.5 + vec2(0.37, 0.11) * float(id);
    vec3 col, nm;
    float specular;
    sampleMaps(t, col, nm, specular);
    vec2 fw = fwidth(t) * 512.0;
    float detail = 1.0 - smoothstep(1.0, 3.5, max(fw.x, fw.y));
    col *= col;  // to linear (gamma 2)
    vec3 tn = nm * 2.0 - 1.0;
    tn.xy *= detail * (m == PLATE ? 0.45 : 1.0);
    specular = mix(0.6, specular, detail);

    // Tangent frame: orthogonalised in the shader; the map's +Y is the
    // opposite of the mesh bitangent (t grows downwards in the image).
    vec3 tg = tng - n * dot(n, tng);
    tg = dot(tg, tg) > 1e-10 ? normalize(tg) : normalize(cross(n, vec3(0.3, 0.5, 0.8)));
    vec3 bt = btg - n * dot(n, btg) - tg * dot(tg, btg);
    bt = dot(bt, bt) > 1e-10 ? -normalize(bt) : cross(n, tg);

    // Geneva stripes across the bridges' and cock's top faces: each band is
    // brushed in an arc, which reads as a band of light turning in the lamp.
    if (m == PLATE && (id == 2 || id == 4) && n.z > 0.9) {
        vec2 dir = vec2(0.94, 0.34);
        float s = dot(mPos.xy, dir) / 0.28;
        float fs = fract(s) - 0.5;
        float aa = clamp(1.0 - fwidth(s) * 2.0, 0.0, 1.0);
        tn.xy += vec2(dir.x, dir.y) * fs * 0.28 * aa;
    }
    n = normalize(tg * tn.x + bt * tn.y + n * tn.z);

    // Per material: reflectance colour, roughness and a little diffuse patina.
    float lum = dot(col, vec3(0.3, 0.5, 0.2));
    vec3 f0;
    float rough;
    vec3 diff = vec3(0.0);
    if (m == BRASS) {
        f0 = col * vec3(1.7, 1.5, 1.1);
        rough = mix(0.5, 0.16, specular);
        diff = col * 0.12;
    } else if (m == GILT) {
        f0 = col * vec3(1.7, 1.55, 1.2);
        rough = mix(0.35, 0.12, specular);
    } else if (m == PLATE) {
        // Frosted, darker gilding: the wheels stand out bright against it.
        f0 = mix(vec3(lum), col, 0.6) * vec3(0.3, 0.22, 0.15);
        rough = mix(0.62, 0.45, specular);
        diff = col * 0.05;
    } else if (m == STEEL) {
        f0 = vec3(0.62, 0.6, 0.56) * (0.75 + 0.45 * lum);
        rough = mix(0.36, 0.08, specular);
    } else if (m == BLUED) {
        f0 = vec3(0.08, 0.16, 0.5) * (0.8 + 0.5 * lum);
        rough = mix(0.3, 0.12, specular);
        diff = vec3(0.005, 0.01, 0.04);
    } else {  // ruby: a red stone, glossy, with light caught inside
        f0 = vec3(0.06);
        rough = 0.06;
        diff = vec3(0.45, 0.015, 0.03);
    }
    // Keep the highlights as wide as the pixel's spread of normals: no sparkle.
    vec3 dn = fwidth(n);
    rough = clamp(max(rough, sqrt(dot(dn, dn)) * 0.6), 0.05, 1.0);

    // Crevices between the plates are darker; the plate's top is in the
    // wheels' shade.
    float occl = mix(0.4, 1.0, smoothstep(-0.95, 0.85, wPos.z));

    // Lamp: a point light with its highlight, shadowed by the wheels.
    vec3 lv = lampPos - wPos;
    float ld2 = dot(lv, lv);
    vec3 ldir = lv * inversesqrt(ld2);
    vec3 lampIn = lampCol / ld2 * mix(0.6, 1.0, occl) * wheelShadow(wPos, ldir);
    vec3 c = (brdf(n, v, ldir, f0, rough) + diff) * lampIn * max(dot(n, ldir), 0.0);
    // Window: soft and broad, its sheen comes with the room's reflection.
    c += diff * winCol * occl * max(dot(n, kWinDir), 0.0);
    // Rim: a cool edge where the surface turns away, on the side facing the light.
    float nv = max(dot(n, v), 0.0);
    float e2 = (1.0 - nv) * (1.0 - nv);
    float edge = e2 * e2 * max(dot(n, rimDir) + 0.3, 0.0);
    c += kRim * (f0 + 0.04) * edge * 0.6;
    // Reflection of the room.
    vec3 r = reflect(-v, n);
    vec3 fr = f0 + (1.0 - f0) * pow5(1.0 - nv) * (1.0 - rough);
    c += envLight(r, rough, wPos) * fr * occl;
    c += diff * 0.02 * occl;
    if (m == RUBY) c += vec3(0.5, 0.01, 0.03) * 0.08 * length(lampIn) * (0.6 + 0.4 * nv);
    return c;
}

vec3 shadeBench() {
    vec3 rd = normalize(ray);
    // Room beyond the bench: dark, a faint glow where the window is.
    vec3 room = kNight + winCol * 0.02 * lobe(dot(rd, kWinDir), 3.0);
    if (rd.z > -1e-3) return room;
    float th = (kBench - eye.z) / rd.z;
    vec3 h = eye + rd * th;

    // Walnut planks along x, with stretched grain and darker seams.
    float plank = floor(h.y / 1.3);
    vec2 g = vec2(h.x * 0.35 + plank * 7.3, h.y * 5.0);
    float fy = fwidth(g.y);
    float grain = noise(g) * 0.6 + noise(g * vec2(2.0, 4.0)) * 0.4 * (1.0 - smoothstep(0.2, 0.8, fy));
    float ring = sin((g.y + grain * 2.5) * 3.0);
    ring *= 1.0 - smoothstep(0.15, 0.6, fy);
    vec3 wood = mix(vec3(0.05, 0.022, 0.01), vec3(0.16, 0.075, 0.035), grain * 0.7 + 0.15 * ring + 0.15);
    wood *= 0.75 + 0.5 * hash(vec2(plank, 3.0));
    float seam = abs(fract(h.y / 1.3) - 0.5) * 1.3;
    wood *= mix(0.35, 1.0, smoothstep(0.0, max(0.02, fwidth(h.y) * 1.5), 0.65 - seam));

    // Lamp pool with the movement's soft shadow: the plate and the bridges
    // seen from the bench towards the lamp, softer the higher they stand.
    vec3 lv = lampPos - h;
    float ld2 = dot(lv, lv);
    vec3 ldir = lv * inversesqrt(ld2);
    float shadow = 1.0;
    for (int i = 0; i < (2); ++i) {
        float z = i == 0 ? -0.9 : 0.8;
        vec2 q = h.xy + ldir.xy * ((z - kBench) / ldir.z);
        float soft = 0.05 + (z - kBench) * 0.25;
        shadow *= mix(1.0, smoothstep(-soft, soft, plateDist(q)), i == 0 ? 1.0 : 0.7);
    }
    float contact = smoothstep(0.0, 0.9, plateDist(h.xy));
    vec3 c = wood * lampCol * ldir.z / ld2 * shadow;
    c += wood * winCol * kWinDir.z * mix(0.5, 1.0, contact) * 0.6;
    c += wood * kNight * 4.0;
    c *= mix(0.25, 1.0, contact);
    // Varnish: a soft sheen of the lamp on the bench.
    vec3 hv = normalize(ldir - rd);
    c += lampCol / ld2 * lobe(hv.z, 20.0) * 0.05 * shadow;
    return mix(c, room, haze(th));
}

// Filmic curve with the display gamma folded in (Hejl and Burgess-Dawson).
vec3 filmic(vec3 x) {
    x = max(x - 0.004, 0.0);
    return (x * (6.2 * x + 0.5)) / (x * (6.2 * x + 1.7) + 0.06);
}

void main() {
    vec3 c;
    if (id == 0) {
        c = shadeBench();
    } else {
        c = shadeMesh();
        float d = length(eye - wPos);
        c = mix(c, kNight, haze(d + 8.0) * 0.5);
    }
    // Exposure opens up as the music fills out (the full arrangement from 24 s).
    c = filmic(c * (1.1 + 0.4 * smoothstep(22.0, 34.0, iTime)));
    c += (hash(gl_FragCoord.xy + fract(iTime * 7.31) * 97.0) - 0.5) / 255.0;
    fragColor = vec4(c, 1.0);
}
