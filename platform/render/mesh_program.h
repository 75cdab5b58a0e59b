#pragma once
// Internal to the renderer: the lit mesh program and its two ways to draw, one mesh renderer
// with its own matrices (outlines, transparent meshes) or one instanced draw per batch group.
#include "platform/render/gl.h"

#include <glm/glm.hpp>
#include <string>

namespace hd {

class MeshBatches;
class MeshRenderer;
class SceneMeshes;

class MeshProgram {
 public:
  // What every draw of a frame shares.
  struct Frame {
    glm::mat4 view_proj{1.0f};
    glm::vec3 light_dir{0.0f};
    glm::vec3 light_color{0.0f};
    glm::vec3 ambient{0.0f};
    glm::vec3 cam_pos{0.0f};
    glm::vec4 fog_color{0.0f};
    glm::vec3 fog_range{0.0f};  // start, end, on
  };

  bool Init(std::string* error);
  void Release();
  // Gives every program the frame's uniforms.
  void Begin(const Frame& frame);
  // `mode`: 0 smooth, 1 flat, 2 unlit; `inflate` > 0 draws the back faces grown along their
  // normals (an outline hull).
  void DrawOne(const SceneMeshes& meshes, const MeshRenderer& r, const glm::vec4& color, int mode,
               float inflate);
  void DrawBatches(const SceneMeshes& meshes, MeshBatches& batches, const glm::vec3& eye);

 private:
  // One program per shading mode and per source of the model matrix.
  struct Program {
    GLuint id = 0;
    GLint u_model = -1, u_view_proj = -1, u_normal = -1, u_inflate = -1, u_color = -1,
          u_light_dir = -1, u_light_color = -1, u_ambient = -1, u_cam = -1, u_fog_color = -1,
          u_fog_range = -1, u_gloss = -1;
  };
  static constexpr int kModes = 3;
  // Makes programs_[mode][instanced] current unless it is already.
  const Program& Use(int mode, bool instanced);

  Program programs_[kModes][2];
  GLuint current_ = 0;
};

}  // namespace hd
