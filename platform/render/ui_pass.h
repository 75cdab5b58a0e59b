#pragma once
// Internal to the renderer: draws the interface (images, sliders, text) over the scene in
// one batch.
#include "platform/render/gl.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/render/font_atlas.h"

namespace hd {

class Engine;
class Text;

class UiPass {
 public:
  bool Init(const std::string& font_path, std::string* error);
  void Release();
  void Draw(const Engine& engine, glm::ivec2 size);

 private:
  struct Vertex {
    glm::vec2 pos;
    glm::vec2 local;  // pixels from the shape's centre
    glm::vec2 half;   // half size of the shape
    glm::vec2 uv;
    glm::vec4 color;
    glm::vec3 params;  // corner radius, mode (0 shape, 1 text, 2 radial), radial fill
  };
  void Shape(glm::vec4 rect, glm::vec4 color, float radius, int mode = 0, float fill = 1.0f);
  void Label(const Text& text, glm::vec4 rect, float scale);
  void Glyphs(const std::vector<unsigned>& line, glm::vec2 pen, float s, glm::vec4 color);

  GLuint program_ = 0, vao_ = 0, vbo_ = 0;
  GLint u_screen_ = -1, u_font_ = -1;
  FontAtlas font_;
  std::vector<Vertex> vertices_;
};

}  // namespace hd
