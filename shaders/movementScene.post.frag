// Post pass of the movement: a soft glow around the bright highlights on the
// brass, sized to the picture so that it looks the same at any resolution, a
// vignette and a short fade in from the dark. The grain is the scene
// shader's.
//
// This pass runs twice per frame at full screen (once into a framebuffer
// nobody sees, once into the window), so every tap counts double: one glow
// tap per pixel, its direction and distance (out to 3 % of the picture
// height) picked by the pixel's place in its 2 x 2 block, so that each block
// together sees four and the halo comes out smooth. The taps are plain
// texel reads.
#version 330 compatibility

uniform sampler2D fbo_tex;
uniform float iTime;
uniform int iPass;

in vec2 uv;
out vec4 fragColor;

void main() {
    // Read by texel, not filtered: the scene image has the picture's size,
    // so the pixel's own texel is what filtering would give, and the glow,
    // a blur of four taps, needs no smoothing of its own; a filtered read
    // costs the software renderer four.
    ivec2 size = textureSize(fbo_tex, 0);
    vec3 c = texelFetch(fbo_tex, ivec2(uv * vec2(size)), 0).rgb;
    // Offsets of the four taps (x in picture widths: 1.8 heights), at 22.5,
    // 112.5, 202.5 and 292.5 degrees, 1.2 % and 2.8 % of the height.
    // (Pixel centres sit at halves: a quarter is an even column or row,
    // three quarters an odd one.)
    vec2 cell = fract(gl_FragCoord.xy * 0.5);
    vec2 d = cell.y < 0.5 ? (cell.x < 0.5 ? vec2(0.00616, 0.00459) : vec2(-0.00596, 0.02587))
                          : (cell.x < 0.5 ? vec2(-0.01437, -0.01072) : vec2(0.00255, -0.01109));
    // Only what is already near white spills into its surroundings; the
    // nearer taps weigh more (1.2 - 20 r, as a ring of taps would).
    vec3 g = texelFetch(fbo_tex, clamp(ivec2((uv + d) * vec2(size)), ivec2(0), size - 1), 0).rgb;  // edges clamped
    float l = dot(g, vec3(0.299, 0.587, 0.114));
    float b = clamp(l * 2.5 - 1.375, 0.0, 1.0);
    c += g * (b * b * (3.0 - 2.0 * b) * (cell.x == cell.y ? 0.72 : 0.48));
    // Vignette, and the bench waking from the dark (no black frame).
    vec2 q = (uv - 0.5) * vec2(1.8, 1.0);
    c *= mix(0.5, 1.0, smoothstep(1.25, 0.35, length(q))) * mix(0.2, 1.0, smoothstep(0.0, 0.6, iTime));
    fragColor = vec4(c, 1.0);
}
