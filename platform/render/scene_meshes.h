#pragma once
// Internal to the renderer: every primitive at every detail level in GPU buffers, each with a
// plain vertex array and one that also reads per-instance matrices from a shared buffer.
#include "platform/render/gl.h"

#include <array>
#include <cstddef>

#include "platform/render/primitive.h"

namespace hd {

class SceneMeshes {
 public:
  struct Mesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLuint instanced_vao = 0;
    GLsizei count = 0;
  };

  void Upload();
  void Release();
  // By detail level, then shape: index = level * 6 + shape; the shadow meshes from
  // kShadowMeshes + shape.
  static constexpr int kShadowMeshes = 6 * kDetailLevels;
  const Mesh& operator[](int index) const { return meshes_[static_cast<std::size_t>(index)]; }
  // Where instanced draws put their BatchInstance rows.
  GLuint instanceBuffer() const { return instance_vbo_; }

 private:
  std::array<Mesh, kShadowMeshes + 6> meshes_{};
  GLuint instance_vbo_ = 0;
};

}  // namespace hd
