#pragma once
// Where an interface element sits inside its parent's rectangle, in reference units with y
// growing downward. Anchors are fractions of the parent (0,0 top left, 1,1 bottom right).
// `origin` is the point of the element itself, as fractions of its size, that is placed.
// Along an axis where both anchors are equal the element has `size` and its origin sits at
// the anchor plus `position`; where they differ it spans the anchors, grown by `size`.
#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui_codecs.h"

namespace hd {

class UiRect : public Component {
 public:
  glm::vec2 anchorTopLeft{0.5f, 0.5f};
  glm::vec2 anchorBottomRight{0.5f, 0.5f};
  glm::vec2 origin{0.5f, 0.5f};
  glm::vec2 position{0.0f, 0.0f};
  glm::vec2 size{100.0f, 100.0f};

  static void Describe(TypeBuilder<UiRect>& t) {
    t.Field("anchorTopLeft", &UiRect::anchorTopLeft)
        .Field("anchorBottomRight", &UiRect::anchorBottomRight)
        .Field("origin", &UiRect::origin)
        .Field("position", &UiRect::position)
        .Field("size", &UiRect::size);
  }
  // The rectangle (x, y, w, h) inside a parent rectangle, in the same units.
  glm::vec4 Place(const glm::vec4& parent) const;
};

}  // namespace hd
