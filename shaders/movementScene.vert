// The clock movement on the watchmaker's bench: places every part of the
// movement mesh and turns the moving ones about their own axes by object id,
// all on one ticking clock time so the train stays in mesh; the escape wheel
// steps one tooth per tick and the anchor rocks with it. One hidden disc of the
// mesh (the underside of the great wheel's chain drum, never visible from
// above) is lifted out and spread over the whole screen at the far depth: it
// carries the bench and the room behind the movement, ray-traced per pixel in
// the fragment shader, so no clear colour ever shows.
#version 330 compatibility

in vec3 vPos;
in vec2 vTex;
in vec3 vNor;
in vec3 vTan;
in vec3 vBitan;
in float vObjId;

uniform mat4 MVP;
uniform float iTime;

out vec3 wPos;   // world position (the movement frame, +z up)
out vec3 mPos;   // the part's own, unturned position: materials are read from it
out vec2 uv;
out vec3 nrm;
out vec3 tng;
out vec3 btg;
out vec3 ray;      // backdrop only: the view direction, linear across the screen
flat out int id;   // 0 marks the backdrop
flat out vec3 eye;
// The light of the moment, the same for every pixel.
flat out vec3 lampPos;
flat out vec3 lampCol;
flat out vec3 winCol;
flat out vec3 rimDir;

// Scene start in the music (seconds) and the part table, copied by value from
// tools/meshgen/layout.h (kMovementParts: axisX, axisY, rate in rad/s).
const float kStart = 80.1;
const vec3 kParts[8] = vec3[8](
    vec3(-0.85, -0.55, -0.000193925472),        // 5 great wheel
    vec3(0.460643, 0.367722, 0.00174532925),    // 6 centre wheel
    vec3(1.635218, -0.179991, -0.013962634),    // 7 third wheel
    vec3(2.083218, -0.95595, 0.0837758041),     // 8 fourth wheel
    vec3(2.714692, -0.726112, -0.41887902),     // 9 escape wheel
    vec3(2.714692, 0.053888, 0.0),              // 10 anchor (rocks: 0.07 rad, period 1 s)
    vec3(-0.197142, 0.607136, -0.000581776417), // 11 minute wheel
    vec3(0.460643, 0.367722, 0.000145444104));  // 12 hour wheel

// The escapement's clock: whole ticks plus a quick eased step after each
// release, a small overshoot and a settle onto the locking face. The train
// uses only this, so every wheel advances together, on the beat.
float tickedSeconds(float beat) {
    float u = beat + 0.08;  // the drop lands just after the beat, with the tick
    float f = fract(u);
    float step = smoothstep(0.0, 0.1, f);
    float settle = 0.07 * smoothstep(0.06, 0.11, f) * (1.0 - smoothstep(0.11, 0.3, f));
    return 0.5 * (floor(u) + step + settle);
}

// The light over the scene's 63 s, following the music: theme (0-16 s), a
// lighter answer (16-32), the theme an octave up (32-48), a half-time bridge
// (48-56), the climb to the hour (56-62), a held breath before the cuckoo.
// Dusk light from a window fades while the lamp comes up to full.
void setLights(float t) {
    // The lamp drifts round the bench; under the bridge it sways as if nudged.
    float sway = 0.35 * sin(t * 1.5707963) * smoothstep(47.0, 50.0, t) * (1.0 - smoothstep(54.0, 57.0, t));
    float a = -1.1 + 1.4 * smoothstep(0.0, 63.0, t) + sway;
    lampPos = vec3(vec2(0.5, 0.0) + 4.0 * vec2(cos(a), sin(a)), 4.8 - 0.6 * smoothstep(20.0, 40.0, t) + 1.2 * smoothstep(50.0, 60.0, t));
    float on = mix(0.3, 1.0, smoothstep(1.0, 30.0, t)) + 0.6 * smoothstep(54.0, 61.5, t)
               - 0.4 * smoothstep(61.9, 63.0, t);
    lampCol = vec3(1.0, 0.62, 0.3) * on * 22.0;
    winCol = vec3(0.5, 0.55, 1.0) * mix(1.0, 0.12, smoothstep(3.0, 40.0, t)) * 1.3;
    // Rim: from behind the movement as the camera sees it, a little above.
    vec2 back = vec2(0.5, 0.0) - eye.xy;
    back = length(back) > 0.01 ? normalize(back) : vec2(1.0, 0.0);
    rimDir = normalize(vec3(back, 0.55));
}

vec2 rot(vec2 v, float a) {
    float c = cos(a), s = sin(a);
    return vec2(c * v.x - s * v.y, s * v.x + c * v.y);
}

void main() {
    id = floatBitsToInt(vObjId);
    // The eye is the point that MVP sends to x = y = w = 0: three planes.
    vec4 r0 = vec4(MVP[0][0], MVP[1][0], MVP[2][0], MVP[3][0]);
    vec4 r1 = vec4(MVP[0][1], MVP[1][1], MVP[2][1], MVP[3][1]);
    vec4 r3 = vec4(MVP[0][3], MVP[1][3], MVP[2][3], MVP[3][3]);
    vec3 c01 = cross(r0.xyz, r1.xyz), c13 = cross(r1.xyz, r3.xyz), c30 = cross(r3.xyz, r0.xyz);
    eye = -(r0.w * c13 + r1.w * c30 + r3.w * c01) / dot(r0.xyz, c13);
    setLights(iTime);
    uv = vTex;
    mPos = vPos;
    ray = vec3(0.0);

    // The backdrop disc: drum underside (great wheel, z = -0.74, facing down),
    // mapped onto a disc of radius 1.6 in clip space, mirrored so that its
    // winding is clockwise on screen, at the far depth behind every part.
    if (id == 5 && vNor.z < -0.9 && abs(vPos.z + 0.74) < 0.004) {
        vec2 local = (vPos.xy - kParts[0].xy) / 0.47;
        vec2 clip = vec2(-local.x, local.y) * 1.6;
        // The pixel's ray is where the planes x_clip = x w_clip and
        // y_clip = y w_clip meet; the product's x y term vanishes, so the
        // direction is exactly linear across the screen. Turned to face where
        // w_clip grows (in front of the eye).
        vec3 d = cross(r0.xyz - clip.x * r3.xyz, r1.xyz - clip.y * r3.xyz);
        ray = dot(d, r3.xyz) < 0.0 ? -d : d;
        id = 0;
        wPos = vec3(0.0);
        nrm = vec3(0.0, 0.0, 1.0);
        tng = vec3(1.0, 0.0, 0.0);
        btg = vec3(0.0, 1.0, 0.0);
        gl_Position = vec4(clip, 0.99999, 1.0);
        return;
    }

    float beat = (kStart + iTime) * 2.0;
    float T = tickedSeconds(beat);
    float angle = 0.0;
    vec2 axis = vec2(0.0);
    if (id >= 5 && id <= 12) {
        vec3 part = kParts[id - 5];
        axis = part.xy;
        angle = part.z * T;
        if (id == 10) {
            // The anchor swings with the pendulum, once per two ticks: it passes
            // its middle just before each beat, when the wheel is released.
            angle = 0.07 * sin(3.14159265 * (beat + 0.08));
        }
        // The climb before the hour: the motion work (cannon pinion on the
        // centre arbor, minute wheel, hour wheel) is set forward by one hour,
        // as a watchmaker turns the hands; the cannon pinion is friction-fitted
        // on its arbor for exactly this, so the going train keeps its ticking.
        // Ratios from the meshing table of layout.h: 10:30 and 8:32. The arbor
        // inside the pipe stays put (its long faces must not twist).
        float setting = 6.2831853 * smoothstep(56.0, 61.8, iTime);
        if (id == 6 && vPos.z > 0.8 && length(vPos.xy - axis) > 0.05) angle += setting;
        if (id == 11) angle -= setting / 3.0;
        if (id == 12) angle += setting / 12.0;
    }
    vec3 p = vPos;
    p.xy = rot(p.xy - axis, angle) + axis;
    nrm = vec3(rot(vNor.xy, angle), vNor.z);
    tng = vec3(rot(vTan.xy, angle), vTan.z);
    btg = vec3(rot(vBitan.xy, angle), vBitan.z);
    wPos = p;
    gl_Position = MVP * vec4(p, 1.0);
}
