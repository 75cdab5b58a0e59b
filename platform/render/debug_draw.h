#pragma once
// Debug drawing: behaviours add lines and wire boxes in their debug-draw step; the renderer
// draws what was collected for the frame on top of the scene when debug drawing is on.
#include <glm/glm.hpp>
#include <vector>

namespace hd {

class Engine;

class DebugDraw {
 public:
  struct Line {
    glm::vec3 from;
    glm::vec3 to;
    glm::vec4 color;
  };

  // Colour of the lines added from now on.
  void SetColor(const glm::vec4& color) { color_ = color; }
  const glm::vec4& color() const { return color_; }
  void AddLine(const glm::vec3& from, const glm::vec3& to);
  // The twelve edges of an axis-aligned box of the given full size.
  void WireBox(const glm::vec3& center, const glm::vec3& size);

  const std::vector<Line>& lines() const { return lines_; }
  // Drops the lines and resets the colour to white.
  void Clear();

 private:
  std::vector<Line> lines_;
  glm::vec4 color_{1.0f};
};

// Clears draw, then gives every started, enabled behaviour on an active object its
// debug-draw step.
void CollectDebugDraw(Engine& engine, DebugDraw& draw);

}  // namespace hd
