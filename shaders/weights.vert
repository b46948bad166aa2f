// Weights: the scene is painted by the fragment shader on the background
// quad, which already lies in clip space. What depends on time alone (where
// the weights hang, the camera, the lamp's swell and the fades) is worked out
// here, once per corner instead of once per pixel, and so is the view ray,
// which is linear across the screen.
#version 330 compatibility

uniform float iTime;

in vec3 vPos;
in vec2 vTex;

out vec2 screen;      // x 0..1.8 left to right, y 0 at the top
out vec3 rayDir;      // unnormalised view direction
out vec3 axisSide;    // per weight: how far the ray passes beside its axis (unscaled)
flat out vec3 eye;
flat out vec3 wx;     // bottom centres of the three weights, by component
flat out vec3 wy;
flat out vec3 wz;
flat out vec3 wturn;  // turn of each weight about its axis (texture only: the shape is round)
flat out float exposure;

const float START = 15.6;   // music time of the scene's first frame
const float DURATION = 10.0;

// How far a weight has sunk: the escapement lets the train go one step per
// tick, so each weight drops a little on every beat, eased, with a small
// spring in the chain afterwards.
float sunk(float beat, float stepSize) {
    float k = floor(beat);
    float f = beat - k;
    float drop = k + smoothstep(0.0, 0.16, f);
    float spring = exp(-f * 10.0) * sin(f * 42.0) * 0.12;
    return (drop + spring) * stepSize;
}

void main() {
    float t = iTime;
    float beat = (START + t) * 2.0 - 31.2;   // beats since the scene's first tick

    // Left: striking train, middle: going train, right: chime. The middle
    // one works hardest and sinks fastest. Heights are given at the scene's
    // first tick, where the picture was framed.
    wx = vec3(-0.78, 0.0, 0.80);
    wy = vec3(-0.08, -0.28, -0.56) - vec3(sunk(beat, 0.012), sunk(beat, 0.020), sunk(beat, 0.016));
    wz = vec3(-0.12, 0.08, -0.05);
    wturn = vec3(0.35, 0.30, 0.40) * sin(vec3(0.23, -0.19, 0.27) * t + vec3(0.0, 1.7, 3.4))
          + 0.03 * vec3(0.23, -0.19, 0.27) * t;

    // The camera drifts sideways and down a little, so the weights move
    // against the board.
    float drift = smoothstep(0.0, DURATION, t);
    eye = vec3(mix(-0.25, 0.22, drift), mix(0.22, 0.14, drift), 3.0);
    vec3 target = vec3(mix(-0.05, 0.05, drift), mix(0.02, -0.06, drift), 0.0);
    vec3 fw = normalize(target - eye);
    vec3 rt = normalize(cross(fw, vec3(0.0, 1.0, 0.0)));
    vec3 up = cross(rt, fw);
    vec2 sp = vec2(vTex.x - 0.9, 0.5 - vTex.y);
    rayDir = sp.x * rt + sp.y * up + 1.35 * fw;
    axisSide = rayDir.x * (wz - eye.z) - rayDir.z * (wx - eye.x);

    // The lamp comes up from the dark of the opening in the first second and
    // sinks a little at the end, where the drawing takes over; it swells a
    // little with each note of the bass line (every four beats from the
    // scene's start).
    float swell = 1.0 + 0.07 * exp(-mod(t + 0.1, 2.0) * 2.5);
    exposure = swell * mix(0.25, 1.0, smoothstep(0.0, 1.2, t)) * (1.0 - 0.35 * smoothstep(DURATION - 1.2, DURATION, t));

    screen = vTex;
    gl_Position = vec4(vPos.xy, 0.0, 1.0);
}
