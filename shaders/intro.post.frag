// Post pass of the opening and the closing title. Both scene shaders finish
// their own picture (fade, vignette, grain), so most of the time this only
// copies it to the screen. It carries the motion of the opening's closing
// swoop onto the clock (scene time 15 s to the cut at 15.6 s): the camera
// path (camera.cpp) rushes the camera forward and stops it dead at 15.45 s,
// a few frames at 30 fps. Here the picture carries the move: a zoom blur
// along the flight as long as the exposure of a film camera, and the flight
// carried on past the stop as a push into the picture that eases out
// instead of stopping (the flash on the drum hit and the sink into the
// weights' darkness are intro.frag's). The closing title is 8 s long and
// never reaches these times.
//
// The pass runs twice per frame at full screen and the software renderer
// runs every line for every pixel, swoop or not: the swoop's curves are
// short polynomials, and the blur's taps come from a loop that turns once
// when nothing moves.
#version 330 compatibility

uniform sampler2D fbo_tex;
uniform float iTime;
uniform int iPass;

in vec2 uv;
out vec4 fragColor;

// The swoop (camera.cpp): from 15 s the view shifts by (0, -5 s, 50 s - 25)
// with s = smoothstep(t - 15), t held at 15.45; the dial centre stands at
// (0, 6.93, -3.6) in the world (intro.vert), so its depth in front of the
// camera is 28.6 - 50 s. The camera heads along (0, 5, -50): everything
// streams out of the screen point straight ahead of it.
const vec2 kAhead = vec2(0.5, 0.63697);  // 0.5 + 0.5 * (5 / 50) / tan(0.35)
const float kExposure = 1.0 / 50.0;      // seconds the shutter stays open
const float kStop = 15.45;
const float kRateAtStop = 10.1;          // 50 * 6 u (1 - u) / depth at u = 0.45, per second
const float kEase = 0.06;                // how quickly the push after the stop slows down (s)
const float kKeep = 0.4;                 // the share of the speed it keeps into the cut

// exp(x) and exp(-x) for 0 <= x <= 3, closely enough.
float expUp(float x) { return 1.0 + x * (1.0 + x * (0.5 + x * 0.16667)); }
float expDown(float x) { return 1.0 / (1.0 + x * (1.0 + x * (0.5 + x * (0.16667 + x * 0.04167)))); }

void main() {
    float t = iTime;
    // How fast the picture grows (relative growth per second) and how much
    // it has been pushed in after the stop.
    float u = clamp(t - 15.0, 0.0, kStop - 15.0);
    float after = max(t - kStop, 0.0);
    float fade = expDown(after / kEase);
    float rate = t < kStop ? 300.0 * u * (1.0 - u) / (28.6 - 50.0 * u * u * (3.0 - 2.0 * u))
                           : kRateAtStop * (kKeep + (1.0 - kKeep) * fade);
    rate = t > 15.6 ? 0.0 : rate;
    float push = expUp(kRateAtStop * (kKeep * after + (1.0 - kKeep) * kEase * (1.0 - fade)));

    // The zoom blur: taps from the pixel outwards, where the points it shows
    // were during the exposure, as many as its streak needs (one, the plain
    // copy, when nothing moves), spread by a per-pixel jitter so that the
    // streak is smooth rather than stepped. The streak's length is counted
    // in texels of the picture (the size the pass draws at), which saves the
    // derivatives; each tap steps on from the last by one share of the
    // streak.
    vec2 out0 = (uv - kAhead) * (1.0 / push);
    float spread = rate * kExposure * (1.0 + 0.5 * rate * kExposure);
    vec2 pixels = out0 * ((spread * 0.2) * vec2(textureSize(fbo_tex, 0)));
    int taps = 1 + int(min(sqrt(dot(pixels, pixels)), 5.0));
    float share = 1.0 / float(taps);
    float jitter = fract(52.9829 * fract(dot(gl_FragCoord.xy, vec2(0.06711, 0.00584))));
    vec2 stride = out0 * (spread * share);
    vec2 at = kAhead + out0 + stride * jitter;
    vec3 sum = vec3(0.0);
    // A do-while: a for loop would cost the software renderer one more,
    // masked turn of its body, a whole tap, on every pixel.
    int i = 0;
    do {
        sum += texture(fbo_tex, at).rgb;
        at += stride;
        ++i;
    } while (i < taps);
    fragColor = vec4(sum * share, 1.0);
}
