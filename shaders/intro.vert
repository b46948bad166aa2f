// Opening: the brass pendulum swinging in the dark, the clock body in the
// glow of a low lamp, the title on the background.
//
// Object 0 is the background quad, already in clip space. Objects 1 (the
// pendulum) and 2 (the clock) live in the clock frame (dial centre at the
// origin, +y up, +z out of the dial); this shader swings the pendulum about
// its pivot, then places the whole assembly in front of the camera, which
// starts at the origin looking down -z and later pulls back and swoops in.
// Lighting happens in the clock frame, so the camera position is carried
// back into that frame for the view vector.
#version 330 compatibility

in vec3 vPos;
in vec2 vTex;
in vec3 vNor;
in float vObjId;

uniform mat4 MVP;
uniform float iTime;

out vec3 mPos;      // animated position in the clock frame
out vec3 mNor;      // animated normal in the clock frame
out vec3 mRest;     // position before the swing, for textures that stick to the part
out vec2 tex;
out vec3 eyeM;      // camera position in the clock frame
out vec4 farM;      // quad: a point on the view ray under this corner (clock frame)
flat out int objId;

// Values from tools/meshgen/layout.h.
const vec3 kPivot = vec3(0.0, -1.4, -0.5);  // kPendulumPivot
const float kSwing = 0.12;                  // kPendulumSwing, radians
const float kStart = 0.0;                   // music time of the scene's start
const float PI = 3.14159265;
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

void main() {
    objId = floatBitsToInt(vObjId);
    tex = vTex;
    vec3 place = placement(iTime);
    // MVP is the fixed projection times a rigid view, so the view's rows
    // come straight out of MVP's rows; the eye and the view rays follow.
    vec4 r0 = vec4(MVP[0][0], MVP[1][0], MVP[2][0], MVP[3][0]) * kTanX;
    vec4 r1 = vec4(MVP[0][1], MVP[1][1], MVP[2][1], MVP[3][1]) * kTanY;
    vec4 r2 = -vec4(MVP[0][3], MVP[1][3], MVP[2][3], MVP[3][3]);
    vec3 eyeW = -(r0.w * r0.xyz + r1.w * r1.xyz + r2.w * r2.xyz);
    eyeM = (eyeW - place) / kScale;
    farM = vec4(0.0, 0.0, 0.0, 1.0);
    if (objId == 0) {
        // The background quad is already in clip space. It shows the wall
        // the clock hangs on: the fragment shader follows the view ray from
        // the eye through a point that interpolates linearly across the
        // screen.
        vec3 dir = vPos.x * kTanX * r0.xyz + vPos.y * kTanY * r1.xyz - r2.xyz;
        farM = vec4(eyeM + dir / kScale, 1.0);
        mPos = vPos;
        mRest = vPos;
        mNor = vec3(0.0, 0.0, 1.0);
        gl_Position = vec4(vPos.xy, 0.0, 1.0);
        return;
    }
    vec3 p = vPos;
    vec3 n = vNor;
    if (objId == 1) {
        // One swing per beat, the bob at an end of its swing on every tick:
        // at the tick (even beats) on the left, at the tock on the right,
        // following the stereo placement of the two sounds.
        float beat = (kStart + iTime) * 2.0;
        float a = -kSwing * cos(PI * beat);
        float c = cos(a), s = sin(a);
        mat2 r = mat2(c, s, -s, c);
        p.xy = kPivot.xy + r * (p.xy - kPivot.xy);
        n.xy = r * n.xy;
    }
    mRest = vPos;
    mPos = p;
    mNor = n;
    gl_Position = MVP * vec4(p * kScale + place, 1.0);
}
