#pragma once
// Internal to the renderer: the parts of a window some boxes touch, as few rectangles of
// whole cells, so a pass that only matters under them need not run over the whole window.
#include <glm/glm.hpp>
#include <vector>

namespace hd {

// `boxes` are x0, y0, x1, y1 in pixels; the result x, y, w, h, clipped to `size`. Every pixel
// a box overlaps lies in a rectangle; a cell no box touches lies in none; rectangles do not
// overlap. Runs of touched cells along a row become one rectangle, and runs that repeat on
// the rows below grow downward.
std::vector<glm::ivec4> CoverCells(const std::vector<glm::vec4>& boxes, glm::ivec2 size, int cell);

}  // namespace hd
