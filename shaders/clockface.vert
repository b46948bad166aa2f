// The clock seen whole: the pendulum swings on the tick and the hands step
// round the dial, hours passing in seconds, until they meet at twelve on
// the last chord.
//
// Objects: 1 clock, 2 pendulum, 3 hour hand, 4 minute hand, all in the clock
// frame (dial centre at the origin, +y up, +z out of the dial), placed in
// front of the scene's camera shots.
//
// Owns the drawing order. The meshes are drawn as appended, the clock back
// to front, and the depth test only saves work where near surfaces come
// first. The clock's first 29 faces (the back of the roof, z -1.35..-1.33,
// facing the wall and never seen from these cameras) are taken over, in
// this order: 24 for the dial's disc, a hair in front of the dial, one pair
// of triangles per numeral so that each carries its numeral's layout; 3 for
// the front board; 2 for the wall the clock hangs on (there is no background
// quad), laid on the wall's plane under the screen's corners. Everything
// behind the dial and the board, and the wall behind the case, then fails
// the depth test before it is shaded. The real board faces that come later
// are hidden by their stand-in; the real dial's are dropped (the disc
// reaches under the bezel's lip at radius 0.975).
#version 330 compatibility

in vec3 vPos;
in vec2 vTex;
in vec3 vNor;
in float vObjId;

uniform mat4 MVP;
uniform float iTime;

// Every input costs the rasteriser time on every pixel, so what a band
// does not need carries something else.
out vec3 mPos;  // animated position in the clock frame
// Normal in the clock frame; on the wall (whose normal is +z) the point
// where its ray to the lamp meets the pendulum's plane, in the pendulum's
// frame (pivot at the origin, rod down -y).
out vec3 mNor;
// Meshes: the position before any motion, for painted detail. Dial: where
// its point's shadow ray meets the hour hand's and the minute hand's
// planes, in each hand's own frame. Wall: where its ray to the lamp meets
// the planes of the case front and of the weights.
out vec4 aux;
flat out int band;      // material: the mesh's band, 7 for the wall
flat out vec3 numRot;   // the numeral's turn to upright (cos, sin), half width of its serif bars
flat out vec4 numX;     // its letters (up to four): centre in letter heights + 10 * kind (1 I, 2 V, 3 X)
flat out vec3 eye;      // camera position in the clock frame
flat out vec2 lamp;     // the lamp's strength, flickering; overall gain

// Values from tools/meshgen/layout.h.
const vec3 kPivot = vec3(0.0, -1.4, -0.5);  // kPendulumPivot
const float kSwing = 0.12;                  // kPendulumSwing, radians
const float kStart = 180.6;                 // music time of the scene's start
const float kSection = 361.0;               // the beat on which this part of the music begins
const float PI = 3.14159265;
// The projection: vertical field of view 0.7 rad, aspect 1.8.
const float kTanY = 0.36502849;  // tan(0.35)
const float kTanX = 0.65705128;  // 1.8 * tan(0.35)
const vec3 kLampPos = vec3(-2.4, -2.9, 2.6);  // as in clockface.frag
const float kWallZ = -1.36;  // just behind the case (kClockBoundsMin z = -1.35)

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

// (cos a, sin a) to within a thousandth, from a parabola: much cheaper
// than cos() and sin(), and this runs for every vertex.
vec2 cosSin(float a) {
    vec2 u = a * 0.15915494 + vec2(0.25, 0.0);
    u -= floor(u + 0.5);
    vec2 y = u * (8.0 - 16.0 * abs(u));
    return y * (0.775 + 0.225 * abs(y));
}
// Turns by the angle whose cosine and sine are cs.
mat2 rotation(vec2 cs) { return mat2(cs.x, cs.y, -cs.y, cs.x); }

// The numerals from XII round to XI (four is IIII, as on clocks), each up
// to four letters, their kinds (1 I, 2 V, 3 X, 0 none) packed two bits per
// numeral, one word per letter place: shifts and masks instead of a table,
// which costs every vertex a lookup per lane.
const ivec4 kNumeralKinds = ivec4(0xf6a957, 0x4d5151, 0x14141, 0x10100);

void main() {
    int id = floatBitsToInt(vObjId);
    // MVP is the fixed projection times a rigid view, so the view's rows
    // come straight out of MVP's rows; the eye and the view rays follow.
    vec4 r0 = vec4(MVP[0][0], MVP[1][0], MVP[2][0], MVP[3][0]) * kTanX;
    vec4 r1 = vec4(MVP[0][1], MVP[1][1], MVP[2][1], MVP[3][1]) * kTanY;
    vec4 r2 = -vec4(MVP[0][3], MVP[1][3], MVP[2][3], MVP[3][3]);
    eye = -(r0.w * r0.xyz + r1.w * r1.xyz + r2.w * r2.xyz) - kPlace;

    float t = iTime;
    float beat = (kStart + t) * 2.0;
    // The lamp brightens on the opening beat and dims over the last two
    // seconds, towards the dark in which the closing title appears; its
    // flame flickers a little.
    float gain = 1.4 * (1.0 + 0.3 * smoothstep(0.0, 0.4, t) * exp(-t * 0.8)) * (1.0 - 0.85 * smoothstep(44.8, 47.0, t));
    float flicker = 1.0 + 0.05 * cosSin(t * 11.0).y * cosSin(t * 4.3 + 1.0).y;
    lamp = vec2(9.0 * gain * flicker, gain);

    vec3 p = vPos;
    vec3 n = vNor;
    band = int(floor(vTex.x));
    // One swing per beat, at an end of its swing on every tick: left on the
    // tick (even beats), right on the tock, as the sounds are panned.
    float swing = -kSwing * cosSin(PI * beat).x;
    // A hand showing angle a (clockwise from twelve) is the mesh turned by
    // -a about the dial centre (layout.h).
    float hours = hoursShown(beat - kSection);
    float hourA = hours / 12.0 * 2.0 * PI, minuteA = fract(hours) * 2.0 * PI;
    // The swing is a small angle: short series for its cosine and sine.
    vec2 swingCs = vec2(1.0 - 0.5 * swing * swing, swing - swing * swing * swing * (1.0 / 6.0));
    vec2 hourCs = cosSin(hourA), minuteCs = cosSin(minuteA);
    mat2 turn = rotation(id == 2 ? swingCs : id == 3 ? hourCs * vec2(1.0, -1.0) : minuteCs * vec2(1.0, -1.0));
    vec2 centre = id == 2 ? kPivot.xy : vec2(0.0);
    if (id >= 2) {
        p.xy = centre + turn * (p.xy - centre);
        n.xy = turn * n.xy;
    }

    // Stand-ins for the first faces of the clock (see the header).
    int k = gl_VertexID;
    int face = k / 3, corner = k - 3 * face;
    bool takeOver = id == 1 && face < 29;
    int sector = min(face / 2, 11);
    // The sector's turn from twelve, (cos, sin) of sector * 30 degrees.
    vec2 sectorCs = cosSin(float(sector) * (PI / 6.0));
    // Disc: numeral sector s spans 15 degrees either side of s * 30 degrees
    // clockwise from twelve; each half is a triangle from the centre,
    // clockwise as the culling wants. Its outer corners lie 15 degrees
    // before the sector's middle, on it, or 15 degrees after: the sector's
    // turn turned on by that much.
    int side = face - 2 * sector;
    float step15 = float((corner == 2 ? 1 : 0) + side - 1);  // -1, 0 or 1
    vec2 cs15 = vec2(step15 == 0.0 ? 1.0 : 0.96592583, 0.25881905 * step15);
    vec3 disc = corner == 0 ? vec3(0.0, 0.0, 0.002)
              : vec3(sectorCs.y * cs15.x + sectorCs.x * cs15.y, sectorCs.x * cs15.x - sectorCs.y * cs15.y, 0.002);
    // Front board (layout.h: walls at x = +-1.25 from y = -1.55 to the eaves
    // at 1.25, the gable to 2.22), the same triangles as the mesh's.
    int b = (face - 24) * 3 + corner;
    vec2 board = b == 0 || b == 3 || b == 7 ? vec2(-1.25, 1.25) : b == 1 || b == 5 ? vec2(1.25, -1.55) : b == 2 ? vec2(-1.25, -1.55)
               : b == 4 || b == 6 ? vec2(1.25, 1.25) : vec2(0.0, 2.22);
    // Wall: the point of the wall seen under each corner of the screen.
    int w = (face - 27) * 3 + corner;
    vec2 c = w == 0 || w == 5 ? vec2(-1.0, -1.0) : w == 1 ? vec2(-1.0, 1.0) : w == 4 ? vec2(1.0, -1.0) : vec2(1.0, 1.0);
    vec3 dir = c.x * r0.xyz + c.y * r1.xyz - r2.xyz;
    vec3 wall = eye + dir * ((kWallZ - eye.z) / min(dir.z, -1e-4));
    if (takeOver) {
        p = face < 24 ? disc : face < 27 ? vec3(board, -0.0595) : wall;
        n = vec3(0.0, 0.0, 1.0);
        band = face < 24 ? 0 : face < 27 ? 2 : 7;
    }
    mPos = p;
    mNor = n;
    gl_Position = MVP * vec4(p + kPlace, 1.0);
    // The real dial lies under its stand-in: left out (beyond the far plane).
    if (band == 0 && !takeOver) gl_Position = vec4(0.0, 0.0, 2.0, 1.0);

    // The numeral of this sector, and its turn to upright. Its letters are
    // laid out centred, I 0.26 letter heights wide, V and X 0.62, 0.1
    // between letters; each is handed on as its centre plus 10 times its
    // kind, a missing one out of reach at 4.9. The serif bars reach 0.08
    // past the ends of the numeral.
    vec4 kinds = vec4((kNumeralKinds >> (2 * sector)) & 3);
    vec4 there = min(kinds, 1.0);
    vec4 width = 0.26 * there + 0.36 * clamp(kinds - 1.0, 0.0, 1.0);
    vec4 advance = width + 0.1 * there;
    float halfW = 0.5 * (advance.x + advance.y + advance.z + advance.w - 0.1);
    vec4 before = vec4(0.0, advance.x, advance.x + advance.y, advance.x + advance.y + advance.z);
    numX = mix(vec4(4.9), 10.0 * kinds + before + 0.5 * width - halfW, there);
    numRot = vec3(sectorCs, halfW + 0.08);
    if (!(band == 0 && takeOver)) {
        numX = vec4(4.9);
        numRot = vec3(1.0, 0.0, -1e3);
    }

    aux = vec4(vPos, 0.0);
    if (band == 0) {
        // The hands' shadows on the dial: the dial point carried along the
        // ray to the lamp up to each hand's plane (layout.h: hour hand z
        // 0.025..0.037, minute hand 0.045..0.057), in the hand's frame.
        vec2 sh = p.xy + (kLampPos.xy - p.xy) * (0.031 / kLampPos.z);
        vec2 sm = p.xy + (kLampPos.xy - p.xy) * (0.051 / kLampPos.z);
        aux = vec4(rotation(hourCs) * sh, rotation(minuteCs) * sm);
    }
    if (band == 7) {
        // The wall point's ray to the lamp meets the case front at z -0.06,
        // the weights at -0.25 and the pendulum at -0.5 (layout.h).
        vec2 toLamp = kLampPos.xy - p.xy;
        aux = vec4(p.xy + toLamp * ((-0.06 - kWallZ) / (kLampPos.z - kWallZ)),
                   p.xy + toLamp * ((-0.25 - kWallZ) / (kLampPos.z - kWallZ)));
        mNor = vec3(rotation(swingCs * vec2(1.0, -1.0)) * (p.xy + toLamp * ((-0.5 - kWallZ) / (kLampPos.z - kWallZ)) - kPivot.xy), 0.0);
    }
}
