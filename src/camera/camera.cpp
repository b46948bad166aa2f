// The show's camera: each frame's model-view-projection matrix from scene
// time and camera number, with the scripted paths of the intro (1), the
// movement (6) and the clock face (9); every other camera keeps the identity
// view. Stateless: a frame's matrix depends on (time, camera) alone.
//
// The path expressions are evaluated in double (time widened, sin and cos in
// double) and every stored value is rounded to float, except where a value is
// deliberately formed in float. That mix is what fixes the exact frames the
// show was tuned with, so it is kept to the bit.
#include "camera/camera.h"

#include <cmath>

namespace {

// The paths' max and min keep their first argument on ties (and on NaN).
double pathMax(double a, double b) { return b > a ? b : a; }
double pathMin(double a, double b) { return b < a ? b : a; }

void introCamera(mat4 m, float time) {
    if (time > 10.0f && time < 15.0f) {
        const float dt = time - 10.0f;
        const float s = smoothstep(static_cast<float>(dt * 0.2));
        mat4Translate(m, 0.0f, static_cast<float>(-5.0 * s), static_cast<float>(-25.0 * s));
    } else if (time >= 15.0f) {
        // 15.45f is 15.4499998..., so the camera settles a hair before 15.45 s.
        const float u = static_cast<float>(pathMin(time, 15.45f)) - 15.0f;
        const float s = smoothstep(u);
        mat4Translate(m, 0.0f, static_cast<float>(-5.0 - 5.0 * s),
                      static_cast<float>(50.0 * s - 25.0));
    }
}

void movementCamera(mat4 m, float time) {
    const double t = time;
    const Float3 up{0.0f, 0.0f, 1.0f};
    const Float3 eye{static_cast<float>(0.0 + std::sin(t / 3.0) * 6.0),
                     static_cast<float>(std::cos(t / 3.0) * 5.0 - 2.5),
                     static_cast<float>(7.0 - std::sin(t / 10.0) * 4.0)};
    const Float3 loc{0.5f, static_cast<float>(pathMax(0.0, 7.5 - t * 2.5)), 0.0f};
    mat4LookAt(m, eye, loc, up);
}

void clockfaceCamera(mat4 m, float time) {
    const double t = time;
    const float a = static_cast<float>(pathMax(t - 15.0, 0.0));
    const float b = static_cast<float>(pathMax(t - 30.0, 0.0));
    const float c = static_cast<float>(pathMax(t - 39.0, 0.0));
    const Float3 up{0.0f, 1.0f, 0.0f};
    const Float3 loc{0.0f, 0.0f, -5.0f};
    if (c > 0.0f) {
        // The height still follows a (time - 15), not c: the last shot keeps
        // swaying with the slow clock of the first one.
        const Float3 eye{static_cast<float>(0.0 + std::sin((c + 3.14) / 3.0) * 1.0),
                         static_cast<float>(0.0 - std::sin(a / 3.0) * 7.0),
                         static_cast<float>(7.0 - std::sin(c / 10.0) * 2.0)};
        mat4LookAt(m, eye, loc, up);
    } else if (b > 0.0f) {
        const Float3 eye{static_cast<float>(0.0 + std::sin((b + 3.14) / 3.0) * 6.0),
                         static_cast<float>(0.0 - std::sin(b / 6.0) * 2.0),
                         static_cast<float>(7.0 - std::sin(b / 10.0) * 4.0)};
        mat4LookAt(m, eye, loc, up);
    } else {
        const float q = static_cast<float>(static_cast<double>(std::sqrt(a)) * 0.33 * 0.2);
        const float x = static_cast<float>(0.33 - pathMin(0.33, q));
        const float aa = a * a;
        const float z = static_cast<float>(-1.0 - aa * 0.05);
        mat4Translate(m, x, 0.0f, z);
    }
}

}  // namespace

float clamp(float x, float lo, float hi) {
    const float v = x > lo ? x : lo;
    return hi > v ? v : hi;
}

float smoothstep(float x) {
    const float c = clamp(x, 0.0f, 1.0f);
    const float cc = c * c;
    return static_cast<float>(cc * (3.0 - 2.0 * c));
}

void sceneCamera(mat4 m, float time, int sceneNumber) {
    switch (sceneNumber) {
    case 1: introCamera(m, time); break;
    case 6: movementCamera(m, time); break;
    case 9: clockfaceCamera(m, time); break;
    default: break;  // identity view: m stays as the caller set it
    }
}

void computeMVP(mat4 mvp, float time, int sceneNumber) {
    mat4 m;
    mat4Identity(m);
    sceneCamera(m, time, sceneNumber);
    mat4 p;
    mat4Perspective(p, 0.7f, 1.8f, 0.01f, 50.0f);
    mat4Mul(mvp, p, m);
}
