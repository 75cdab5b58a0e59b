#pragma once
// A text label drawn centred (or left/right aligned) in its rectangle.
#include <glm/glm.hpp>
#include <string>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd {

enum class TextAlign { Left, Center, Right };

class Text : public Component {
 public:
  std::string text;
  float fontSize = 64.0f;  // reference units
  glm::vec4 color{1.0f};
  std::string align = "center";  // left, center or right
  bool shadow = true;            // a soft drop shadow keeps light text readable on light scenes
  // A solid edge around each glyph, for text over a pale, busy scene; alpha 0: none.
  glm::vec4 outline{0.0f};
  float outlineWidth = 4.0f;  // reference units

  static void Describe(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("color", &Text::color)
        .Field("align", &Text::align)
        .Field("shadow", &Text::shadow)
        .Field("outline", &Text::outline)
        .Field("outlineWidth", &Text::outlineWidth);
  }
  const std::string& GetText() const { return text; }
  void SetText(std::string s) { text = std::move(s); }
  void SetColor(const glm::vec4& c) { color = c; }
  TextAlign alignment() const {
    return align == "left"    ? TextAlign::Left
           : align == "right" ? TextAlign::Right
                              : TextAlign::Center;
  }
};

}  // namespace hd
