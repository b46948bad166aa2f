// Scene geometry upload and the per-frame vertex attribute set-up. Owns the
// running attribute offset, which lives for the whole run.
#include "gpu/geometry.h"

#include "common/gl.h"

namespace {

// In floats: where the next attribute starts inside a Vertex.
int32_t attributeOffset = 0;

constexpr GLsizei kVertexStride = sizeof(Vertex);

template <typename Element>
uint32_t uploadList(uint32_t target, const std::vector<Element>& list) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    // An empty list gives an empty buffer; nothing is read from the list.
    const void* data = list.empty() ? nullptr : list.data();
    glBufferData(target, static_cast<GLsizeiptr>(list.size() * sizeof(Element)), data, GL_STATIC_DRAW);
    return name;
}

}  // namespace

uint32_t createBuffer(uint32_t target, const std::vector<Vertex>& list) { return uploadList(target, list); }

uint32_t createBuffer(uint32_t target, const std::vector<uint32_t>& list) { return uploadList(target, list); }

void setVertexAttribute(int32_t location, int32_t components, bool restart) {
    if (restart) attributeOffset = 0;
    // A missing attribute (-1) makes OpenGL reject both calls, but the offset
    // still advances so the next attribute lands where it belongs.
    const GLuint index = static_cast<GLuint>(location);
    glEnableVertexAttribArray(index);
    const uintptr_t byteOffset = static_cast<uintptr_t>(attributeOffset) * sizeof(float);
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, kVertexStride,
                          reinterpret_cast<const void*>(byteOffset));
    attributeOffset += components;
}

int32_t currentAttributeOffset() { return attributeOffset; }
