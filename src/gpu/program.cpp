// Building a GLSL program from two source texts, and the link check that
// reports and deletes a program that failed. Compile errors are not read on
// their own: they surface as the link log. The browser build compiles the
// texts' GLSL ES 3.00 rewrite (gpu/glsl_es.h).
#include "gpu/program.h"

#include <iostream>
#include <vector>

#include "common/gl.h"
#ifdef __EMSCRIPTEN__
#include "gpu/glsl_es.h"
#endif

namespace {

uint32_t compileShader(GLenum type, const std::string& text) {
    const uint32_t shader = glCreateShader(type);
#ifdef __EMSCRIPTEN__
    // WebGL 2 compiles GLSL ES 3.00 only: the browser build hands it the
    // same files, rewritten.
    const std::string esText =
        translateToGlslEs(text, type == GL_VERTEX_SHADER ? ShaderStage::Vertex : ShaderStage::Fragment);
    const char* source = esText.c_str();
#else
    // No length array: the text runs to its terminating zero.
    const char* source = text.c_str();
#endif
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

ProgramNames buildProgram(const std::string& vertexText, const std::string& fragmentText) {
    ProgramNames names;
    names.vertexShader = compileShader(GL_VERTEX_SHADER, vertexText);
    names.fragmentShader = compileShader(GL_FRAGMENT_SHADER, fragmentText);
    names.program = glCreateProgram();
    // The shaders stay attached; the scene's end deletes all three.
    glAttachShader(names.program, names.vertexShader);
    glAttachShader(names.program, names.fragmentShader);
    glLinkProgram(names.program);
    return names;
}

bool checkLinkStatus(uint32_t program) {
    GLint isLinked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &isLinked);
    if (isLinked != 0) return true;

    GLint maxLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &maxLength);
    std::vector<GLchar> infoLog(maxLength > 0 ? static_cast<size_t>(maxLength) : 0, '\0');
    // An empty log has no first character to write into, so OpenGL is not
    // asked for it at all.
    if (!infoLog.empty()) glGetProgramInfoLog(program, maxLength, &maxLength, infoLog.data());
    glDeleteProgram(program);

    // The whole list, the terminating zero included, each character followed
    // by a blank; no line break, so the next output continues on this line.
    for (const GLchar c : infoLog) std::cout << c << ' ';
    return false;
}
