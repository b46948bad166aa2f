// Desktop GLSL (1.10 to 3.30 compatibility) turned into GLSL ES 3.00, the
// language of WebGL 2. The browser build compiles our shader files through
// this; the desktop never does. Pure text in, text out: no GL here, so the
// rewrite is tested on its own and on every shader file of the show.
#pragma once
#include <string>

enum class ShaderStage { Vertex, Fragment };

// The same shader in GLSL ES 3.00. Error messages from the ES compiler name
// the lines of the original text. What the rewrite does:
//   - "#version 300 es" first, default precisions (highp everywhere, as the
//     desktop computes), and lowp/mediump raised to highp for the same reason;
//   - attribute/varying become in/out for the stage;
//   - gl_FragColor and gl_FragData become a declared output;
//   - texture2D, texture2DLod, textureCube... become texture, textureLod...;
//   - the fixed-function matrices become the identity they always are in
//     our program (it never loads one);
//   - names the desktop allows but GLSL ES reserves are renamed;
//   - #extension lines are dropped: what they enable on the desktop is core
//     in GLSL ES 3.00 or not available at all.
//   - integer literals that the desktop converted to float implicitly become
//     float literals where that is certain from the text alone: arguments of
//     float-only built-ins (pow(x, 2)) and initialisers of floats
//     (float a = 1).
// What a text rewrite cannot do is left alone and reported by the ES
// compiler: other implicit int to float conversions (x * 2 with a float x),
// which need the types of names, and initialisers on uniforms.
// A text that already says "#version 300 es" is returned as it is.
std::string translateToGlslEs(const std::string& text, ShaderStage stage);
