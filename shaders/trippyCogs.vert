// trippyCogs: the background quad alone, passed straight through (it already
// lies in clip space). Everything here depends on time only, so it is worked
// out once per corner instead of once per pixel: how the music stands (the
// swirl pad's filter, the snare, the riser), how far we have fallen, and for
// each of the three gear lattices in view its kaleidoscope, warp, wheels,
// tick and colours. The fragment shader only draws what these describe.
// Layer 0 is the nearest; deeper layers lag behind it like echoes.
#version 330 compatibility

uniform float iTime;

in vec3 vPos;
in vec2 vTex;
out vec4 screen;          // xy: texture coordinate, zw: kaleidoscope frame
// The layers in the order they are drawn, nearest first.
flat out vec4 frame;      // background tint (rgb), layers to draw
flat out vec4 fold[3];    // wedge rotation, wedge angle and its inverse, cells per unit
flat out vec4 shift[3];   // warp phase (xy), lattice offset (zw)
flat out vec4 wheel[3];   // 1/teeth, teeth and spokes per turn, tick angle
flat out vec4 tintA[3];   // face colour (rgb, fog and pulse folded in), fade
flat out vec4 tintB[3];   // second light's colour (likewise), fog amount
flat out vec4 light1[3];  // key light (xyz), seed of the empty places
flat out vec4 light2[3];  // second light (xyz), spoke angle
flat out vec4 glowC[3];   // outline glow colour (rgb), warp

const float PI = 3.14159265;
const float TAU = 6.28318531;
const float START = 60.1;     // music time at which this scene starts
const float SECTION = 120.0;  // beat of the music at which its section starts

float hash12(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

// ---- the music, in beats of this section ---------------------------------

// How far the swirl pad's filter is open, 0..1 (its ramp in the score, on a
// log scale of the cut-off).
float swirlOpen(float b) {
    float c;
    if (b < 12.0) c = mix(300.0, 2600.0, b / 12.0);
    else if (b < 20.0) c = mix(2600.0, 500.0, (b - 12.0) / 8.0);
    else if (b < 32.0) c = mix(500.0, 3400.0, (b - 20.0) / 12.0);
    else c = mix(3400.0, 900.0, clamp((b - 32.0) / 8.0, 0.0, 1.0));
    return log2(c / 300.0) / log2(3400.0 / 300.0);
}

// The half-time snare: beat 2 of every bar from beat 10 to beat 34.
float snarePulse(float b) {
    if (b < 10.0 || b >= 36.0) return 0.0;
    return exp(-mod(b - 10.0, 4.0) * 2.5);
}

// Distance fallen, in layers: a steady drift, a surge on every snare and a
// rush with the riser. Continuous and never backwards.
float fallen(float t, float b) {
    float k = clamp(b - 10.0, 0.0, 28.0);
    float done = floor(k / 4.0);
    float surge = done + (b < 38.0 ? smoothstep(0.0, 0.8, k - done * 4.0) : 0.0);
    float rush = smoothstep(32.0, 40.5, b);
    return 0.30 * t + 0.35 * surge + 2.2 * rush * rush;
}

// The dream's hues, cycling: amber, magenta, violet, teal (linear colour).
vec3 palette(float x) {
    const vec3 AMBER = vec3(1.00, 0.42, 0.05), MAGENTA = vec3(0.85, 0.06, 0.45);
    const vec3 VIOLET = vec3(0.35, 0.10, 1.00), TEAL = vec3(0.05, 0.60, 0.75);
    float k = fract(x) * 4.0;
    float i = floor(k);
    vec3 c0 = i < 1.0 ? AMBER : (i < 2.0 ? MAGENTA : (i < 3.0 ? VIOLET : TEAL));
    vec3 c1 = i < 1.0 ? MAGENTA : (i < 2.0 ? VIOLET : (i < 3.0 ? TEAL : AMBER));
    return mix(c0, c1, smoothstep(0.0, 1.0, k - i));
}

// sin(x) from a corrected parabola per half period (error about 0.001):
// short code, which is what counts here, where it is compiled at the cut.
float fastSin(float x) {
    float f = fract(x * (0.5 / PI) + 0.5) * 2.0 - 1.0;
    float y = 4.0 * f * (1.0 - abs(f));
    return 0.225 * (y * abs(y) - y) + y;
}

void main() {
    gl_Position = vec4(vPos.xy, 0.0, 1.0);
    float t = iTime;
    float b = (START + t) * 2.0 - SECTION;   // beats into the section
    float open = swirlOpen(b);
    float snare = snarePulse(b);
    float roll = b >= 36.0 ? exp(-fract(b * 4.0) * 3.0) * smoothstep(36.0, 40.0, b) : 0.0;
    float boom = exp(-t * 2.5);               // the hit that the scene starts on
    float fall = fallen(t, b);
    // Chords change every eight beats; the palette turns with them.
    float chord = b / 8.0;
    float hueBase = 0.19 * (floor(chord) + smoothstep(0.0, 0.15, fract(chord))) + 0.02 * t;
    float brass = 1.0 - smoothstep(0.3, 4.5, t);          // brass at first, as the train was
    brass = max(brass, 0.6 * smoothstep(17.0, 20.0, t));  // and gold again at the end

    // The kaleidoscope's centre wanders a little; the whole view breathes.
    vec2 sp = vec2(vTex.x - 0.9, 0.5 - vTex.y) - 0.05 * vec2(fastSin(t * 0.31), fastSin(t * 0.23 + 0.5 * PI));
    screen = vec4(vTex, sp);
    float layerFrac = fract(fall);
    // The nearest layer has passed the camera once it is within 0.2 of it.
    float first = layerFrac >= 0.8 ? 1.0 : 0.0;
    frame = vec4(palette(hueBase + 0.5) * 0.05 * open, 3.0 - first);

    float warp = 0.006 + 0.02 * open + 0.012 * snare;   // heat haze, opening with the filter
    float boost = 1.0 + 0.8 * snare + 0.5 * boom;
    float flare = 0.05 + 0.35 * open + 0.9 * snare + 0.7 * roll + 0.4 * boom;
    // Three slots, unrolled by the compiler: a loop would have to carry
    // every slot's results from turn to turn, which compiles far longer.
    for (int slot = 0; slot < 3; slot++) {
        float fl = first + float(slot);
        float z = fl + 1.0 - layerFrac;           // 0 here .. 3 far away
        float seed = floor(fall) + fl;            // stays with the layer as it comes closer
        float fade = smoothstep(0.2, 0.75, z) * (1.0 - smoothstep(2.15, 3.0, z));
        float hs = hash12(vec2(seed, 7.31));
        float kfold = 5.0 + floor(hs * 4.0);      // 5 to 8 mirrored wedges
        float n = 12.0 + 4.0 * floor(fract(hs * 13.7) * 3.0);   // 12, 16 or 20 teeth
        float spokes = 4.0 + floor(fract(hs * 29.3) * 3.0);
        float dir = mod(seed, 2.0) < 0.5 ? 1.0 : -1.0;
        float cells = 1.4 * (1.0 + z);            // perspective: far layers look smaller
        fold[slot] = vec4(seed * 1.3 + dir * t * 0.1, TAU / kfold, kfold / TAU, cells);
        shift[slot] = vec4(t * 1.3 + seed, t * 0.9 + seed, hs * 7.0, fract(hs * 5.3) * 7.0);
        // Deeper layers tick later, like echoes: 0.75 s (1.5 beats) per layer.
        float lb = (START + t) * 2.0 - 1.5 * fl;
        float tickb = floor(lb) + smoothstep(0.0, 0.45, fract(lb));
        wheel[slot] = vec4(1.0 / n, n / TAU, spokes / TAU, dir * tickb * TAU / n);

        float hue = hueBase + seed * 0.137;
        float fogk = smoothstep(0.3, 2.7, z) * 0.85;
        float keep = boost * (1.0 - fogk);
        vec3 opposite = palette(hue + 0.5);
        tintA[slot] = vec4(mix(palette(hue), vec3(1.0, 0.72, 0.30), brass) * keep, fade);
        tintB[slot] = vec4(mix(opposite, vec3(0.4, 0.5, 0.7), brass) * (0.9 * keep), fogk);
        // Two lights circle the plane: one in the layer's hue, one in its
        // complement (unit vectors: the sine and cosine make |xy| = 1).
        float la = t * 0.6 + seed;
        light1[slot] = vec4(vec3(fastSin(la + 0.5 * PI), fastSin(la), 0.8) * 0.780869, seed * 17.13);
        light2[slot] = vec4(vec3(-fastSin(la * 0.7), fastSin(la * 0.7 + 0.5 * PI), 0.5) * 0.894427, TAU / spokes);
        glowC[slot] = vec4(opposite * (fade * (1.0 - fogk) * flare * (1.0 - brass * 0.7) * 0.2), warp);
    }
}
