#pragma once
// Internal to the renderer: the interface font baked into one texture, and text measuring.
#include "platform/render/gl.h"

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace hd {

class FontAtlas {
 public:
  static constexpr float kBakedSize = 64.0f;
  static constexpr int kFirst = 32, kCount = 224;  // printable ASCII and Latin-1

  bool Load(const std::string& ttf_path, std::string* error);
  void Release();
  GLuint texture() const { return texture_; }

  struct Glyph {
    glm::vec4 quad;  // x0, y0, x1, y1 relative to the pen on the baseline, baked size
    glm::vec4 uv;    // s0, t0, s1, t1
    float advance;
  };
  // Glyph of a code point, falling back to '?' for what the atlas lacks.
  const Glyph& Get(unsigned code) const;
  // Width of one line at the baked size.
  float Measure(std::string_view line) const;
  float ascent() const { return ascent_; }
  float capHeight() const { return cap_height_; }

 private:
  GLuint texture_ = 0;
  std::vector<Glyph> glyphs_;
  float ascent_ = 0.0f;
  float cap_height_ = 0.0f;
};

// Decodes UTF-8 into code points; bad bytes become '?'.
std::vector<unsigned> DecodeUtf8(std::string_view s);

}  // namespace hd
