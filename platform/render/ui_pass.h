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
  static constexpr std::size_t kAll = static_cast<std::size_t>(-1);

  // Lays the interface out (nothing drawn) and says how many of its last quads are the same
  // as the last quads laid out before: quads() when nothing changed, 0 after a resize.
  std::size_t LaySameTail(const Engine& engine, glm::ivec2 size);
  // Quads laid out last, in drawing order.
  std::size_t quads() const { return vertices_.size() / kQuad; }
  // Draws quads [first, end) of what was laid out last, blended over the bound framebuffer:
  // into a layer cleared to transparent black it leaves the colour premultiplied by the
  // coverage.
  void Submit(glm::ivec2 size, std::size_t first = 0, std::size_t end = kAll);
  // Rectangles (x, y, w, h from the top left) outside which quads from `first` on of what was
  // laid out last leave every pixel as it was.
  std::vector<glm::ivec4> Cover(glm::ivec2 size, std::size_t first = 0) const;

 private:
  static constexpr std::size_t kQuad = 6;  // vertices, two triangles
  void Lay(const Engine& engine, glm::ivec2 size);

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

  struct Program {
    GLuint id = 0;
    GLint u_screen = -1, u_font = -1;
  };
  static constexpr int kModes = 4;  // as the vertices' params.y
  Program programs_[kModes];
  GLuint vao_ = 0, vbo_ = 0;
  FontAtlas font_;
  std::vector<Vertex> vertices_;
  std::vector<Vertex> laid_;  // what LaySameTail last saw
  glm::ivec2 laid_size_{0};
};

}  // namespace hd
