// Post pass of the movement: a soft glow around the bright highlights on the
// brass (sized to the picture, so it looks the same at any resolution), a
// vignette, a short fade in from the dark and fine film grain.
#version 130

uniform sampler2D fbo_tex;
uniform float iTime;
uniform int iPass;

in vec2 uv;
out vec4 fragColor;

float hash(vec3 p) {
    p = fract(p * 0.1031);
    p += dot(p, p.zyx + 31.32);
    return fract((p.x + p.y) * p.z);
}

// Only what is already near white spills into its surroundings.
vec3 bright(vec2 p) {
    vec3 c = texture(fbo_tex, p).rgb;
    float l = dot(c, vec3(0.299, 0.587, 0.114));
    return c * smoothstep(0.55, 0.95, l);
}

void main() {
    vec3 c = texture(fbo_tex, uv).rgb;
    // Eight taps on a spiral out to 3.5 % of the picture height (the width is
    // 1.8 heights), turned per pixel: the noise averages out into a smooth
    // halo and costs far fewer taps than rings would.
    vec2 unit = vec2(1.0 / 1.8, 1.0);
    vec3 glow = vec3(0.0);
    float spin = hash(vec3(gl_FragCoord.xy, 7.0)) * 6.2831853;
    vec2 d = vec2(cos(spin), sin(spin));
    const mat2 golden = mat2(-0.7373689, 0.6754903, -0.6754903, -0.7373689);  // turn by the golden angle
    for (int i = 0; i < 8; ++i) {
        float r = 0.008 + 0.027 * (float(i) + 0.5) / 8.0;
        glow += bright(uv + d * unit * r) * (1.2 - r * 20.0);
        d = golden * d;
    }
    c += glow / 8.0 * 0.75;
    vec2 q = uv - 0.5;
    q.x *= 1.8;
    c *= mix(0.5, 1.0, smoothstep(1.25, 0.35, length(q)));
    c *= mix(0.2, 1.0, smoothstep(0.0, 0.6, iTime));  // the bench wakes from the dark, no black frame
    c += (hash(vec3(gl_FragCoord.xy, floor(iTime * 24.0))) - 0.5) * 0.02;
    fragColor = vec4(max(c, 0.0), 1.0);
}
