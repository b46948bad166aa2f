// The one place that includes the OpenGL entry points (libepoxy) and GLFW,
// in the order they need: the loader first, GLFW without its own GL header.
#pragma once
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
