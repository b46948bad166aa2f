// The clock movement on the watchmaker's bench: places every part of the
// movement mesh and turns the moving ones about their own axes by object id,
// all on one ticking clock time so the train stays in mesh; the escape wheel
// steps one tooth per tick and the anchor rocks with it. One hidden disc of the
// mesh (the underside of the great wheel's chain drum, never visible from
// above) is lifted out and spread over the whole screen at the far depth: it
// carries the bench and the room behind the movement, ray-traced per pixel in
// the fragment shader, so no clear colour ever shows.
//
// What is the same across a triangle is worked out here rather than per
// pixel: the light of the moment, the metal of each triangle (from its
// part and height) and the tangent frame.
#version 330 compatibility

in vec3 vPos;
in vec2 vTex;
in vec3 vNor;
in vec3 vTan;
in vec3 vBitan;
in float vObjId;

uniform mat4 MVP;
uniform float iTime;

// The software renderer pays for every input of the fragment shader, per
// pixel, flat or not, by the attribute: so they are few, and packed.
out vec4 posU;   // world position (the movement frame, +z up), texture u; on the backdrop the view direction
out vec4 nrmV;   // normal, texture v
// Unit tangent, at right angles to the normal; w: which way the map's +Y
// runs (its sign) and, in its size above 1, how near the point is to the
// middle of a jewel in a bridge's bush: the jewel is a disc only half as
// wide as the cap that carries it, so it is cut out per pixel.
out vec4 tng;
flat out vec4 eyeL;   // the camera's position; the lamp's strength
flat out vec4 lampW;  // a warm lamp drifting over the bench; the window's light
// The triangle's metal: tint of the reflectance (rgb) and, in w, above 0 the
// saturation of the reflectance drawn from the colour map, below 0 a grey
// added to the map's luminance (the steels); diffuse share, roughness at a
// smooth and a rough spot of the specular map, strength of the normal map
// (negative on the plates that carry Geneva stripes, 0 on the bench).
flat out vec4 metal0;
flat out vec4 metal1;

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

// Cosine and sine of a together, from short polynomials of the half angle
// brought within a quarter turn: one reduction, no library calls, closer
// than a ten-thousandth of a degree.
vec2 cosSin(float a) {
    float h = a * 0.5;
    h -= 3.14159265 * floor(h * 0.31830989 + 0.5);
    float h2 = h * h;
    float s = h * (1.0 + h2 * (-1.0 / 6.0 + h2 * (1.0 / 120.0 + h2 * (-1.0 / 5040.0 + h2 * (1.0 / 362880.0)))));
    float c = 1.0 + h2 * (-0.5 + h2 * (1.0 / 24.0 + h2 * (-1.0 / 720.0 + h2 * (1.0 / 40320.0 - h2 * (1.0 / 3628800.0)))));
    return vec2(1.0 - 2.0 * s * s, 2.0 * s * c);
}

// A sine of period 1 in x, from two parabolas: within a thousandth of the
// true one, for motions whose size is a few hundredths of a turn.
float sineTurns(float x) {
    float u = 2.0 * fract(x + 0.5) - 1.0;  // x's phase in [-1, 1), u = 0 at whole turns
    float y = 4.0 * u * (1.0 - abs(u));
    return y * (0.775 + 0.225 * abs(y));
}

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

// The lamp over the scene's 63 s, following the music: theme (0-16 s), a
// lighter answer (16-32), the theme an octave up (32-48), a half-time bridge
// (48-56), the climb to the hour (56-62), a held breath before the cuckoo.
// It drifts round the bench and comes up to full (the window's dusk light
// fades meanwhile: movementScene.frag); under the bridge it sways as if
// nudged.
vec4 lampAt(float t) {
    float sway = 0.35 * sineTurns(t * 0.25) * smoothstep(47.0, 50.0, t) * (1.0 - smoothstep(54.0, 57.0, t));
    float a = -1.1 + 1.4 * smoothstep(0.0, 63.0, t) + sway;
    float on = mix(0.3, 1.0, smoothstep(1.0, 30.0, t)) + 0.6 * smoothstep(54.0, 61.5, t)
               - 0.4 * smoothstep(61.9, 63.0, t);
    return vec4(vec2(0.5, 0.0) + 4.0 * cosSin(a),
                4.8 - 0.6 * smoothstep(20.0, 40.0, t) + 1.2 * smoothstep(50.0, 60.0, t), on * 22.0);
}

// Which metal a point of a part is made of, from the part and its position
// before turning (heights from the movement generator): frosted gilded
// plates with gilt bushes, blued screws and ruby jewels; brass wheels within
// their layer (with the collet and, for the great wheel, the chain drum),
// steel arbors and pinions elsewhere. Decided per vertex (the triangle takes
// its last corner's), with the limits widened a little so that a wall whose
// corners sit exactly on a limit takes the metal of the layer it bounds.
// Straight-line selects, no branches and no loops: the software renderer runs
// every case of every branch for every vertex anyway.
const int PLATE = 1, BRASS = 2, STEEL = 3, BLUED = 4, RUBY = 5, GILT = 6;
const float e = 0.001;
int material(int part, vec3 p, float dPiv) {
    // The going train's layers (parts 5 to 9, and the motion work above).
    vec2 slab = part == 5 ? vec2(-0.845, -0.778)
              : part == 6 ? vec2(-0.225, -0.12)
              : part == 7 ? vec2(0.095, 0.185)
              : part == 8 ? vec2(0.335, 0.425)
              : part == 9 ? vec2(0.545, 0.625)
              : vec2(0.845, 0.905);
    bool inSlab = (p.z > slab.x - e && p.z < slab.y + e) || (part == 5 && p.z > -0.74 - e && p.z < -0.29 + e);  // or the chain drum
    int m = (inSlab && part != 10) || part == 12 ? BRASS : STEEL;
    vec2 toEscape = p.xy - vec2(2.714692, -0.726112);
    m = part == 10 && p.z > 0.535 && p.z < 0.605 && dot(toEscape, toEscape) < 0.635 * 0.635 ? RUBY : m;  // pallets
    m = part == 4 ? (p.z > 0.852 ? BLUED : PLATE) : m;
    m = part == 3 ? (p.z > 0.805 ? BLUED : BRASS) : m;
    // The bridges: a bush round each pivot (its jewel: see main), screw heads
    // away from them.
    int bridge = p.z > 0.8115 && dPiv < 0.1 + e ? GILT : p.z > 0.801 && dPiv > 0.18 ? BLUED : PLATE;
    m = part == 2 ? bridge : m;
    m = part == 1 ? (p.z > -0.899 ? GILT : PLATE) : m;  // bushes stand on the plate
    return m;
}

void main() {
    int id = floatBitsToInt(vObjId);
    // The eye is the point that MVP sends to x = y = w = 0: three planes.
    vec4 r0 = vec4(MVP[0][0], MVP[1][0], MVP[2][0], MVP[3][0]);
    vec4 r1 = vec4(MVP[0][1], MVP[1][1], MVP[2][1], MVP[3][1]);
    vec4 r3 = vec4(MVP[0][3], MVP[1][3], MVP[2][3], MVP[3][3]);
    vec3 c01 = cross(r0.xyz, r1.xyz), c13 = cross(r1.xyz, r3.xyz), c30 = cross(r3.xyz, r0.xyz);
    vec3 eye = -(r0.w * c13 + r1.w * c30 + r3.w * c01) / dot(r0.xyz, c13);
    vec4 lamp = lampAt(iTime);
    eyeL = vec4(eye, lamp.w);
    lampW = vec4(lamp.xyz, mix(1.0, 0.12, smoothstep(3.0, 40.0, iTime)));  // the window's dusk light fades out

    // The metal, by selects rather than branches (see material()).
    vec2 q0 = vPos.xy - vec2(-0.85, -0.55), q1 = vPos.xy - vec2(0.460643, 0.367722),
         q2 = vPos.xy - vec2(1.635218, -0.179991), q3 = vPos.xy - vec2(2.083218, -0.95595),
         q4 = vPos.xy - vec2(-0.197142, 0.607136);
    float dPiv = sqrt(min(min(min(dot(q0, q0), dot(q1, q1)), min(dot(q2, q2), dot(q3, q3))), dot(q4, q4)));
    int m = material(id, vPos, dPiv);
    bool brass = m == BRASS, gilt = m == GILT, plate = m == PLATE, steel = m == STEEL, blued = m == BLUED;
    // Brass, gilt, the frosted darker gilding of the plates (the wheels stand
    // out bright against it; Geneva stripes on the bridges and the cock),
    // steel (0.62, 0.6, 0.56) (0.75 + 0.45 luminance), blued steel
    // (0.08, 0.16, 0.5) (0.8 + 0.5 luminance), and ruby, whose look is the
    // fragment shader's: the anchor's pallets.
    // Steel and blued steel take their reflectance as tint * (luminance + g),
    // g = 5/3 and 1.6. Round a pallet, where the stone's edge is cut per
    // pixel, the metal is a plain dark gloss (reflectance 0.06: g = 1000).
    metal0 = brass ? vec4(1.7, 1.5, 1.1, 1.0) : gilt ? vec4(1.7, 1.55, 1.2, 1.0) : plate ? vec4(0.3, 0.22, 0.15, 0.6)
           : steel ? vec4(0.279, 0.27, 0.252, -1.6666667) : blued ? vec4(0.04, 0.08, 0.25, -1.6) : vec4(vec3(0.00006), -1000.0);
    metal1 = vec4(brass ? vec3(0.12, 0.16, 0.5) : gilt ? vec3(0.0, 0.12, 0.35) : plate ? vec3(0.05, 0.45, 0.62)
                : steel ? vec3(0.0, 0.08, 0.36) : blued ? vec3(0.0, 0.12, 0.3) : vec3(0.0, 0.06, 0.06),
                  plate ? (id == 2 || id == 4 ? -0.45 : 0.45) : 1.0);

    float beat = (kStart + iTime) * 2.0;
    float T = tickedSeconds(beat);
    bool turns = id >= 5 && id <= 12;
    vec3 part = kParts[clamp(id - 5, 0, 7)];
    vec2 axis = turns ? part.xy : vec2(0.0);
    // The anchor swings with the pendulum, once per two ticks: it passes its
    // middle just before each beat, when the wheel is released.
    float angle = id == 10 ? 0.07 * sineTurns(0.5 * beat + 0.04) : turns ? part.z * T : 0.0;
    // The climb before the hour: the motion work (cannon pinion on the
    // centre arbor, minute wheel, hour wheel) is set forward by one hour, as
    // a watchmaker turns the hands; the cannon pinion is friction-fitted on
    // its arbor for exactly this, so the going train keeps its ticking.
    // Ratios from the meshing table of layout.h: 10:30 and 8:32. The arbor
    // inside the pipe stays put (its long faces must not twist).
    float setting = 6.2831853 * smoothstep(56.0, 61.8, iTime);
    vec2 fromAxis = vPos.xy - axis;
    angle += setting * (id == 6 && vPos.z > 0.8 && dot(fromAxis, fromAxis) > 0.0025 ? 1.0
                        : id == 11 ? -1.0 / 3.0 : id == 12 ? 1.0 / 12.0 : 0.0);
    vec2 cs = cosSin(angle);
    mat2 R = mat2(cs.x, cs.y, -cs.y, cs.x);
    vec3 p = vec3(R * fromAxis + axis, vPos.z);
    vec3 nrm = vec3(R * vNor.xy, vNor.z);
    // Tangent frame: the loader leaves it raw, so it is made orthonormal
    // here; the map's +Y is the opposite of the mesh bitangent (t grows
    // downwards in the image).
    vec3 n = normalize(nrm);
    vec3 t = vec3(R * vTan.xy, vTan.z);
    t -= n * dot(n, t);
    float tt = dot(t, t);
    t = tt > 1e-12 ? t * inversesqrt(tt) : normalize(cross(n, vec3(0.3, 0.5, 0.8)));
    // 1 at the middle of a bridge's jewel cap (its top, above 0.83, 0.06
    // wide), falling to 0 at its rim; the jewel itself is the inner 0.032.
    float jewel = id == 2 && vPos.z > 0.83 ? max(1.0 - dPiv * (1.0 / 0.06), 0.0) : 0.0;
    // (The turn about z leaves the frame's handedness as it is: it is read
    // from the mesh's own vectors.)
    tng = vec4(t, 1.0 + (m == RUBY ? 1.0 : jewel)) * (dot(cross(vNor, vTan), vBitan) > 0.0 ? -1.0 : 1.0);
    // Each part reads the maps at its own offset (0.37, 0.11 per id at the
    // maps' half scale of the fragment shader).
    posU = vec4(p, vTex.x + 0.74 * float(id));
    nrmV = vec4(nrm, vTex.y + 0.22 * float(id));
    gl_Position = MVP * vec4(p, 1.0);

    // The backdrop: drum underside (great wheel, z = -0.74, facing down), a
    // fan of 36 thin wedges round its centre. Spread as they are, every 4 x 4
    // block that two wedges share is shaded twice, and near the middle many
    // times; so each corner of its rim goes to the nearest of four directions,
    // far out: the four wedges that span a quarter turn cover a quarter of the
    // screen each, split along the screen's middle lines (block edges), and
    // the others shrink to lines that draw nothing. Mirrored so that the
    // winding is clockwise on screen, at the far depth behind every part.
    if (id == 5 && vNor.z < -0.9 && abs(vPos.z + 0.74) < 0.004) {
        vec2 side = abs(fromAxis.x) > abs(fromAxis.y) ? vec2(-sign(fromAxis.x), 0.0) : vec2(0.0, sign(fromAxis.y));
        vec2 clip = side * 4.0;
        // The pixel's ray is where the planes x_clip = x w_clip and
        // y_clip = y w_clip meet; the product's x y term vanishes, so the
        // direction is exactly linear across the screen. Turned to face where
        // w_clip grows (in front of the eye).
        vec3 d = cross(r0.xyz - clip.x * r3.xyz, r1.xyz - clip.y * r3.xyz);
        posU = vec4(dot(d, r3.xyz) < 0.0 ? -d : d, 0.0);
        nrmV = vec4(0.0, 0.0, 1.0, 0.0);
        metal1.w = 0.0;
        tng = vec4(1.0, 0.0, 0.0, 1.0);
        gl_Position = vec4(clip, 0.99999, 1.0);
    }
}
