// Building programs from source texts and the link diagnostic: what is built
// and attached, what a failed link prints (character by character, a blank
// after each, no line break) and that the failed program is gone.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "gl_env.h"
#include "gpu/program.h"

namespace {

const char* const kVertex =
    "#version 110\n"
    "attribute vec3 vPos;\n"
    "void main() { gl_Position = vec4(vPos, 1.0); }\n";
const char* const kFragment =
    "#version 110\n"
    "void main() { gl_FragColor = vec4(1.0, 0.5, 0.25, 1.0); }\n";

// The log as the program's own info log holds it, in the printed form.
std::string printedForm(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<GLchar> log(static_cast<size_t>(length));
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, log.data());
    std::string form;
    for (GLchar c : log) {
        form += c;
        form += ' ';
    }
    return form;
}

GLint shaderType(GLuint shader) {
    GLint type = 0;
    glGetShaderiv(shader, GL_SHADER_TYPE, &type);
    return type;
}

void deleteAll(const ProgramNames& names) {
    glDeleteProgram(names.program);
    glDeleteShader(names.vertexShader);
    glDeleteShader(names.fragmentShader);
}

class Programs : public testing::Test {
protected:
    void SetUp() override { resetGlState(); }
};

TEST_F(Programs, LinkedProgramKeepsBothShadersAttached) {
    const ProgramNames names = buildProgram(kVertex, kFragment);
    EXPECT_EQ(shaderType(names.vertexShader), GL_VERTEX_SHADER);
    EXPECT_EQ(shaderType(names.fragmentShader), GL_FRAGMENT_SHADER);
    GLuint attached[4] = {};
    GLsizei count = 0;
    glGetAttachedShaders(names.program, 4, &count, attached);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(attached[0] + attached[1], names.vertexShader + names.fragmentShader);
    EXPECT_NE(attached[0], attached[1]);

    testing::internal::CaptureStdout();
    const bool linked = checkLinkStatus(names.program);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(linked);
    EXPECT_TRUE(glIsProgram(names.program)) << "a linked program must not be deleted";
    deleteAll(names);
}

// The text goes to OpenGL as a zero-terminated string: what follows a NUL is
// never compiled, so garbage there cannot break the link.
TEST_F(Programs, TextEndsAtFirstNul) {
    const std::string fragment = std::string(kFragment) + std::string("\0 this is not GLSL {", 20);
    const ProgramNames names = buildProgram(kVertex, fragment);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(checkLinkStatus(names.program));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    deleteAll(names);
}

TEST_F(Programs, EmptyFragmentTextPrintsLogAndDeletesProgram) {
    // A twin that is never checked gives the log to compare against; the
    // checked program's own log is gone with it.
    const ProgramNames twin = buildProgram(kVertex, "");
    const std::string expected = printedForm(twin.program);
    ASSERT_GE(expected.size(), 4u) << "the driver should explain a failed link";

    const ProgramNames names = buildProgram(kVertex, "");
    testing::internal::CaptureStdout();
    const bool linked = checkLinkStatus(names.program);
    std::cout << "next";
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_FALSE(linked);
    EXPECT_EQ(printed, expected + "next");
    // Ends with the terminating zero and its blank, then straight on.
    EXPECT_EQ(printed.substr(expected.size() - 2), std::string("\0 next", 6));
    for (size_t i = 1; i < expected.size(); i += 2) ASSERT_EQ(expected[i], ' ') << "at " << i;
    EXPECT_FALSE(glIsProgram(names.program));
    // The shaders are the caller's to delete at the scene's end.
    EXPECT_TRUE(glIsShader(names.vertexShader));
    EXPECT_TRUE(glIsShader(names.fragmentShader));
    deleteAll(names);
    deleteAll(twin);
}

TEST_F(Programs, TwoFailuresPrintBackToBack) {
    const ProgramNames emptyFragment = buildProgram(kVertex, "");
    const ProgramNames badVertex = buildProgram("#version 110\nvoid main() { gl_Position = nope; }\n", kFragment);
    const std::string first = printedForm(emptyFragment.program);
    const std::string second = printedForm(badVertex.program);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());

    testing::internal::CaptureStdout();
    EXPECT_FALSE(checkLinkStatus(emptyFragment.program));
    EXPECT_FALSE(checkLinkStatus(badVertex.program));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), first + second);
    deleteAll(emptyFragment);
    deleteAll(badVertex);
}

// Names that are not programs report neither a status nor a log length: the
// check must then print nothing and touch no memory beyond an empty log.
TEST_F(Programs, NameWithoutLogPrintsNothing) {
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    const ProgramNames deleted = buildProgram(kVertex, kFragment);
    glDeleteProgram(deleted.program);
    for (const GLuint name : {0u, shader, deleted.program, 0xFFFFFFFFu}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(checkLinkStatus(name));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    glDeleteShader(shader);
    glDeleteShader(deleted.vertexShader);
    glDeleteShader(deleted.fragmentShader);
}

}  // namespace
