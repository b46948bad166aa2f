// Test scene 3: the crate cube, turning in front of the camera. The mesh is
// a unit cube about its origin and every vertex carries the world position
// (1, 0, 0); the scene's camera starts as the identity (looking down -z), so
// the cube is set 3.2 units ahead of it. Faces that turn away from the eye
// would be culled; instead each of them is spread over the whole screen
// (through its own 0..1 texture square, which keeps the clockwise winding)
// at the far depth, and paints the backdrop: there is no background quad.
#version 330 compatibility

in vec3 vPos;
in vec2 vTex;
in vec3 vWorldPos;
in vec3 vNor;
in vec3 vTan;
in vec3 vBitan;

uniform mat4 MVP;
uniform float iTime;

out vec2 uv;
out vec3 wPos;
out vec3 nrm;
out vec3 tng;
out vec3 btg;
out vec3 ray;       // backdrop: the pixel's view direction, linear across the screen
flat out float backdrop;
flat out vec3 eye;

// The cube's turn: the same in the fragment shader's box test.
mat3 turn(float t) {
    vec3 k = normalize(vec3(0.35, 1.0, 0.2));
    float a = t * 0.6;
    float c = cos(a), s = sin(a);
    mat3 K = mat3(0.0, k.z, -k.y, -k.z, 0.0, k.x, k.y, -k.x, 0.0);
    return mat3(1.0) + s * K + (1.0 - c) * K * K;
}

void main() {
    // The eye: the point that MVP sends to x = y = w = 0.
    vec4 r0 = vec4(MVP[0][0], MVP[1][0], MVP[2][0], MVP[3][0]);
    vec4 r1 = vec4(MVP[0][1], MVP[1][1], MVP[2][1], MVP[3][1]);
    vec4 r3 = vec4(MVP[0][3], MVP[1][3], MVP[2][3], MVP[3][3]);
    vec3 c01 = cross(r0.xyz, r1.xyz), c13 = cross(r1.xyz, r3.xyz), c30 = cross(r3.xyz, r0.xyz);
    eye = -(r0.w * c13 + r1.w * c30 + r3.w * c01) / dot(r0.xyz, c13);

    mat3 R = turn(iTime);
    vec3 centre = vWorldPos + vec3(-1.0, 0.0, -3.2);
    vec3 n = R * vNor;
    wPos = R * vPos + centre;
    nrm = n;
    tng = R * vTan;
    btg = R * vBitan;
    uv = vTex;
    ray = vec3(0.0);
    backdrop = 0.0;
    // Each face's vertices share its normal, so a face goes to the backdrop whole.
    if (dot(n, (centre + n * 0.5) - eye) > 0.0) {
        vec2 clip = vec2(vTex.x * 2.0 - 1.0, 1.0 - 2.0 * vTex.y) * 1.02;
        // The ray is where the planes x_clip = x w_clip and y_clip = y w_clip
        // meet, turned to where w_clip grows (in front of the eye).
        vec3 d = cross(r0.xyz - clip.x * r3.xyz, r1.xyz - clip.y * r3.xyz);
        ray = dot(d, r3.xyz) < 0.0 ? -d : d;
        backdrop = 1.0;
        gl_Position = vec4(clip, 0.99999, 1.0);
        return;
    }
    gl_Position = MVP * vec4(wPos, 1.0);
}
