// Scene geometry on a real context: buffer sizes and contents after upload,
// the seven attributes read back through a shader that writes each one to a
// float target (which proves offsets, stride and the object id's bit
// pattern), and the background quad drawn the way the frame draws a scene.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/backgroundquad.h"
#include "gl_env.h"
#include "gpu/geometry.h"
#include "gpu/program.h"

namespace {

// Uploads vertex and index lists with createBuffer, describes them to OpenGL with
// setVertexAttribute, and checks the outcome through buffer queries, attribute queries and drawn
// pixels. The Geometry fixture resets the context before each test; Attributes adds a float target
// and a known vertex buffer, for which build() makes a program and readAttribute() draws one value
// at a time. The tests rely on two pieces of shared state: the bound buffers, and a running
// attribute offset counted in 4-byte slots. The vertex buffer must therefore be bound before the
// attributes are set, and the first attribute call must restart the offset.
const char* const kAttributeNames[7] = {"vPos", "vTex", "vWorldPos", "vNor", "vTan", "vBitan", "vObjId"};
// Runs parallel to the names, in the order the fields lie in a vertex. The sum 3 + 2 + 3 + 3 + 3 +
// 3 + 1 is 18 slots, which makes the stride of 72 bytes.
const int32_t kAttributeComponents[7] = {3, 2, 3, 3, 3, 3, 1};

// The frame's seven calls, with the locations the program reports.
void setSceneAttributes(GLuint program) {
    // Only the first call restarts the offset; each later one starts where the previous one ended,
    // so the loop must keep this order. A name the program lacks has location -1, but its call is
    // still made to advance the offset.
    for (int i = 0; i < 7; ++i) {
        setVertexAttribute(glGetAttribLocation(program, kAttributeNames[i]), kAttributeComponents[i], i == 0);
    }
    // Missing attributes make OpenGL reject their two calls; that is expected.
    while (glGetError() != GL_NO_ERROR) {
    }
}

// Returns the buffer's whole contents and stores its size in *size. The buffer stays bound to the
// target afterwards, which replaces whatever was bound there.
std::vector<uint8_t> bufferBytes(GLenum target, GLuint buffer, GLint* size) {
    glBindBuffer(target, buffer);
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, size);
    std::vector<uint8_t> bytes(static_cast<size_t>(*size));
    if (*size > 0) glGetBufferSubData(target, 0, *size, bytes.data());
    return bytes;
}

class Geometry : public testing::Test {
protected:
    void SetUp() override { resetGlState(); }
};

TEST_F(Geometry, QuadOnlySceneUploadsItsBytesAndLeavesBuffersBound) {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    appendBackgroundQuad(vertices, indices);

    const uint32_t vertexBuffer = createBuffer(GL_ARRAY_BUFFER, vertices);
    const uint32_t indexBuffer = createBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    // The bindings are read before bufferBytes runs, because that helper binds the buffers itself
    // and would hide what createBuffer left.
    GLint boundArray = 0, boundElements = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &boundArray);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &boundElements);
    EXPECT_EQ(static_cast<uint32_t>(boundArray), vertexBuffer);
    EXPECT_EQ(static_cast<uint32_t>(boundElements), indexBuffer);
    EXPECT_NE(vertexBuffer, indexBuffer);

    struct Expected {
        GLenum target;
        GLuint buffer;
        const void* data;
        GLint size;
    };
    // The quad has four vertices of 72 bytes, 288 in all, and six indices of 4 bytes, 24 in all.
    for (const Expected& e : {Expected{GL_ARRAY_BUFFER, vertexBuffer, vertices.data(), 288},
                              Expected{GL_ELEMENT_ARRAY_BUFFER, indexBuffer, indices.data(), 24}}) {
        SCOPED_TRACE(e.size);
        GLint size = 0, usage = 0;
        const std::vector<uint8_t> bytes = bufferBytes(e.target, e.buffer, &size);
        glGetBufferParameteriv(e.target, GL_BUFFER_USAGE, &usage);
        // A wrong size must end the test here, since the comparison below reads as many bytes from
        // the list as the buffer holds.
        ASSERT_EQ(size, e.size);
        EXPECT_EQ(usage, GL_STATIC_DRAW);
        EXPECT_EQ(std::memcmp(bytes.data(), e.data, bytes.size()), 0);
    }
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteBuffers(1, &indexBuffer);
}

TEST_F(Geometry, EmptyListsGiveEmptyBuffers) {
    std::vector<Vertex> vertices;
    vertices.reserve(8);  // storage exists, but none of it is the list's
    std::vector<uint32_t> indices;
    const uint32_t vertexBuffer = createBuffer(GL_ARRAY_BUFFER, vertices);
    const uint32_t indexBuffer = createBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (const auto& [target, buffer] : {std::pair<GLenum, GLuint>{GL_ARRAY_BUFFER, vertexBuffer},
                                         std::pair<GLenum, GLuint>{GL_ELEMENT_ARRAY_BUFFER, indexBuffer}}) {
        // A generated name counts as a buffer only once it has been bound, so this shows that even
        // an empty list yields a real buffer object.
        EXPECT_TRUE(glIsBuffer(buffer));
        // Starting from -1 makes sure that the 0 expected below was written by the query.
        GLint size = -1;
        bufferBytes(target, buffer, &size);
        EXPECT_EQ(size, 0);
    }
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteBuffers(1, &indexBuffer);
}

// Vertex 1 of a two-vertex buffer, every 4-byte slot a different value, is
// drawn as a single point into a 1x1 float target; the shader writes the
// attribute chosen by "which" as the colour.
class Attributes : public Geometry {
protected:
    void SetUp() override {
        // The reset must come first: it binds the window's framebuffer, sets the window's viewport
        // and turns blending on, all of which the lines below replace.
        Geometry::SetUp();
        glGenTextures(1, &target_);
        glBindTexture(GL_TEXTURE_2D, target_);
        // A float format keeps values such as 205.25 as they are; a normalised 8-bit target would
        // clamp them to 1.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        // The viewport is the target's single pixel, so a point at the centre of clip space lands
        // on it.
        glViewport(0, 0, 1, 1);
        glDisable(GL_BLEND);  // exact values, whatever alpha says

        std::vector<Vertex> vertices(2);
        for (int v = 0; v < 2; ++v) {
            // Seventeen floats fill bytes 0 to 67 of the vertex, and the object id takes the last
            // slot at byte 68.
            float slots[17];
            for (int s = 0; s < 17; ++s) slots[s] = slot(v, s);
            std::memcpy(reinterpret_cast<unsigned char*>(&vertices[v]), slots, sizeof(slots));
            // Different ids tell the two vertices apart, as the slot values do for the floats.
            vertices[v].objId = v == 0 ? 3 : 7;
        }
        vertexBuffer_ = createBuffer(GL_ARRAY_BUFFER, vertices);
        // The single index picks vertex 1 because its address depends on the stride; vertex 0
        // would read correctly with a wrong one.
        indexBuffer_ = createBuffer(GL_ELEMENT_ARRAY_BUFFER, std::vector<uint32_t>{1});
    }
    // After readAttribute the program is still in use, so OpenGL only marks it here and frees it
    // once another program, or none, is made current.
    void TearDown() override {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &target_);
        glDeleteBuffers(1, &vertexBuffer_);
        glDeleteBuffers(1, &indexBuffer_);
        glDeleteProgram(names_.program);
        glDeleteShader(names_.vertexShader);
        glDeleteShader(names_.fragmentShader);
    }

    // Gives each slot of both vertices its own value: slot 5 is 105.25 in vertex 0 and 205.25 in
    // vertex 1. Quarters are exact in a float, so the tests can compare with EXPECT_EQ.
    static float slot(int vertex, int s) { return 100.0f * static_cast<float>(vertex + 1) + s + 0.25f; }

    // A program reading every attribute but the ones in `missing`.
    void build(const std::vector<std::string>& missing) {
        std::string declarations, choices;
        for (int i = 0; i < 7; ++i) {
            const std::string name = kAttributeNames[i];
            bool absent = false;
            for (const std::string& m : missing) absent = absent || m == name;
            // A skipped attribute is not declared at all, so its location is -1. The others keep
            // their index i as the value of "which".
            if (absent) continue;
            // Indexed by the number of components, so entry 0 is never used.
            static const char* const types[4] = {"", "float", "vec2", "vec3"};
            declarations += std::string("in ") + types[kAttributeComponents[i]] + " " + name + ";\n";
            std::string value;
            if (name == "vObjId") {
                // The id's integer bits arrive in a float input. Taking the bits back as an
                // integer and converting that gives 7.0 for the id 7.
                value = "vec4(float(floatBitsToInt(vObjId)), 0.0, 0.0, 1.0)";
            } else if (kAttributeComponents[i] == 2) {
                value = "vec4(" + name + ", 0.0, 1.0)";
            } else {
                value = "vec4(" + name + ", 1.0)";
            }
            // Choosing by a uniform rather than a constant means the shader may need any declared
            // attribute, so the linker has to keep them active.
            choices += "    if (which == " + std::to_string(i) + ") value = " + value + ";\n";
        }
        // The value starts at -1, which stays if no branch matches "which". It is passed flat, so
        // no interpolation can alter it.
        const std::string vertex = "#version 330 compatibility\n" + declarations +
                                   "uniform int which;\nflat out vec4 value;\nvoid main() {\n"
                                   "    value = vec4(-1.0);\n" +
                                   choices + "    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);\n}\n";
        const std::string fragment =
            "#version 330 compatibility\nflat in vec4 value;\nvoid main() { gl_FragColor = value; }\n";
        names_ = buildProgram(vertex, fragment);
        // Output of the link check is held back and shown only if linking failed. Either way
        // GetCapturedStdout runs once, which ends the capture before another build starts one.
        testing::internal::CaptureStdout();
        const bool linked = checkLinkStatus(names_.program);
        ASSERT_TRUE(linked) << testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStdout();
    }

    // The value the shader saw for attribute `which` of vertex 1.
    std::vector<float> readAttribute(int which) {
        // The program must be current before the uniform is set, since glUniform1i writes to the
        // program in use.
        glUseProgram(names_.program);
        glUniform1i(glGetUniformLocation(names_.program, "which"), which);
        // Each attribute remembers the array buffer bound at the time of its call, so this comes
        // before setSceneAttributes.
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        setSceneAttributes(names_.program);
        // Clearing to zero keeps a value from an earlier draw from passing as this one's.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // The null pointer is offset 0 in the bound index buffer. That binding is left from SetUp,
        // where the index buffer was created last.
        glDrawElements(GL_POINTS, 1, GL_UNSIGNED_INT, nullptr);
        std::vector<float> pixel(4);
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, pixel.data());
        return pixel;
    }

    // Zero names are ignored by the glDelete calls, so TearDown also works when SetUp stopped
    // early.
    GLuint target_ = 0, framebuffer_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    ProgramNames names_;
};

struct Layout {
    int which;  // index into the frame's seven attributes
    int byteOffset;
};
// The object id is left out because it is an integer and is checked on its own by the tests.
const Layout kLayout[6] = {{0, 0}, {1, 12}, {2, 20}, {3, 32}, {4, 44}, {5, 56}};

// Turns a byte offset into the slot values of vertex 1. For vWorldPos at byte 20 the first slot is
// 5, so 205.25, 206.25 and 207.25 are expected.
void expectFloatsAt(const std::vector<float>& pixel, int which, int byteOffset) {
    for (int c = 0; c < kAttributeComponents[which]; ++c) {
        EXPECT_EQ(pixel[c], 200.0f + byteOffset / 4 + c + 0.25f)
            << kAttributeNames[which] << " component " << c << " should come from byte " << 72 + byteOffset + 4 * c;
    }
}

TEST_F(Attributes, EachAttributeReadsItsOffsetWithStride72) {
    build({});
    for (const Layout& l : kLayout) expectFloatsAt(readAttribute(l.which), l.which, l.byteOffset);
    // The id arrives as the integer's bit pattern, not converted to 7.0.
    EXPECT_EQ(readAttribute(6)[0], 7.0f);
    // The offset counts slots, not bytes: 18 is one whole vertex.
    EXPECT_EQ(currentAttributeOffset(), 18);
}

TEST_F(Attributes, ProgramWithoutTexStillGetsWorldPosFromByte20) {
    build({"vTex"});
    ASSERT_EQ(glGetAttribLocation(names_.program, "vTex"), -1);
    for (const Layout& l : kLayout) {
        // vTex is skipped because the shader has no branch for it. Its two slots must still be
        // counted, or vWorldPos would be read from byte 12.
        if (l.which != 1) expectFloatsAt(readAttribute(l.which), l.which, l.byteOffset);
    }
    EXPECT_EQ(readAttribute(6)[0], 7.0f);
}

TEST_F(Attributes, ProgramWithOnlyObjectIdGetsItFromByte68) {
    // The six absent attributes add up to 17 slots, which puts the id at byte 68.
    build({"vPos", "vTex", "vWorldPos", "vNor", "vTan", "vBitan"});
    EXPECT_EQ(readAttribute(6)[0], 7.0f);
}

TEST_F(Attributes, PointerStateMatchesTheVertexLayout) {
    build({});
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    setSceneAttributes(names_.program);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(kAttributeNames[i]);
        const GLuint location = static_cast<GLuint>(glGetAttribLocation(names_.program, kAttributeNames[i]));
        // The flags start at the opposite of the expected values, so a query that writes nothing
        // fails the test.
        GLint enabled = 0, size = 0, stride = 0, type = 0, normalized = 1, buffer = 0;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        EXPECT_EQ(enabled, GL_TRUE);
        EXPECT_EQ(size, kAttributeComponents[i]);
        EXPECT_EQ(stride, 72);
        // The id is described as a float too, which is what passes its bits through unconverted.
        EXPECT_EQ(type, GL_FLOAT);
        EXPECT_EQ(normalized, GL_FALSE);
        EXPECT_EQ(static_cast<GLuint>(buffer), vertexBuffer_);
    }
}

// Without a restart the offset runs on past the vertex; the frame's first
// call always restarts it.
TEST_F(Attributes, OffsetContinuesUntilRestart) {
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    for (int i = 0; i < 7; ++i) setVertexAttribute(i, kAttributeComponents[i], i == 0);
    ASSERT_EQ(currentAttributeOffset(), 18);
    struct Step {
        GLuint location;
        int32_t components;
        bool restart;
        uintptr_t byteOffset;
        int32_t offsetAfter;
    };
    // Each byte offset is four times the slot count before the call: 18 gives 72, then 19 gives 76
    // and 21 gives 84. A restart goes back to 0 before the attribute is placed, so three
    // components leave 3 and the next begins at byte 12.
    const Step steps[] = {{8, 1, false, 72, 19}, {9, 2, false, 76, 21}, {10, 3, false, 84, 24},
                          {11, 3, true, 0, 3},   {12, 2, false, 12, 5}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.location);
        setVertexAttribute(static_cast<int32_t>(s.location), s.components, s.restart);
        void* pointer = nullptr;
        // With an array buffer bound, the stored pointer is the byte offset into that buffer.
        glGetVertexAttribPointerv(s.location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), s.byteOffset);
        EXPECT_EQ(currentAttributeOffset(), s.offsetAfter);
    }
    // A missing attribute advances the offset just the same.
    setVertexAttribute(-1, 3, true);
    EXPECT_EQ(currentAttributeOffset(), 3);
    EXPECT_NE(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The background quad as a scene: uploaded, set up by the frame's seven calls
// and drawn with its six indices, it covers the whole window (both triangles
// survive the front-face culling) with v = 1 at the bottom and u = 1.8 at the
// right.
TEST_F(Geometry, QuadSceneCoversWindowWithItsTextureCoordinates) {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    appendBackgroundQuad(vertices, indices);
    const uint32_t vertexBuffer = createBuffer(GL_ARRAY_BUFFER, vertices);
    const uint32_t indexBuffer = createBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    const ProgramNames names = buildProgram(
        "#version 110\nattribute vec3 vPos;\nattribute vec2 vTex;\nvarying vec2 tex;\n"
        "void main() { tex = vTex; gl_Position = vec4(vPos, 1.0); }\n",
        "#version 110\nvarying vec2 tex;\n"
        "void main() { gl_FragColor = vec4(tex.x / 1.8, tex.y, 0.5, 1.0); }\n");
    ASSERT_TRUE(checkLinkStatus(names.program));

    glClearColor(0, 0, 0, 1);
    // Depth is cleared as well because the depth test is on, and old values could reject the quad.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(names.program);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    setSceneAttributes(names.program);
    GLuint query = 0;
    glGenQueries(1, &query);
    // This query counts primitives before culling, so it proves only that the indices form two
    // triangles. The pixel probes below show that both survive.
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint primitives = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    EXPECT_EQ(primitives, 2u);

    int width = 0, height = 0;
    glfwGetFramebufferSize(testWindow(), &width, &height);
    struct Probe {
        int x, y;
        int red, green;  // expected u / 1.8 and v as bytes, roughly
    };
    // Pixel centres lie half a pixel inside the edges, so the values are slightly off the corners.
    // With 90 rows the bottom one has v = 1 - 0.5 / 90, about 253.6 as a byte, within the
    // tolerance of 4.
    const Probe probes[] = {{0, 0, 0, 255},                       // bottom left
                            {width - 1, 0, 255, 255},             // bottom right: second triangle only
                            {0, height - 1, 0, 0},                // top left: first triangle only
                            {width - 1, height - 1, 255, 0},      // top right
                            {width / 2, height / 2, 128, 128}};  // centre
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const std::vector<uint8_t> pixel = readPixels(p.x, p.y, 1, 1);
        EXPECT_NEAR(pixel[0], p.red, 4);
        EXPECT_NEAR(pixel[1], p.green, 4);
        // The shader writes 0.5 to blue and the clear colour has 0 there, so blue tells a drawn
        // pixel from an untouched one.
        EXPECT_NEAR(pixel[2], 128, 1) << "pixel not drawn";
    }
    glDeleteQueries(1, &query);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteBuffers(1, &indexBuffer);
    glDeleteProgram(names.program);
    glDeleteShader(names.vertexShader);
    glDeleteShader(names.fragmentShader);
}

}  // namespace
