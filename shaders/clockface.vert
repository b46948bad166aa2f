// The clock seen whole: the pendulum swings on the tick and the hands step
// round the dial, hours passing in seconds, until they meet at twelve on
// the last chord.
//
// Objects: 1 clock, 2 pendulum, 3 hour hand, 4 minute hand, all in the clock
// frame (dial centre at the origin, +y up, +z out of the dial), placed in
// front of the scene's camera shots. There is no background quad, so the
// first two faces of the clock (the back cap of the ridge beam, z = -1.35,
// never seen from these cameras) are taken over as a screen-filling pair of
// triangles at the far plane: behind everything else, they show the wall
// the clock hangs on, which the fragment shader finds by following the ray.
#version 330 compatibility

in vec3 vPos;
in vec2 vTex;
in vec3 vNor;
in float vObjId;

uniform mat4 MVP;
uniform float iTime;

out vec3 mPos;      // animated position in the clock frame
out vec3 mNor;      // animated normal in the clock frame
out vec3 mRest;     // position before any motion, for painted detail
out vec2 tex;
out vec3 eyeM;      // camera position in the clock frame
out vec4 farM;      // backdrop: a point on the view ray under this corner (clock frame)
flat out int objId;

// Values from tools/meshgen/layout.h.
const vec3 kPivot = vec3(0.0, -1.4, -0.5);  // kPendulumPivot
const float kSwing = 0.12;                  // kPendulumSwing, radians
const float kStart = 180.6;                 // music time of the scene's start
const float kSection = 361.0;               // the beat on which this part of the music begins
const float PI = 3.14159265;
// The projection: vertical field of view 0.7 rad, aspect 1.8.
const float kTanY = 0.36502849;  // tan(0.35)
const float kTanX = 0.65705128;  // 1.8 * tan(0.35)

// The clock frame sits 5 units in front of the first shot's camera, the
// dial just above the middle of the first frame; the orbiting shots look
// at (0, 0, -5), just below the dial, so that roof and bob both fit.
const vec3 kPlace = vec3(0.0, 0.2, -5.0);

// Hours shown: one turn of the minute hand per 32 beats, the hand stepping
// on each tick with a quick settle, arriving at twelve o'clock on the final
// chord (section beat 88) and resting there.
float hoursShown(float beat) {
    float b = min(beat, 88.0);
    float stepped = floor(b) + smoothstep(0.0, 0.22, fract(b));
    return 12.0 - (88.0 - stepped) / 32.0;
}

mat2 rotation(float a) {
    float c = cos(a), s = sin(a);
    return mat2(c, s, -s, c);
}

void main() {
    objId = floatBitsToInt(vObjId);
    tex = vTex;
    // MVP is the fixed projection times a rigid view, so the view's rows
    // come straight out of MVP's rows; the eye and the view rays follow.
    vec4 r0 = vec4(MVP[0][0], MVP[1][0], MVP[2][0], MVP[3][0]) * kTanX;
    vec4 r1 = vec4(MVP[0][1], MVP[1][1], MVP[2][1], MVP[3][1]) * kTanY;
    vec4 r2 = -vec4(MVP[0][3], MVP[1][3], MVP[2][3], MVP[3][3]);
    vec3 eyeW = -(r0.w * r0.xyz + r1.w * r1.xyz + r2.w * r2.xyz);
    eyeM = eyeW - kPlace;
    farM = vec4(0.0, 0.0, 0.0, 1.0);
    if (objId == 1 && gl_VertexID < 6) {
        // Corners of two clockwise triangles covering the screen, just in
        // front of the far plane so that they pass the depth test.
        int k = gl_VertexID;
        vec2 c = (k == 0 || k == 5) ? vec2(-1.0, -1.0) : (k == 1) ? vec2(-1.0, 1.0) : (k == 4) ? vec2(1.0, -1.0)
                                                                                                : vec2(1.0, 1.0);
        // A point along the view ray under this corner; its direction from
        // the eye interpolates linearly across the screen.
        farM = vec4(eyeM + c.x * kTanX * r0.xyz + c.y * kTanY * r1.xyz - r2.xyz, 1.0);
        objId = 0;
        mPos = mRest = vec3(0.0);
        mNor = vec3(0.0, 0.0, 1.0);
        gl_Position = vec4(c, 0.99999, 1.0);
        return;
    }
    vec3 p = vPos;
    vec3 n = vNor;
    float beat = (kStart + iTime) * 2.0;
    if (objId == 2) {
        // One swing per beat, at an end of its swing on every tick: left on
        // the tick (even beats), right on the tock, as the sounds are panned.
        mat2 r = rotation(-kSwing * cos(PI * beat));
        p.xy = kPivot.xy + r * (p.xy - kPivot.xy);
        n.xy = r * n.xy;
    } else if (objId >= 3) {
        // A hand showing angle a (clockwise from twelve) is the mesh turned
        // by -a about the dial centre (layout.h).
        float h = hoursShown(beat - kSection);
        float a = objId == 3 ? h / 12.0 * 2.0 * PI : fract(h) * 2.0 * PI;
        mat2 r = rotation(-a);
        p.xy = r * p.xy;
        n.xy = r * n.xy;
    }
    mRest = vPos;
    mPos = p;
    mNor = n;
    gl_Position = MVP * vec4(p + kPlace, 1.0);
}
