// The show's camera choreography: each frame's model-view-projection matrix
// from scene time and camera number (play-table position + 1). Stateless.
#pragma once
#include "camera/vecmath.h"

void computeMVP(mat4 mvp, float time, int sceneNumber);
void sceneCamera(mat4 m, float time, int sceneNumber);
float smoothstep(float x);
float clamp(float x, float lo, float hi);
