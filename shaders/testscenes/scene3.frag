// Test scene 3: a crate (cubeTex) with a riveted-panel normal map
// (normalTex), normal-mapped with the mesh tangents, lit by a warm key, a
// cool fill and a rim, on a midnight-blue backdrop with a warm glow behind.
// Backdrop pixels where the pixel's ray meets the cube write nothing
// (alpha 0), so the cube shows whatever the draw order.
#version 330 compatibility

uniform sampler2D cubeTex;
uniform sampler2D normalTex;
uniform float iTime;

in vec2 uv;
in vec3 wPos;
in vec3 nrm;
in vec3 tng;
in vec3 btg;
in vec3 ray;
flat in float backdrop;
flat in vec3 eye;

out vec4 fragColor;

mat3 turn(float t) {
    vec3 k = normalize(vec3(0.35, 1.0, 0.2));
    float a = t * 0.6;
    float c = cos(a), s = sin(a);
    mat3 K = mat3(0.0, k.z, -k.y, -k.z, 0.0, k.x, k.y, -k.x, 0.0);
    return mat3(1.0) + s * K + (1.0 - c) * K * K;
}

// Bilinear filtering by hand, addresses clamped to the image (normalTex is
// the clamped texture; nothing outside 0..1 is ever read).
vec3 bilinear(sampler2D s, vec2 t) {
    ivec2 size = textureSize(s, 0);
    vec2 q = clamp(t, 0.0, 1.0) * vec2(size) - 0.5;
    vec2 i = floor(q), f = q - i;
    ivec2 a = clamp(ivec2(i), ivec2(0), size - 1), b = clamp(ivec2(i) + 1, ivec2(0), size - 1);
    return mix(mix(texelFetch(s, a, 0).rgb, texelFetch(s, ivec2(b.x, a.y), 0).rgb, f.x),
               mix(texelFetch(s, ivec2(a.x, b.y), 0).rgb, texelFetch(s, b, 0).rgb, f.x), f.y);
}

vec3 filmic(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

void main() {
    float dither = (fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453) - 0.5) / 255.0;
    vec3 centre = vec3(0.0, 0.0, -3.2);  // (1, 0, 0) + the offset of the vertex shader
    if (backdrop > 0.5) {
        vec3 ro = eye;
        vec3 rd = normalize(ray);
        // Slab test against the turned cube, a hair smaller than the mesh so
        // that its rasterised edge is never left uncovered.
        mat3 R = turn(iTime);
        vec3 o = (ro - centre) * R, d = rd * R;  // into the cube's frame
        vec3 inv = 1.0 / (d + 1e-7);
        vec3 t0 = (-0.499 - o) * inv, t1 = (0.499 - o) * inv;
        vec3 tn = min(t0, t1), tf = max(t0, t1);
        float tin = max(max(tn.x, tn.y), tn.z), tout = min(min(tf.x, tf.y), tf.z);
        if (tin < tout && tout > 0.0) {
            fragColor = vec4(0.0);
            return;
        }
        // Midnight blue, a warm glow behind the cube, darker to the edges.
        vec3 toC = normalize(centre - ro);
        float g = max(dot(rd, toC), 0.0);
        vec3 c = mix(vec3(0.004, 0.008, 0.024), vec3(0.02, 0.035, 0.09), smoothstep(-0.4, 0.4, rd.y));
        c += vec3(0.5, 0.3, 0.12) * pow(g, 60.0) * 0.6;
        c = pow(filmic(c), vec3(1.0 / 2.2));
        fragColor = vec4(c + dither, 1.0);
        return;
    }

    vec3 n = normalize(nrm);
    vec3 t = normalize(tng - n * dot(n, tng));
    // The map's green points up the image; the mesh bitangent points down it.
    vec3 b = -normalize(btg - n * dot(n, btg) - t * dot(t, btg));
    vec3 tn = bilinear(normalTex, uv) * 2.0 - 1.0;
    n = normalize(t * tn.x + b * tn.y + n * tn.z);

    vec3 albedo = pow(bilinear(cubeTex, uv), vec3(2.2));
    vec3 v = normalize(eye - wPos);
    vec3 key = normalize(vec3(-0.6, 0.8, 0.7)), fill = normalize(vec3(0.8, -0.2, 0.5));
    vec3 c = albedo * 0.05 * vec3(0.4, 0.5, 1.0);
    c += albedo * vec3(1.0, 0.72, 0.45) * 2.2 * max(dot(n, key), 0.0);
    c += albedo * vec3(0.35, 0.5, 1.0) * 0.6 * max(dot(n, fill), 0.0);
    vec3 h = normalize(key + v);
    c += vec3(1.0, 0.8, 0.55) * 0.35 * pow(max(dot(n, h), 0.0), 48.0);
    c += vec3(0.4, 0.55, 1.0) * 0.25 * pow(1.0 - max(dot(n, v), 0.0), 3.0);
    c = pow(filmic(c), vec3(1.0 / 2.2));
    fragColor = vec4(c + dither, 1.0);
}
