// Opening: places the wall, the swinging pendulum and the clock, and hands
// the fragment shader everything that is the same across a triangle.
//
// Object 0 is the background quad, already in clip space. Objects 1 (the
// pendulum) and 2 (the clock) live in the clock frame (dial centre at the
// origin, +y up, +z out of the dial); this shader swings the pendulum about
// its pivot, then places the whole assembly in front of the camera, which
// starts at the origin looking down -z and later pulls back and swoops in.
// Lighting happens in the clock frame, so the camera position is carried
// back into that frame for the view vector.
//
// The camera only ever moves (it never turns), so the wall behind the clock
// stays parallel to the screen: the wall point under a pixel is linear
// across the screen and is worked out here, at the quad's corners. So are
// the material constants of each band, the pattern coordinates (linear in
// the position) and the light of the moment. Every other per-pixel input
// (screen position, title coordinate, shadow rays) follows from the
// position in the fragment shader, which is cheaper than interpolating it.
#version 330 compatibility

in vec3 vPos;
in vec2 vTex;
in vec3 vNor;
in float vObjId;

uniform mat4 MVP;
uniform float iTime;

out vec3 pos;    // clock frame: the animated mesh point, or the wall point under the pixel
out vec3 nrm;    // clock frame
out vec4 pat;    // pattern coordinate of the band (xyz) and the wood's ring coordinate (w)
flat out int band;       // material band, floor(vTex.x); -1 for the wall
flat out vec3 eye;       // camera position in the clock frame
flat out vec4 matDark;   // albedo at pattern 0 (rgb), gloss
flat out vec3 matLight;  // albedo at pattern 1
flat out vec3 matSpec;   // specular colour
flat out vec3 lampNow;   // lamp strength (gain times flicker), gain, title fade
flat out vec2 swingDir;  // the pendulum rod's direction, for its shadow on the wall
flat out float pulse;    // the title's halo, breathing with the ticks
flat out vec3 swoop;     // the closing swoop: flash, sink into the dark, push of the picture

// Values from tools/meshgen/layout.h.
const vec3 kPivot = vec3(0.0, -1.4, -0.5);  // kPendulumPivot
const float kSwing = 0.12;                  // kPendulumSwing, radians
const float kStart = 0.0;                   // music time of the scene's start
const float PI = 3.14159265;
const float kWallZ = -1.36;  // just behind the case (layout.h: kClockBoundsMin z = -1.35)
// The projection: vertical field of view 0.7 rad, aspect 1.8.
const float kTanY = 0.36502849;  // tan(0.35)
const float kTanX = 0.65705128;  // 1.8 * tan(0.35)

// Placement of the clock frame in the world: uniform scale, then a shift.
// Chosen against the fixed camera path: for the first 10 s the bob swings
// just above the title; the pull-back ends with the clock standing above
// it; the closing swoop lands on the dial.
const float kScale = 1.7;
vec3 placement(float t) {
    // A slow dolly towards the pendulum while the camera itself is still.
    float come = smoothstep(0.0, 10.0, t);
    return vec3(0.0, 6.93, mix(-4.3, -3.6, come));
}

vec3 srgb(vec3 c) { return pow(c, vec3(2.2)); }
// sin(x) to within a thousandth, from a parabola: much cheaper than sin(),
// and this runs for every vertex.
float sine(float x) {
    float u = x * 0.15915494;
    u -= floor(u + 0.5);
    float y = u * (8.0 - 16.0 * abs(u));
    return y * (0.775 + 0.225 * abs(y));
}

// Material constants of band b (see intro.frag: albedo = mix(dark, light,
// offset + noise weight * noise + grain weight * grain)).
// Only the colours and the gloss are handed on: the weights follow from the
// band in intro.frag (brass, walnut, roof, iron), which is cheaper there
// than an input per weight.
void setMaterial(int b) {
    vec4 dk = vec4(0.0);
    vec4 lt = vec4(0.0);
    vec4 sp = vec4(vec3(0.035), 0.0);
    vec4 gl = vec4(18.0, 0.0, 0.0, 0.0);
    if (b < 0) {
        // The wall paints its own colour and has no sheen.
    } else if (b == 0) {
        // Enamel: the dial paints its own colour.
        sp.rgb = vec3(0.05);
        gl.x = 60.0;
    } else if (b == 1) {
        // Brass, turned and brushed: fine streaks along the part move the
        // highlight's strength and width.
        dk.rgb = lt.rgb = srgb(vec3(0.788, 0.635, 0.153)) * 0.25;
        sp.rgb = srgb(vec3(0.91, 0.78, 0.42));
        gl = vec4(70.0, 50.0, 0.25, 0.0);
    } else if (b <= 4) {
        // Walnut: grain running down the boards, rings bent by the noise;
        // the carvings lighter; the roof in staggered shingle rows.
        bool carved = b == 3;
        dk = vec4(srgb(carved ? vec3(0.36, 0.24, 0.14) : vec3(0.17, 0.095, 0.055)), 0.45);
        lt = vec4(srgb(carved ? vec3(0.50, 0.35, 0.21) : vec3(0.29, 0.175, 0.10)), 0.0);
        sp.a = 0.55;
        if (b == 4) {
            dk = lt = vec4(srgb(vec3(0.20, 0.11, 0.06)), 0.0);
            sp.a = 0.0;
            gl.w = 1.0;
        }
    } else if (b == 5) {
        // Ink: blued steel and black paint.
        dk.rgb = lt.rgb = srgb(vec3(0.04, 0.04, 0.05));
        sp.rgb = vec3(0.16, 0.19, 0.3);
        gl.x = 90.0;
    } else {
        // Cast iron of the pine-cone weights.
        dk.rgb = srgb(vec3(0.10, 0.09, 0.085)) * 0.8;
        lt = vec4(srgb(vec3(0.10, 0.09, 0.085)) * 1.2, 1.0);
        sp.rgb = vec3(0.12, 0.12, 0.13);
        gl.x = 30.0;
    }
    matDark = vec4(dk.rgb, gl.x);
    matLight = lt.rgb;
    matSpec = sp.rgb;
}

// Pattern coordinate of band b at the part's resting point q.
vec4 pattern(int b, vec3 q) {
    if (b == 0) return vec4(q.xy * 23.0, 1.0, 0.0);
    if (b == 1) return vec4(q * vec3(7.0, 90.0, 7.0), 0.0);
    if (b <= 4) return vec4(q * vec3(5.0, 0.7, 5.0), q.x * 13.0 + q.z * 5.0);
    return vec4(q * 40.0, 0.0);
}

void main() {
    int objId = floatBitsToInt(vObjId);
    vec3 place = placement(iTime);
    // MVP is the fixed projection times a translation, so the view's rows
    // come straight out of MVP's rows; the eye and the view rays follow.
    vec4 r0 = vec4(MVP[0][0], MVP[1][0], MVP[2][0], MVP[3][0]) * kTanX;
    vec4 r1 = vec4(MVP[0][1], MVP[1][1], MVP[2][1], MVP[3][1]) * kTanY;
    vec4 r2 = -vec4(MVP[0][3], MVP[1][3], MVP[2][3], MVP[3][3]);
    vec3 eyeW = -(r0.w * r0.xyz + r1.w * r1.xyz + r2.w * r2.xyz);
    eye = (eyeW - place) / kScale;

    // The light of the moment: the lamp comes up slowly out of the dark, and
    // a little more as the clock is revealed; its flame flickers a little.
    float gain = 0.35 + 0.65 * smoothstep(0.5, 8.0, iTime) + 0.4 * smoothstep(10.0, 14.0, iTime);
    float flicker = 1.0 + 0.05 * sine(iTime * 11.0) * sine(iTime * 4.3 + 1.0);
    // The title appears behind a slow left-to-right sweep of light (see
    // intro.frag) and leaves as the camera swoops in.
    float titleOut = 1.0 - smoothstep(15.0, 15.35, iTime);
    lampNow = vec3(gain * flicker, gain, titleOut);
    pulse = 1.0 + 0.35 * exp(-fract(iTime * 2.0) * 5.0);
    // The flash as the camera lands and the drum hits (15.5 s), the sink into
    // the dark before the cut, and how far intro.post.frag has pushed the
    // picture in by then (the same curve).
    float after = max(iTime - 15.45, 0.0);
    float push = exp(10.1 * (0.4 * after + 0.6 * 0.06 * (1.0 - exp(-after / 0.06))));
    swoop = vec3(smoothstep(15.43, 15.49, iTime) * exp(-max(iTime - 15.49, 0.0) / 0.045), smoothstep(15.48, 15.58, iTime), push);
    // One swing per beat, the bob at an end of its swing on every tick: at
    // the tick (even beats) on the left, at the tock on the right, following
    // the stereo placement of the two sounds.
    // The angle is small: short series for its cosine and sine.
    float a = -kSwing * sine(PI * (kStart + iTime) * 2.0 + 0.5 * PI);
    float c = 1.0 - 0.5 * a * a, s = a - a * a * a * (1.0 / 6.0);
    swingDir = vec2(s, -c);

    if (objId == 0) {
        // The wall the clock hangs on, seen through the screen-filling quad.
        vec3 dir = vec3(vPos.x * kTanX, vPos.y * kTanY, -1.0) / kScale;
        pos = eye + dir * ((kWallZ - eye.z) / dir.z);
        nrm = vec3(0.0, 0.0, 1.0);
        pat = vec4(pos * vec3(7.0, 7.0, 0.0), 0.0);
        band = -1;
        setMaterial(-1);
        gl_Position = vec4(vPos.xy, 0.0, 1.0);
        return;
    }
    band = int(floor(vTex.x));
    setMaterial(band);
    pat = pattern(band, vPos);
    vec3 p = vPos;
    vec3 n = vNor;
    if (objId == 1) {
        mat2 r = mat2(c, s, -s, c);
        p.xy = kPivot.xy + r * (p.xy - kPivot.xy);
        n.xy = r * n.xy;
    }
    pos = p;
    nrm = n;
    gl_Position = MVP * vec4(p * kScale + place, 1.0);
}
