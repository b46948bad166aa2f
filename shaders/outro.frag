// Closing title: "Orvalith" once more in the lamp light, a brass pendulum
// swinging under it while the last ticks of the music slow down, coming to
// rest, and everything fading to black by the end of the scene.
//
// Painted in 2D on the background quad; the swing comes from outro.vert. The
// title comes from titleTex (letters from R, its blurred B channel as a gold
// halo that brightens on every tick); behind it, the dark striped wallpaper
// of the clock's room with the pendulum's soft shadow. This scene shader
// also finishes the picture (fade in from black, vignette, grain): the post
// pass (intro.post.frag) only copies it.
//
// The software renderer runs every line for every pixel, so the pendulum's
// shading, the title's taps and the tone curve are kept short.
#version 330 compatibility

uniform sampler2D titleTex;
uniform float iTime;

in vec2 uv;
flat in vec4 swing;

out vec4 fragColor;

float seg(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0));
}

void main() {
    float t = iTime;
    // Screen point, y up, 1 = screen height.
    vec2 p = vec2(uv.x, 1.0 - uv.y);
    float aa = fwidth(p.y) * 1.2;

    // Pendulum: hung from a brass pin under the title.
    const vec2 pivot = vec2(0.9, 0.5);
    const float len = 0.29, bobR = 0.055;
    vec2 dir = swing.xy;
    vec2 bob = pivot + dir * len;

    // Lamp light from low on the left, brighter around the title.
    const vec2 lampAt = vec2(0.2, -0.3);
    vec2 pd = (p - vec2(0.75, 0.5)) * vec2(0.7, 1.0);
    float pl = length(pd);
    float pool = 1.0 / (1.0 + pl * (1.5 + pl * (1.125 + pl * 0.5625)));  // exp(-1.5 l)

    // Wallpaper: broad midnight-blue stripes and gold pinstripes, in linear
    // colour (srgb (0.13, 0.135, 0.21), (0.10, 0.11, 0.19); gold (0.36,
    // 0.29, 0.14) / 2).
    float sx = p.x / 0.16;
    float stripe = step(0.5, fract(sx));
    float pin = clamp(0.004 / aa, 0.0, 1.0) * (1.0 - clamp((abs(fract(sx * 2.0 + 0.5) - 0.5) * 0.08 - 0.002) / aa, 0.0, 1.0));
    vec3 wall = mix(mix(vec3(0.0112, 0.0122, 0.0324), vec3(0.0063, 0.0078, 0.0260), stripe), vec3(0.0522, 0.0330, 0.0066), pin * 0.7);
    // The pendulum's shadow falls up and to the right of it on the wall.
    vec2 sp = p - vec2(0.03, 0.02);
    float sdist = min(seg(sp, pivot, bob) - 0.004, length(sp - bob) - bobR);
    float shadow = smoothstep(-0.02, 0.03, sdist);
    const vec3 lampCol = vec3(1.0, 0.58, 0.26);
    vec3 col = wall * (lampCol * (0.06 + 0.9 * pool) * mix(0.35, 1.0, shadow) + vec3(0.01, 0.012, 0.025));

    // Rod: a thin brass wire with a line of light along it, on a pin.
    const vec3 brass = vec3(0.5972, 0.3746, 0.0177);  // srgb(0.79, 0.64, 0.16)
    float rod = min(seg(p, pivot, bob) - 0.004, length(p - pivot) - 0.011);
    float across = dot(p - pivot, vec2(-dir.y, dir.x)) / 0.004 + 0.4;
    vec3 rodCol = brass * (0.25 + 0.9 * pool) * (0.5 + 0.8 / (1.0 + across * across * (4.0 + across * across * 8.0)));
    col = mix(col, rodCol, 1.0 - smoothstep(-aa, aa, rod));

    // Bob: a turned brass disc, domed in the middle with a rim, lit from the
    // lamp; its highlight slides as it swings.
    vec2 q = (p - bob) / bobR;
    float r2 = dot(q, q), r = sqrt(r2);
    bool inner = r < 0.72;
    float dome = inner ? sqrt(max(1.0 - r2 / 0.6, 0.0)) * 0.6 : 0.15;
    float bevel = smoothstep(0.78, 0.95, r);
    vec3 n = normalize(vec3(q * (inner ? 0.9 : 0.4 + 1.6 * bevel), dome + 0.35));
    vec3 l = normalize(vec3(lampAt - bob, 0.9));
    float diff = max(dot(n, l), 0.0);
    // Blinn's highlight, pow(n.h, 60), as a rational lobe.
    float hx = 1.0 + max(1.0 - dot(n, normalize(l + vec3(0.0, 0.0, 1.0))), 0.0) * 7.5;
    hx *= hx;
    hx *= hx;
    float groove = 1.0 - 0.6 * (1.0 - smoothstep(0.0, 0.05, abs(r - 0.75)));
    vec3 bobCol = (brass * (0.05 + 0.5 * diff) * groove + vec3(1.6, 1.28, 0.72) / (hx * hx)) * (0.6 + 0.8 * pool);
    col = mix(col, bobCol, 1.0 - smoothstep(1.0 - aa / bobR, 1.0 + aa / bobR, r));

    // Title above the pendulum: nearest taps of the picture, four spread over
    // the pixel where it is minified (its texels are smaller than a pixel
    // elsewhere and its letters have soft edges), none outside it.
    vec2 tuv = vec2((uv.x - 0.9) / 1.2 + 0.5, (uv.y - 0.36) / 0.3 + 0.5);
    vec2 fuv = fwidth(tuv);
    bool minified = fuv.x * float(textureSize(titleTex, 0).x) > 1.5;
    int taps = all(lessThan(abs(tuv - 0.5), 0.5 - fuv)) ? (minified ? 4 : 1) : 0;
    vec2 d = minified ? fuv * 0.25 : vec2(0.0);
    vec3 tt = vec3(0.0);
    for (int k = 0; k < taps; ++k) tt += texture(titleTex, tuv + vec2((k & 1) == 0 ? d.x : -d.x, k < 2 ? d.y : -d.y)).rgb;
    tt /= float(max(taps, 1));
    vec3 halo = vec3(0.55, 0.3, 0.08) * tt.b * tt.b * (0.45 + 0.5 * swing.w);
    col = mix(col, vec3(1.1, 0.946, 0.682), tt.r) + halo * (1.0 - tt.r);

    // Filmic curve (fitted ACES) and gamma (a polynomial in the square
    // root). Fade in from black over the first two seconds and out to black
    // by the end at 8 s; a vignette like a lamp-lit room; light film grain,
    // strongest in the shadows but none on pure black, which also dithers.
    col *= 1.1;
    col = sqrt(clamp((col * (2.51 * col + 0.03)) / (col * (2.43 * col + 0.59) + 0.14), 0.0, 1.0));
    col *= 1.2555 + col * (-0.4958 + col * 0.2444);
    vec2 vq = (uv - vec2(0.9, 0.5)) * vec2(1.0, 1.0);
    col *= mix(0.35, 1.0, smoothstep(1.25, 0.35, length(vq))) * smoothstep(0.0, 2.0, t) * (1.0 - smoothstep(5.6, 8.0, t));
    float lum = dot(col, vec3(0.333));
    float grain = fract(52.9829 * fract(dot(gl_FragCoord.xy, vec2(0.06711, 0.00584)) + floor(t * 24.0) * 0.1731)) - 0.5;
    col += grain * (0.035 * (0.3 + 0.7 * (1.0 - lum)) * smoothstep(0.0, 0.03, lum) + 1.0 / 255.0);
    fragColor = vec4(max(col, 0.0), 1.0);
}
