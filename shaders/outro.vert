// Closing title: the background quad alone, already in clip space; the
// fragment shader paints everything from the quad's texture coordinate
// (x 0..1.8 left to right, y 0 at the top).
//
// The slowing swing of the pendulum is the same for every pixel, so it is
// worked out here, once per corner: the score's last ticks and tocks fall
// ever further apart; between two of them the bob travels from one end of
// its swing to the other, each swing a little shorter, so that it reaches an
// end exactly when a tick or tock sounds; after the last one it sinks back
// to the middle and stays.
#version 330 compatibility

in vec3 vPos;
in vec2 vTex;

uniform float iTime;

out vec2 uv;
// The swing: the rod's direction (sin, -cos of its angle), the time since
// the last tick and how much light that tick still gives the title's halo.
flat out vec4 swing;

const float PI = 3.14159265;

// Scene times of the last ticks and tocks: the score places them at beats
// 0, 1.05, 2.2, 3.45, 4.85, 6.45, 8.3, 10.5 and 13.2 of its closing section,
// which starts 0.1 s before this scene: t = beat * 0.5 - 0.1.
float tickTime(int i) {
    const float beats[9] = float[9](0.0, 1.05, 2.2, 3.45, 4.85, 6.45, 8.3, 10.5, 13.2);
    return beats[i] * 0.5 - 0.1;
}
// Signed end of swing at tick i: the first is a tock, to the right.
float tickEnd(int i) {
    float side = (i % 2 == 0) ? 1.0 : -1.0;
    return side * 0.3 * (1.0 - 0.075 * float(i));
}

void main() {
    uv = vTex;
    gl_Position = vec4(vPos.xy, 0.0, 1.0);
    float t = iTime;
    // After the last tock it sinks back to the centre and stays.
    float f = clamp((t - tickTime(8)) / 1.4, 0.0, 1.0);
    float a = tickEnd(8) * (0.5 + 0.5 * cos(PI * f));
    float since = t - tickTime(8);
    for (int i = 7; i >= 0; --i) {
        float t0 = tickTime(i), t1 = tickTime(i + 1);
        if (t < t1) {
            float g = clamp((t - t0) / (t1 - t0), 0.0, 1.0);
            a = mix(tickEnd(i), tickEnd(i + 1), 0.5 - 0.5 * cos(PI * g));
            since = t - t0;
        }
    }
    // Each tick lights the halo; the later, quieter ticks less so.
    float pulse = exp(-since * 4.0) * (t < 7.0 ? 1.0 : 0.0) * (1.0 - t / 9.0);
    swing = vec4(sin(a), -cos(a), since, pulse);
}
