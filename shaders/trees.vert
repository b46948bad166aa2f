// Trees: the background quad is already in clip space; pass it through and
// hand the fragment shader its screen coordinate (x 0..1.8 left to right,
// y 0 at the top) and the centred frame it paints in. Everything that
// depends on time only (the light of the evening, the camera drift, the
// moon's path, the colours of sky, fog and wood, the fireflies' blinks) is
// worked out here, once per corner, instead of for every pixel.
#version 330 compatibility

uniform float iTime;

in vec3 vPos;
in vec2 vTex;
out vec2 screen;
out vec2 pos;             // x -0.9..0.9, y 0 bottom..1 top
flat out vec4 evening;    // dusk, stars, lift before the next scene, fireflies
flat out vec4 drift;      // camera drift, side the big trunk is lit from, time, glow on the trunk
flat out vec4 moon;       // moon centre (xy), its light, its halo
flat out vec4 blinks;     // firefly brightness on each beat of the bar
flat out vec3 fogFar;     // fog colour away from the moon
flat out vec3 fogMoon;    // what the moon adds to it right below
flat out vec3 firCol;     // the firs' dark green
flat out vec3 barkLight;  // light on the big trunk

const float DURATION = 31.5; // as in trees.frag
const float START = 149.1;   // music time of the scene's first frame

vec3 lin(vec3 srgb) { return pow(srgb, vec3(2.2)); }

void main() {
    screen = vTex;
    pos = vec2(vTex.x - 0.9, 1.0 - vTex.y);
    gl_Position = vec4(vPos.xy, 0.0, 1.0);

    float t = clamp(iTime, 0.0, DURATION);
    float T = t / DURATION;
    float beat = (START + t) * 2.0;
    // The sunset fades in the first two thirds, the night and its stars
    // grow, the moon climbs all along, and the last four seconds brighten
    // towards the next scene with the riser.
    float dusk = 1.0 - smoothstep(0.0, 0.68, T);
    float moonUp = smoothstep(0.0, 1.0, T);
    float lift = smoothstep(27.0, 31.4, t);
    evening = vec4(dusk, smoothstep(0.2, 0.65, T), lift, smoothstep(7.0, 13.0, t));
    // Camera drift to the right, easing in and out; layers move by their
    // depth. The big trunk's lit side swings from the sunset to the moon.
    // The fireflies light the trunk a little, pulsing with the beat.
    drift = vec4(0.3 * smoothstep(-0.25, 1.1, T), mix(-1.0, 1.0, smoothstep(0.25, 0.55, T)), t,
                 0.12 * evening.w * (0.6 + 0.4 * sin(beat * 3.14159265)));
    // Moon: rises from behind the far ridges into the clearing, drifting
    // left; its halo grows as the night deepens and the riser swells.
    float moonLight = 0.35 + 0.65 * (1.0 - dusk);
    moon = vec4(0.3 - 0.12 * moonUp, 0.26 + 0.46 * moonUp, moonLight, moonLight * (1.0 + 1.5 * lift));
    // Each firefly blinks on its own beat of the bar and fades between.
    vec4 ph = fract((beat + vec4(0.0, 1.0, 2.0, 3.0)) / 4.0);
    blinks = exp(-ph * 4.0) * 0.8 + 0.2;

    // Fog: mauve afterglow at dusk, moonlit blue-grey at night, brighter
    // below the moon (light scattering forward through the mist).
    float bright = 1.0 + 0.6 * lift;
    vec3 fogNight = lin(vec3(0.2, 0.27, 0.42));
    fogFar = mix(fogNight, lin(vec3(0.66, 0.52, 0.64)), dusk) * bright;
    fogMoon = fogNight * (1.4 * moonUp * (1.0 - dusk) * bright);
    firCol = lin(vec3(0.03, 0.06, 0.065)) * (1.0 + 0.8 * dusk);
    barkLight = mix(lin(vec3(0.95, 0.6, 0.45)) * 0.5, lin(vec3(0.6, 0.7, 0.9)) * 0.35 * (1.0 + lift), 1.0 - dusk);
}
