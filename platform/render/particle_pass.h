#pragma once
// Internal to the renderer: the particles of the frame's particle systems as blended,
// depth-tested points that fade into the fog.
#include "platform/render/gl.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace hd {

class ParticleSystem;

class ParticlePass {
 public:
  bool Init(std::string* error);
  void Release();
  // `scale`: pixels per unit at distance 1, which sizes the points.
  void Draw(const std::vector<ParticleSystem*>& particles, const glm::mat4& view_proj,
            const glm::vec3& cam_pos, const glm::vec4& fog_color, const glm::vec3& fog_range,
            float scale);

 private:
  struct Vertex {
    glm::vec3 position;
    glm::vec4 color;
    float size;
  };

  GLuint program_ = 0;
  GLuint vao_ = 0, vbo_ = 0;
  std::vector<Vertex> vertices_;
  GLint u_view_proj_ = -1, u_scale_ = -1, u_fog_color_ = -1, u_fog_range_ = -1, u_cam_ = -1;
};

}  // namespace hd
