// Trees: the background quad is already in clip space; pass it through and
// hand its screen coordinate (x 0..1.8 left to right, y 0 at the top) to the
// fragment shader, which paints the forest.
// The fireflies' positions and blinks depend on time only, so they are
// worked out here, four times a frame, instead of for every pixel; the
// fragment shader only measures its distance to each.
#version 130

uniform float iTime;

in vec3 vPos;
in vec2 vTex;
out vec2 screen;
flat out vec3 flies[18]; // x, y in the fragment shader's frame; z = brightness

const float DURATION = 31.5; // as in trees.frag
const float START = 149.1;   // music time of the scene's first frame

float hash1(float n) { return fract(sin(n * 12.9898 + 4.1414) * 43758.5453); }

void main() {
    screen = vTex;
    gl_Position = vec4(vPos.xy, 0.0, 1.0);

    float t = clamp(iTime, 0.0, DURATION);
    float beat = (START + t) * 2.0;
    // The same camera drift and closing lift as the fragment shader.
    float cam = 0.3 * smoothstep(-0.25, 1.1, t / DURATION);
    float lift = smoothstep(27.0, 31.4, t);
    // Counting from a value the compiler cannot know keeps this a loop
    // rather than eighteen unrolled copies (shorter compile and link).
    for (int j = int(min(iTime, 0.0)); j < 18; ++j) {
        float fj = float(j);
        float a = hash1(fj * 7.7), b = hash1(fj * 3.3 + 1.0);
        // Wandering among the near trees, drifting against the camera a
        // little; in the last seconds they rise with the music.
        vec2 fp = vec2(fract(a + 0.05 * sin(t * (0.2 + 0.2 * b) + fj) - cam * 0.4) * 1.9 - 0.95,
                       0.05 + 0.3 * b + 0.04 * sin(t * (0.5 + 0.4 * a) + fj * 2.0));
        fp.y += lift * lift * (0.2 + 0.35 * a);
        // Each blinks on its own beat of the bar and fades between.
        float ph = fract((beat + floor(a * 4.0)) / 4.0);
        flies[j] = vec3(fp, exp(-ph * 4.0) * 0.8 + 0.2);
    }
}
