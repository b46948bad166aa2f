// The one place that includes the OpenGL entry points and GLFW, in the order
// they need: the loader first, GLFW without its own GL header. The desktop
// program uses libepoxy; the browser build (Emscripten) uses OpenGL ES 3.0,
// which Emscripten maps onto WebGL 2.
#pragma once
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// Desktop names our calls use that OpenGL ES lacks. The browser build's GL
// layer (web/webgl_compat.js) gives the calls that carry them their desktop
// effect, or the nearest WebGL 2 has.
#define GL_MULTISAMPLE 0x809D
#define GL_CLAMP_TO_BORDER 0x812D
#define GL_TEXTURE_BORDER_COLOR 0x1004
#else
#include <epoxy/gl.h>
#endif
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
