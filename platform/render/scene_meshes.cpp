/*
 * Builds the primitives and their shadow versions, uploads them, and sets up two vertex arrays for
 * each mesh. Both arrays of a mesh share its vertex and index buffers; the instanced one also
 * reads rows from a single buffer common to all meshes. Upload() makes that buffer's name but
 * gives it no storage, so rows must be put there before an instanced draw.
 */
#include "platform/render/scene_meshes.h"

#include <cstdint>
#include <vector>

#include "platform/render/mesh_batch.h"

namespace hd {

namespace {
// Records into the vertex array bound now and reads from the array buffer bound now, so both must
// be bound first. A vertex is six floats, 24 bytes, with the normal starting at byte 12.
void PointAtVertices() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<const void*>(3 * sizeof(float)));
}
}  // namespace

void SceneMeshes::Upload() {
  for (int i = 0; i < static_cast<int>(meshes_.size()); ++i) {
    // Index 8, for example, is shape 2 at level 1. The shadow meshes start at a multiple of 6, so
    // the same remainder gives their shape.
    const auto shape = static_cast<Primitive>(i % 6);
    const MeshData data =
        i < kShadowMeshes ? BuildPrimitive(shape, i / 6) : BuildShadowPrimitive(shape);
    std::vector<float> interleaved;
    for (std::size_t v = 0; v < data.positions.size(); ++v) {
      const auto& p = data.positions[v];
      const auto& n = data.normals[v];
      interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    Mesh& m = meshes_[static_cast<std::size_t>(i)];
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m.ibo);
    // The index buffer binding is stored in the vertex array, so this must come after that array
    // is bound; the instanced array needs the same binding made again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    PointAtVertices();
    m.count = static_cast<GLsizei>(data.indices.size());
  }
  // A second vertex array per mesh that also reads the per-instance matrices and colours.
  glGenBuffers(1, &instance_vbo_);
  for (std::size_t i = 0; i < meshes_.size(); ++i) {
    Mesh& m = meshes_[i];
    glGenVertexArrays(1, &m.instanced_vao);
    glBindVertexArray(m.instanced_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    PointAtVertices();
    // Attributes 0 and 1 keep the mesh's buffer they were pointed at; the pointers set from here
    // on read the shared instance buffer.
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(BatchInstance));
    // A matrix attribute takes one location per column, here 2 to 5, each 16 bytes after the last.
    // The divisor of 1 moves to the next row once per instance instead of once per vertex.
    for (GLuint col = 0; col < 4; ++col) {
      glEnableVertexAttribArray(2 + col);
      glVertexAttribPointer(
          2 + col, 4, GL_FLOAT, GL_FALSE, stride,
          reinterpret_cast<const void*>(offsetof(BatchInstance, model) + col * 4 * sizeof(float)));
      glVertexAttribDivisor(2 + col, 1);
    }
    // The normal matrix is read as three tightly packed columns, 12 bytes apart, at locations 6 to
    // 8.
    for (GLuint col = 0; col < 3; ++col) {
      glEnableVertexAttribArray(6 + col);
      glVertexAttribPointer(
          6 + col, 3, GL_FLOAT, GL_FALSE, stride,
          reinterpret_cast<const void*>(offsetof(BatchInstance, normal) + col * 3 * sizeof(float)));
      glVertexAttribDivisor(6 + col, 1);
    }
    glEnableVertexAttribArray(9);
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(BatchInstance, color)));
    glVertexAttribDivisor(9, 1);
    glEnableVertexAttribArray(10);
    glVertexAttribPointer(10, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(BatchInstance, gloss)));
    glVertexAttribDivisor(10, 1);
  }
}

void SceneMeshes::Release() {
  for (auto& m : meshes_) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.vao);
    glDeleteVertexArrays(1, &m.instanced_vao);
    // Zeroed names make a second Release() harmless, as GL ignores deleting 0.
    m = {};
  }
  glDeleteBuffers(1, &instance_vbo_);
  instance_vbo_ = 0;
}

}  // namespace hd
