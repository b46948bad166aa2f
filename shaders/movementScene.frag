// The clock movement at dusk, then by lamplight: polished brass wheels, steel
// arbors and pinions, darker frosted plates with Geneva stripes on the
// bridges, blued screws and ruby jewels, all scratched and dented by the
// colour, normal and specular maps (normal-mapped with the mesh tangents). A
// warm lamp that drifts over the bench, the cool daylight of a window fading
// out, and a cool rim light from behind the movement; reflections of a small
// analytic room. The backdrop (id 0) is a walnut bench ray-traced per pixel,
// with the lamp's pool of light and the movement's soft shadow on it.
// Lighting is linear, then tone-mapped, gamma-corrected and grained here;
// the post pass adds the glow and the vignette.
//
// The software renderer runs every line for every pixel, whichever branch
// it is on, so the bench and the parts go through one path: one
// read of each map, one light model (the bench is varnished wood), one
// shadow test, with no loops: the wheels' shadows are four straight tests.
#version 330 compatibility

uniform sampler2D metalTex;
uniform sampler2D metalNormalTex;
uniform sampler2D metalSpecTex;
uniform float iTime;

in vec4 posU;  // position and texture u; on the backdrop the pixel's view direction
in vec4 nrmV;  // normal and texture v
in vec4 tng;   // tangent and the handedness of the map
flat in vec4 eyeL;    // camera position, the lamp's strength
flat in vec4 lampW;   // the lamp's position, the window's strength
flat in vec4 metal0;  // the triangle's metal (see movementScene.vert)
flat in vec4 metal1;

out vec4 fragColor;

const float kBench = -1.0;  // the underside of the bottom plate
const vec3 kCool = vec3(0.42, 0.58, 1.0);
const vec3 kNight = vec3(0.0045, 0.007, 0.02);  // midnight blue, linear
const vec3 kWinDir = vec3(-0.7408, 0.5433, 0.3951);  // normalised (-0.75, 0.55, 0.4)
const vec3 kRim = kCool * 2.4;
const vec3 kWarm = vec3(1.0, 0.62, 0.3);
const vec3 kWin = vec3(0.65, 0.715, 1.3);

// Cheap stand-ins for exp and pow: a soft lobe round a direction, 1 when
// c = 1, falling off like exp((c - 1) k); Schlick's fifth power; distance
// haze.
float lobe(float c, float k) {
    float x = 1.0 + max(1.0 - c, 0.0) * k * 0.25;
    x *= x;
    return 1.0 / (x * x);
}
// A sine-like wave of period 2 pi made of parabolas.
float wave(float x) {
    float t = fract(x * 0.15915494) * 2.0 - 1.0;
    return 4.0 * t * (1.0 - abs(t));
}
float pow5(float x) {
    float x2 = x * x;
    return x2 * x2 * x;
}
float haze(float d) {
    float x = max(d - 8.0, 0.0) * 0.06;
    return x / (1.0 + x);
}

// Signed distance to the plates' outline (a rounded rectangle), from the
// movement generator: x -2.45..3.45, y -2.2..2.2, corner radius 0.45.
float plateDist(vec2 p) {
    vec2 q = abs(p - vec2(0.5, 0.0)) - vec2(2.5, 1.75);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - 0.45;
}

// How much of the lamp a wheel (centre, height, radius) leaves at a point
// whose lamp ray crosses the height 0 at `base`: a disc's soft shadow round
// its centre moved along the ray to its height, an opaque rim, the spokes a
// half shade; only what stands above the point casts.
float wheelLit(vec4 w, vec2 base, vec2 slope, float spread, float pz) {
    float k = 1.0 / (spread + 0.12 * w.z);  // over the penumbra's width (the select below drops what is not above)
    float d = (length(base + slope * w.z - w.xy) - w.w) * k;
    d = pz < w.z - 0.04 ? d : 1e3;
    return 1.0 - clamp(0.5 - d, 0.0, 1.0) * (0.35 + 0.5 * clamp(d + 0.16 * k + 0.5, 0.0, 1.0));
}

// Light reaching point p (on the bench if `bench`) from the lamp, whose ray
// climbs `slope` across per unit of height, past the movement: soft shadows
// of the wheels (discs at their heights, an opaque rim, the spokes a half
// shade) and of the bridges' frame (0.22 wide inside the plates' outline);
// the higher the caster, the softer. Radii from the tooth counts and
// modules of layout.h. (The bottom plate's own shadow on the bench is worked
// out with the bench's contact darkening.)
float shadow(vec3 p, vec2 slope, bool bench) {
    float lit = 1.0;
    // The wheels' shadows on the bench lie within the bottom plate's: seen
    // from above them all, none casts there.
    float pz = bench ? 2.0 : p.z;
    // Where the lamp's ray through the point crosses the height 0: a wheel's
    // shadow falls round its centre moved along the ray to its height.
    vec2 base = p.xy - slope * pz;
    float spread = 0.04 - 0.12 * pz;
    // Seven wheels, four tests: the shadows of the hour and the third wheel,
    // of the minute and the fourth, of the escape and the great wheel never
    // meet on the movement, wherever the lamp drifts (checked over the
    // scene's lamp path and every height of the parts); a line across the
    // heights-0 plane parts each pair, and only the wheel on the point's
    // side is tested. The centre wheel is tested alone. Wheels: centre,
    // height, radius (from the tooth counts and modules of layout.h).
    lit *= wheelLit(dot(base, vec2(-0.9524, 0.3049)) > -0.557 ? vec4(0.460643, 0.367722, 0.965, 0.595)
                                                             : vec4(1.635218, -0.179991, 0.125, 0.8),
                    base, slope, spread, pz);
    lit *= wheelLit(dot(base, vec2(-0.9063, 0.4226)) > -0.488 ? vec4(-0.197142, 0.607136, 0.875, 0.56)
                                                             : vec4(2.083218, -0.95595, 0.365, 0.588),
                    base, slope, spread, pz);
    lit *= wheelLit(dot(base, vec2(0.9954, -0.0958)) > 1.485 ? vec4(2.714692, -0.726112, 0.57, 0.6)
                                                            : vec4(-0.85, -0.55, -0.81, 1.48),
                    base, slope, spread, pz);
    lit *= wheelLit(vec4(0.460643, 0.367722, -0.19, 1.188), base, slope, spread, pz);
    float dz = max(0.75 - p.z, 0.0);
    float k = 1.0 / (0.04 + dz * (bench ? 0.25 : 0.12));
    float d = plateDist(p.xy + slope * dz) * k;
    lit *= 1.0 - 0.85 * step(0.04, dz) * clamp(d + 0.22 * k + 0.5, 0.0, 1.0) * clamp(0.5 - d, 0.0, 1.0);
    return lit;
}

void main() {
    vec3 eye = eyeL.xyz;
    bool bench = metal1.w == 0.0;
    // The light of the moment (movementScene.vert): the lamp, the window's
    // dusk light, and the cool rim light from behind the movement as the
    // camera sees it, a little above.
    vec3 lampPos = lampW.xyz;
    float lampOn = eyeL.w, winOn = lampW.w;  // kWarm and kWin times these
    vec2 back = vec2(0.5, 0.0) - eye.xy;
    float bb = dot(back, back);
    back = bb > 1e-4 ? back * inversesqrt(bb) : vec2(1.0, 0.0);
    vec3 rimDir = vec3(back * 0.8762159, 0.4819187);  // normalize(back, 0.55)

    // The bench: the view ray met with the bench's plane; the room beyond
    // its edge. The distance to the eye goes into the haze.
    vec3 toEye = bench ? -posU.xyz : eye - posU.xyz;
    float eyeDist2 = dot(toEye, toEye);
    float invEyeDist = inversesqrt(eyeDist2);
    vec3 v = toEye * invEyeDist;
    vec3 rd = -v;
    float th = (kBench - eye.z) / min(rd.z, -1e-3);
    vec3 p = bench ? eye + rd * th : posU.xyz;

    // Maps at half the mesh's texture scale: a texel a little under a pixel
    // at full HD; detail fades where the maps would be minified (no
    // shimmer). The maps are sampled nearest, wrapped by hand (the last one
    // a scene loads is clamped to a border).
    vec2 t = vec2(posU.w, nrmV.w) * 0.5;
    vec2 tw = fract(t);
    vec3 col = texture(metalTex, tw).rgb;
    vec3 tn = texture(metalNormalTex, tw).rgb * 2.0 - 1.0;
    float specular = texture(metalSpecTex, tw).r;
    vec2 fw = fwidth(t) * vec2(textureSize(metalTex, 0));
    float fwMax = max(fw.x, fw.y);
    float detail = 1.0 - smoothstep(1.0, 3.5, fwMax);
    col *= col;  // to linear (gamma 2)

    // The metal: reflectance, roughness and diffuse colour from the maps.
    vec3 f0 = (mix(vec3(dot(col, vec3(0.3, 0.5, 0.2))), col, max(metal0.a, 0.0)) + max(-metal0.a, 0.0)) * metal0.rgb;
    float rough = mix(metal1.z, metal1.y, mix(0.6, specular, detail));
    vec3 diff = col * metal1.x;
    // Ruby: a red stone, glossy, with light caught inside (see tng in
    // movementScene.vert).
    bool ruby = abs(tng.w) > 1.467;
    f0 = ruby ? vec3(0.06) : f0;
    rough = ruby ? 0.06 : rough;
    diff = ruby ? vec3(0.45, 0.015, 0.03) : diff;

    // The bench's walnut: planks along x with stretched grain bent into
    // rings (smooth pseudo-noise from nested waves), darker seams between
    // the planks, a varnish that takes a soft sheen.
    float py = p.y * (1.0 / 1.3);
    float plank = floor(py);
    vec2 g = vec2(p.x * 0.35 + plank * 7.3, p.y * 5.0);
    float grain = 0.5 + 0.5 * wave(g.x + 1.7 * wave(g.y * 1.3));
    float fy = fwidth(p.y);
    float ring = wave((g.y + grain * 2.5) * 3.0) * clamp(1.33 - fy * 11.0, 0.0, 1.0);
    float seam = clamp((0.65 - abs(py - plank - 0.5) * 1.3) / max(0.02, fy * 1.5), 0.0, 1.0);
    vec3 wood = mix(vec3(0.05, 0.022, 0.01), vec3(0.16, 0.075, 0.035), grain * 0.7 + 0.15 * ring + 0.15)
              * ((0.75 + 0.5 * fract(plank * 0.618 + 0.3)) * (0.35 + 0.65 * seam));
    f0 = bench ? vec3(0.03) : f0;
    rough = bench ? 0.5 : rough;
    diff = bench ? wood : diff;

    // Normal: the mesh normal bent by the map in the tangent frame from
    // movementScene.vert; Geneva stripes across the bridges' and cock's top
    // faces, each band brushed in an arc, which reads as a band of light
    // turning in the lamp. The bench is flat (no map: its strength is 0).
    vec3 n = normalize(nrmV.xyz);
    tn.xy *= detail * abs(metal1.w);
    vec2 dir = vec2(0.94, 0.34);
    // (The bridges and the cock never turn. A stripe is 0.28 wide, 36 map
    // texels: the stripes fade out as they get finer than two pixels.)
    float s = dot(p.xy, dir) * (1.0 / 0.28);
    tn.xy += dir * ((fract(s) - 0.5) * 0.28 * clamp(1.0 - fwMax * (1.0 / 18.0), 0.0, 1.0) * float(metal1.w < 0.0) * step(0.9, n.z));
    n = normalize(tng.xyz * tn.x + cross(n, tng.xyz) * (sign(tng.w) * tn.y) + n * tn.z);
    // Keep the highlights as wide as the pixel's spread of normals: no sparkle.
    vec3 dn = fwidth(n);
    rough = clamp(max(rough, sqrt(dot(dn, dn)) * 0.6), 0.05, 1.0);

    // Crevices between the plates are darker, the plate's top is in the
    // wheels' shade; the bench darkens under and round the movement.
    vec3 lv = lampPos - p;
    float invLampDist = inversesqrt(dot(lv, lv));
    vec3 ldir = lv * invLampDist;
    vec2 slope = lv.xy * (1.0 / lv.z);  // across per unit of height, towards the lamp (one quotient)
    // The plates' outline as seen from the bench towards the lamp (the
    // bottom plate stands 0.1 above the bench).
    float dPlate = plateDist(p.xy + slope * 0.1);
    float contact = smoothstep(0.0, 0.9, dPlate);
    float occl = bench ? 0.6 * mix(0.5, 1.0, contact) : mix(0.4, 1.0, smoothstep(-0.95, 0.85, p.z));

    // Lamp: a point light with its highlight, shadowed by the movement; on
    // the bench also by the bottom plate, which stands 0.1 above it.
    float plateShadow = clamp(0.5 + dPlate * (1.0 / 0.065), 0.0, 1.0);
    float lampLit = lampOn * invLampDist * invLampDist * (bench ? plateShadow : mix(0.6, 1.0, occl)) * shadow(p, slope, bench);
    // GGX specular with Schlick's Fresnel; its three quotients as one.
    vec3 h = normalize(v + ldir);
    float nl = max(dot(n, ldir), 0.0), nh = max(dot(n, h), 0.0);
    float nv = max(dot(n, v), 0.0);
    float a2 = rough * rough;
    float kg = a2 * 0.5;
    a2 *= a2;
    float dd = nh * nh * (a2 - 1.0) + 1.0;
    float highlight = a2 * nl / ((4.0 * 3.14159) * dd * dd * (nl * (1.0 - kg) + kg) * (max(nv, 1e-3) * (1.0 - kg) + kg));
    vec3 c = (f0 + (1.0 - f0) * pow5(1.0 - max(dot(h, v), 0.0))) * highlight + diff;
    c *= kWarm * (lampLit * nl);
    // Window: soft and broad, its sheen comes with the room's reflection.
    c += diff * kWin * (winOn * occl * max(dot(n, kWinDir), 0.0));
    // Rim: a cool edge where the surface turns away, on the side facing the
    // light.
    float e2 = (1.0 - nv) * (1.0 - nv);
    float e4 = e2 * e2;
    float parts = float(!bench);
    vec3 rimLit = kRim * (f0 + 0.04) * (e4 * max(dot(n, rimDir) + 0.3, 0.0) * 0.6);
    // Reflection of the room: bench below, a dark ceiling, the window's glow
    // and the lamp's lit shade; blurrier for rougher metal.
    vec3 rf = reflect(-v, n);
    float iw = 1.0 / (1.0 + rough * 14.0);
    // The window's glow: on the parts a sheen round its reflection, on the
    // bench (which reflects no room) the faint glow of the room beyond it,
    // round the view ray; one lobe serves both.
    float winLobe = lobe(dot(bench ? rd : rf, kWinDir), bench ? 3.0 : 14.0 * iw);
    vec3 env = mix(vec3(0.025, 0.016, 0.01), kNight * 2.0, clamp(rf.z * 1.25 + 0.125, 0.0, 1.0));
    env += vec3(0.00436, 0.00245, 0.00109) * (lampOn * clamp(-2.0 * rf.z, 0.0, 1.0));
    env += kWarm * (lampOn * (0.0035 * clamp(rf.z * 0.8 + 0.2, 0.0, 1.0) + 0.012 * lobe(dot(rf, ldir), 60.0 * iw) * (1.0 + 3.0 * iw)));
    env += kWin * (winOn * 0.4 * winLobe);
    vec3 fr = f0 + (1.0 - f0) * (e4 * (1.0 - nv) * (1.0 - rough));
    c += (rimLit + env * fr * occl) * parts;
    c += diff * (bench ? kNight * 4.0 : vec3(0.02 * occl));
    c += vec3(0.5, 0.01, 0.03) * (0.097 * lampLit * (0.6 + 0.4 * nv) * float(ruby));  // 0.08 of the lamp light: kWarm is 1.2 long
    // The bench's edge of light, and the room beyond the bench: dark, a faint
    // glow where the window is; haze with distance (one haze for both: the
    // parts' is half as thick and starts at the eye).
    c *= bench ? mix(0.25, 1.0, contact) : 1.0;
    vec3 room = kNight + kWin * (winOn * 0.02 * winLobe);
    float hz = haze(bench ? th : eyeDist2 * invEyeDist + 8.0);
    c = mix(c, bench ? room : kNight, bench ? (rd.z > -1e-3 ? 1.0 : hz) : 0.5 * hz);

    // Exposure opens up as the music fills out (the full arrangement from
    // 24 s); filmic curve with the display gamma folded in (Hejl and
    // Burgess-Dawson).
    c *= 1.1 + 0.4 * smoothstep(22.0, 34.0, iTime);
    c = max(c - 0.004, 0.0);
    c = (c * (6.2 * c + 0.5)) / (c * (6.2 * c + 1.7) + 0.06);
    // Fine grain that also dithers the quantising.
    c += (fract(52.9829 * fract(dot(gl_FragCoord.xy, vec2(0.06711, 0.00584)) + floor(iTime * 24.0) * 0.1731)) - 0.5) * 0.02;
    fragColor = vec4(c, 1.0);
}
