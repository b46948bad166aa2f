// raymarchedCogs: the background quad alone. It already lies in clip space, so
// it is passed straight through. What is the same for every pixel is worked
// out here, once per corner, rather than in the fragment shader: where each
// wheel of the train stands and how far it has turned, the lamp and the
// camera. The camera ray of a pixel is a linear function of the screen
// position, so it is interpolated from the corners and only normalised per
// pixel.
#version 330 compatibility

uniform float iTime;
in vec3 vPos;
in vec2 vTex;
out vec2 uv;
flat out vec3 eye;
out vec3 ray;
// The wheels by level (lower, upper), one wheel per lane in the fragment
// shader's order: centre x, centre y, angle.
flat out vec4 wx[2], wy[2], wa[2];
flat out vec4 lamp;       // direction to the lamp, its gain
flat out vec4 lean;       // the lamp's ray: sideways offset and penumbra per unit of height; |xy|^2

const float PI = 3.14159265;
const float TAU = 6.28318531;
const float START = 37.6;   // music time at which this scene starts

// Angle of wheel b driven by wheel a, its centre in direction phi from a's:
// the contact point moves the same arc on both pitch circles, and a tooth of
// a on the line of centres faces a gap of b.
float meshAngle(float angA, float na, float nb, float phi) {
    return -(na / nb) * (angA - phi) + phi + PI + PI / nb;
}

vec2 dirOf(float deg) { float a = radians(deg); return vec2(cos(a), sin(a)); }

void setUpTrain(float teeth) {
    float p1 = -25.0, p2 = 15.0, p3 = 100.0, p4 = -30.0, p5 = 60.0;
    vec2 c0 = vec2(0.0);
    vec2 c1 = c0 + (0.5 * (40.0 * 0.08 + 15.0 * 0.08)) * dirOf(p1);
    vec2 c2 = c1 + (0.5 * (15.0 * 0.08 + 30.0 * 0.08)) * dirOf(p2);
    vec2 c3 = c2 + (0.5 * (30.0 * 0.08 + 10.0 * 0.08)) * dirOf(p4);
    vec2 c5 = c1 + (0.5 * (32.0 * 0.055 + 12.0 * 0.055)) * dirOf(p3);
    vec2 c7 = c3 + (0.5 * (36.0 * 0.06 + 20.0 * 0.06)) * dirOf(p5);
    float a0 = -teeth * TAU / 40.0;
    float a1 = meshAngle(a0, 40.0, 15.0, radians(p1));
    float a4 = a1 + 0.3;                       // same arbor, free mounting angle
    float a2 = meshAngle(a1, 15.0, 30.0, radians(p2));
    float a5 = meshAngle(a4, 32.0, 12.0, radians(p3));
    float a3 = meshAngle(a2, 30.0, 10.0, radians(p4));
    float a6 = a3 + 0.1;
    float a7 = meshAngle(a6, 36.0, 20.0, radians(p5));
    wx[0] = vec4(c0.x, c1.x, c2.x, c3.x); wy[0] = vec4(c0.y, c1.y, c2.y, c3.y); wa[0] = vec4(a0, a1, a2, a3);
    wx[1] = vec4(c1.x, c5.x, c3.x, c7.x); wy[1] = vec4(c1.y, c5.y, c3.y, c7.y); wa[1] = vec4(a4, a5, a6, a7);
}

vec3 camPath(float s, vec3 a, vec3 b, vec3 c) {
    return mix(mix(a, b, s), mix(b, c, s), s);
}

void main() {
    float t = iTime;
    // One tooth per tick: the step eases in and overshoots a little, like
    // an escapement letting the train go and catching it again.
    float beat = (START + t) * 2.0;
    float fb = fract(beat);
    float step = smoothstep(0.0, 0.18, fb) + 0.08 * sin(fb * 26.0) * exp(-fb * 14.0);
    setUpTrain(floor(beat) + step);

    // Camera: a slow, rising glide along the train (the program's camera is
    // the identity here), from low beside the great wheel to high above.
    float s = clamp(t / 22.5, 0.0, 1.0);
    s = mix(s, s * s * (3.0 - 2.0 * s), 0.6);
    vec3 ro = camPath(s, vec3(0.2, -3.9, 1.25), vec3(3.6, -4.6, 2.9), vec3(3.0, -2.9, 6.2));
    vec3 ta = camPath(s, vec3(2.1, -0.8, 0.15), vec3(3.6, -0.6, 0.2), vec3(2.9, -0.45, 0.0));
    ro.xy += 0.08 * vec2(sin(t * 0.37), cos(t * 0.29));
    vec3 fw = normalize(ta - ro);
    vec3 rt = normalize(cross(fw, vec3(0.0, 0.0, 1.0)));
    vec3 up = cross(rt, fw);
    // x spans 1.8 for a height of 1: square pixels; 0.7 rad vertical field
    vec2 sp = vec2(vTex.x - 0.9, 0.5 - vTex.y);
    ray = sp.x * rt + sp.y * up + fw * (0.5 / tan(0.35));
    eye = ro;
    // The lamp drifts a little round the train as the scene goes on, so the
    // shadows move too; it swells with the riser that leads out of the scene.
    float la = -0.22 + 0.4 * smoothstep(0.0, 22.5, t);
    lamp = vec4(normalize(vec3(mat2(cos(la), sin(la), -sin(la), cos(la)) * vec2(-0.30, 0.80), 0.52)),
                1.0 + 0.45 * smoothstep(18.4, 22.5, t));
    lean = vec4(lamp.xy / lamp.z, 0.07 / lamp.z, dot(lamp.xy, lamp.xy));
    uv = vTex;
    gl_Position = vec4(vPos.xy, 0.0, 1.0);
}
