// Closing title: "Orvalith" once more in the lamp light, a brass pendulum
// swinging under it while the last ticks of the music slow down, coming to
// rest, and everything fading to black by the end of the scene.
//
// Painted in 2D on the background quad. The pendulum's swing goes from one
// end to the other between the ticks of the score, so it reaches an end of
// its swing exactly when each slowing tick or tock sounds, each swing a
// little shorter, then settles at the centre. The title comes from titleTex
// (letters from R, its blurred B channel as a gold halo that brightens on
// every tick); behind it, the dark striped wallpaper of the clock's room
// with the pendulum's soft shadow.
#version 130

uniform sampler2D titleTex;
uniform float iTime;

in vec2 uv;
out vec4 fragColor;

const float PI = 3.14159265;

float hash13(vec3 p) {
    p = fract(p * 0.1031);
    p += dot(p, p.zyx + 31.32);
    return fract((p.x + p.y) * p.z);
}

// ---- title texture, filtered by hand (the texture is nearest-sampled) -----
// n at run time (the scene time is never negative); the compiler cannot
// know that, so it keeps a loop with this bound rolled up, which keeps the
// shader's compile time short.
int runtime(int n) { return n + min(0, int(iTime)); }

// Title picture, filtered by hand (it is nearest-sampled): bilinear taps
// spread over the pixel's footprint. R is the letters, B their glow.
vec3 titleSample(vec2 uv) {
    ivec2 size = textureSize(titleTex, 0);
    vec2 d = fwidth(uv) * 0.25;
    vec3 sum = vec3(0.0);
    for (int k = 0; k < runtime(4); ++k) {
        vec2 q = (uv + vec2((k & 1) == 0 ? d.x : -d.x, k < 2 ? d.y : -d.y)) * vec2(size) - 0.5;
        ivec2 i = ivec2(floor(q));
        vec2 f = q - floor(q);
        ivec2 hi = size - 1;
        vec3 a = texelFetch(titleTex, clamp(i, ivec2(0), hi), 0).rgb;
        vec3 b = texelFetch(titleTex, clamp(i + ivec2(1, 0), ivec2(0), hi), 0).rgb;
        vec3 c = texelFetch(titleTex, clamp(i + ivec2(0, 1), ivec2(0), hi), 0).rgb;
        vec3 e = texelFetch(titleTex, clamp(i + ivec2(1, 1), ivec2(0), hi), 0).rgb;
        sum += mix(mix(a, b, f.x), mix(c, e, f.x), f.y);
    }
    return sum * 0.25;
}

// ---- the slowing swing ---------------------------------------------------------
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
// Angle of the pendulum and time since the last tick.
vec2 swing(float t) {
    for (int i = 0; i < runtime(8); ++i) {
        float t0 = tickTime(i), t1 = tickTime(i + 1);
        if (t < t1) {
            float f = clamp((t - t0) / (t1 - t0), 0.0, 1.0);
            return vec2(mix(tickEnd(i), tickEnd(i + 1), 0.5 - 0.5 * cos(PI * f)), t - t0);
        }
    }
    // After the last tock it sinks back to the centre and stays.
    float f = clamp((t - tickTime(8)) / 1.4, 0.0, 1.0);
    return vec2(tickEnd(8) * (0.5 + 0.5 * cos(PI * f)), t - tickTime(8));
}

float seg(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0));
}

vec3 srgb(vec3 c) { return pow(c, vec3(2.2)); }

vec3 filmic(vec3 x) { return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0); }

void main() {
    float t = iTime;
    vec2 sw = swing(t);
    float a = sw.x;
    // Screen point, y up, 1 = screen height.
    vec2 p = vec2(uv.x, 1.0 - uv.y);
    float aa = fwidth(p.y) * 1.2;

    // Pendulum: hung from a brass pin under the title.
    vec2 pivot = vec2(0.9, 0.5);
    const float len = 0.29, bobR = 0.055;
    vec2 dir = vec2(sin(a), -cos(a));
    vec2 bob = pivot + dir * len;

    // Lamp light from low on the left, brighter around the title.
    vec2 lampAt = vec2(0.2, -0.3);
    float pool = exp(-1.5 * length((p - vec2(0.75, 0.5)) * vec2(0.7, 1.0)));

    // Wallpaper: broad midnight-blue stripes and gold pinstripes.
    float sx = p.x / 0.16;
    float stripe = step(0.5, fract(sx));
    float pin = clamp(0.004 / aa, 0.0, 1.0) * (1.0 - smoothstep(0.0, 1.0, max(abs(fract(sx * 2.0 + 0.5) - 0.5) * 0.08 - 0.002, 0.0) / aa));
    vec3 paper = srgb(mix(vec3(0.13, 0.135, 0.21), vec3(0.10, 0.11, 0.19), stripe));
    vec3 wallAlbedo = mix(paper, srgb(vec3(0.36, 0.29, 0.14)) * 0.5, pin * 0.7);
    // The pendulum's shadow falls up and to the right of it on the wall.
    vec2 sp = p - vec2(0.03, 0.02);
    float sdist = min(seg(sp, pivot, bob) - 0.004, length(sp - bob) - bobR);
    float shadow = smoothstep(-0.02, 0.03, sdist);
    vec3 lampCol = vec3(1.0, 0.58, 0.26);
    vec3 col = wallAlbedo * (lampCol * (0.06 + 0.9 * pool) * mix(0.35, 1.0, shadow) + vec3(0.01, 0.012, 0.025));

    // Rod: a thin brass wire with a line of light along it, on a pin.
    float rod = min(seg(p, pivot, bob) - 0.004, length(p - pivot) - 0.011);
    float across = dot(p - pivot, vec2(-dir.y, dir.x)) / 0.004;
    vec3 brass = srgb(vec3(0.79, 0.64, 0.16));
    vec3 rodCol = brass * (0.25 + 0.9 * pool) * (0.5 + 0.8 * exp(-4.0 * (across + 0.4) * (across + 0.4)));
    col = mix(col, rodCol, 1.0 - smoothstep(-aa, aa, rod));

    // Bob: a turned brass disc, domed in the middle with a rim, lit from the
    // lamp; its highlight slides as it swings.
    vec2 q = (p - bob) / bobR;
    float r = length(q);
    if (r < 1.2) {
        float dome = r < 0.72 ? sqrt(max(1.0 - r * r / 0.6, 0.0)) * 0.6 : 0.15;
        float rimBevel = smoothstep(0.78, 0.95, r);
        vec3 n = normalize(vec3(q * (r < 0.72 ? 0.9 : 0.4 + 1.6 * rimBevel), dome + 0.35));
        vec3 l = normalize(vec3(lampAt - bob, 0.9));
        vec3 v = vec3(0.0, 0.0, 1.0);
        float diff = max(dot(n, l), 0.0);
        float specular = pow(max(dot(n, normalize(l + v)), 0.0), 60.0);
        float groove = 1.0 - 0.6 * (1.0 - smoothstep(0.0, 0.05, abs(r - 0.75)));
        vec3 bobCol = brass * (0.05 + 0.5 * diff) * groove + vec3(1.0, 0.8, 0.45) * specular * 1.6;
        bobCol *= 0.6 + 0.8 * pool;
        col = mix(col, bobCol, 1.0 - smoothstep(1.0 - aa / bobR, 1.0 + aa / bobR, r));
    }

    // Title above the pendulum.
    vec2 tuv = vec2((uv.x - 0.9) / 1.2 + 0.5, (uv.y - 0.36) / 0.3 + 0.5);
    if (all(greaterThan(tuv, vec2(0.0))) && all(lessThan(tuv, vec2(1.0)))) {
        vec3 tt = titleSample(tuv);
        // Each tick lights the halo; the later, quieter ticks less so.
        float pulse = exp(-sw.y * 4.0) * (t < 7.0 ? 1.0 : 0.0) * (1.0 - t / 9.0);
        vec3 letters = vec3(1.0, 0.86, 0.62) * 1.1;
        vec3 halo = vec3(0.55, 0.3, 0.08) * tt.b * tt.b * (0.45 + 0.5 * pulse);
        col = mix(col, letters, tt.r) + halo * (1.0 - tt.r);
    }

    // Fade to black: fully dark when the scene ends at 8 s.
    float fade = 1.0 - smoothstep(5.6, 8.0, t);
    col = pow(filmic(col * 1.1), vec3(1.0 / 2.2));
    col += (hash13(vec3(gl_FragCoord.xy, fract(t) * 100.0)) - 0.5) / 255.0;
    fragColor = vec4(max(col, 0.0) * fade, 1.0);
}
