// Escapement: the drawing is painted by the fragment shader on the background
// quad, which already lies in clip space. What depends on time alone (the
// wheel's and the anchor's positions, the camera's push in, the brass front)
// is worked out here, once per corner instead of once per pixel, and so are
// the drawing coordinates of the main view and of the detail disc, which are
// linear across the screen.
#version 330 compatibility

uniform float iTime;

in vec3 vPos;
in vec2 vTex;

out vec2 screen;        // x 0..1.8 left to right, y 0 at the top
out vec2 drawing;       // drawing coordinates of the main view
out vec2 magnified;     // drawing coordinates inside the detail disc
flat out vec2 now;      // the wheel's travel in teeth and the anchor's swing (-1..1)
flat out vec3 anchorTurn;   // cos, sin of the anchor's angle; the wheel's angle
flat out vec4 view;     // drawing units per screen height, the wheel centre on screen, the disc's radius
flat out vec2 focusScreen;  // the circle the disc magnifies, on screen
flat out vec3 beatLight;    // the kick on the tock, the brass front's radius, the fade up

const float START = 25.6;   // music time of the scene's first frame
const float DURATION = 12.0;
const float PI = 3.14159265;
const float DEG = PI / 180.0;
const float PITCH = 2.0 * PI / 30.0;
const float SWING = 8.0 * DEG;   // anchor amplitude
const float CLEAR = 2.5 * DEG;   // a pallet blocks once the anchor is past this

// The wheel is locked except in a short window before each beat, in which it
// is released, accelerates and lands a whole tooth further on the beat (the
// tick), bouncing back a little. The anchor swings sinusoidally, crossing
// its centre in the middle of that window, so one pallet lets go at +-CLEAR
// and the other is in place at -+CLEAR exactly when the tooth lands.
// Returns the wheel's travel in teeth and the anchor's swing (-1..1). The
// fragment shader's timing plot draws the same curves.
vec2 motion(float beat) {
    float window = 2.0 * asin(CLEAR / SWING) / PI;   // in beats
    float n = floor(beat + window);                 // the tick being reached
    float x = clamp((beat - (n - window)) / window, 0.0, 1.0);
    float after = max(beat - n, 0.0);
    float rebound = -0.035 * exp(-after * 18.0) * abs(sin(after * 40.0));
    return vec2(n - 1.0 + x * x + rebound, sin(PI * (beat + 0.5 * window)));
}

void main() {
    float t = iTime;
    float beat = (START + t) * 2.0;
    now = motion(beat);
    float anchorAngle = SWING * now.y;
    anchorTurn = vec3(cos(anchorAngle), sin(anchorAngle), -PITCH * now.x);

    // A slow push in towards the pallets.
    float ease = smoothstep(0.0, DURATION, t);
    float scale = mix(2.8, 2.45, ease);   // drawing units per screen height
    vec2 centre = vec2(mix(0.0, -0.05, ease), mix(0.28, 0.45, ease));
    const vec2 ANCHOR_SCREEN = vec2(1.06, 0.5);
    drawing = (vTex - ANCHOR_SCREEN) * vec2(1.0, -1.0) * scale + centre;

    // The magnified detail of the left pallet, a disc on the left.
    const vec2 INSET_C = vec2(0.33, 0.42);
    const vec2 FOCUS = vec2(-0.63, 0.80);
    const float MAG = 4.0;
    magnified = (vTex - INSET_C) * vec2(1.0, -1.0) * scale / MAG + FOCUS;
    focusScreen = (FOCUS - centre) * vec2(1.0, -1.0) / scale + ANCHOR_SCREEN;
    view = vec4(scale, -centre * vec2(1.0, -1.0) / scale + ANCHOR_SCREEN, 0.27 * smoothstep(3.0, 4.2, t));

    // The kick comes on every other beat (the tock); during the closing
    // roll a front spreads from the wheel's centre; the picture fades up
    // from the dark of the weights.
    beatLight = vec3(exp(-mod(beat - 51.0, 2.0) * 3.5) * smoothstep(0.0, 2.0, t),
                     mix(-0.15, 1.75, smoothstep(9.8, 11.8, t)), mix(0.45, 1.0, smoothstep(0.0, 0.5, t)));

    screen = vTex;
    gl_Position = vec4(vPos.xy, 0.0, 1.0);
}
