#pragma once
// Internal to the renderer: draws the frame's debug lines over the scene with the main
// camera, unlit and without fog.
#include "platform/render/gl.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace hd {

class DebugDraw;
class Engine;

class LinePass {
 public:
  bool Init(std::string* error);
  void Release();
  void Draw(Engine& engine, const DebugDraw& lines, glm::ivec2 size);

 private:
  struct Vertex {
    glm::vec3 position;
    glm::vec4 color;
  };
  GLuint program_ = 0, vao_ = 0, vbo_ = 0;
  GLint u_view_proj_ = -1;
  std::vector<Vertex> vertices_;
};

}  // namespace hd
