// Post pass of the opening and the closing title: fade in from black, a
// vignette like a lamp-lit room, and light film grain that moves with time.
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

void main() {
    vec3 c = texture(fbo_tex, uv).rgb;
    vec2 q = uv - 0.5;
    q.x *= 1.8;
    float vignette = smoothstep(1.25, 0.35, length(q));
    c *= mix(0.35, 1.0, vignette);
    float fade = smoothstep(0.0, 2.0, iTime);
    c *= fade;
    float grain = hash(vec3(gl_FragCoord.xy, floor(iTime * 24.0))) - 0.5;
    // Strongest in the shadows, but none on pure black, so that the fade
    // in starts from black and a scene that fades out ends on black.
    float lum = dot(c, vec3(0.333));
    c += grain * (0.035 * (0.3 + 0.7 * (1.0 - lum))) * smoothstep(0.0, 0.03, lum);
    fragColor = vec4(max(c, 0.0), 1.0);
}
