/*
 * Marks the cells that boxes reach in a byte grid, then scans the grid from the top and turns runs
 * of marked cells into rectangles. Boxes that overlap only set the same bytes again, so they add
 * no rectangle twice. Nothing is kept between calls.
 */
#include "platform/render/cover_cells.h"

#include <algorithm>
#include <cmath>

namespace hd {

std::vector<glm::ivec4> CoverCells(const std::vector<glm::vec4>& boxes, glm::ivec2 size, int cell) {
  std::vector<glm::ivec4> out;
  if (size.x <= 0 || size.y <= 0 || cell <= 0) return out;
  // Rounds up so a partial cell at the right or bottom edge counts: 100 pixels in cells of 32 give
  // 4 columns.
  const int cols = (size.x + cell - 1) / cell, rows = (size.y + cell - 1) / cell;
  std::vector<unsigned char> touched(static_cast<std::size_t>(cols) * rows, 0);
  for (const glm::vec4& b : boxes) {
    // Whole pixels the box reaches into, however little.
    const float x0 = std::max(std::floor(b.x), 0.0f), y0 = std::max(std::floor(b.y), 0.0f);
    const float x1 = std::min(std::ceil(b.z), static_cast<float>(size.x));
    const float y1 = std::min(std::ceil(b.w), static_cast<float>(size.y));
    if (!(x1 > x0 && y1 > y0)) continue;  // also refuses NaN
    // The far edge is exclusive, hence the -1: with cells of 32, a box ending at x 32 stays in
    // column 0.
    const int c0 = static_cast<int>(x0) / cell, c1 = (static_cast<int>(x1) - 1) / cell;
    const int r0 = static_cast<int>(y0) / cell, r1 = (static_cast<int>(y1) - 1) / cell;
    for (int r = r0; r <= r1; ++r) {
      std::fill_n(touched.begin() + static_cast<std::ptrdiff_t>(r) * cols + c0, c1 - c0 + 1, 1);
    }
  }
  // Rectangles still growing downward: those whose last row is the row above.
  std::vector<std::size_t> open, next;
  for (int r = 0; r < rows; ++r) {
    next.clear();
    const unsigned char* row = touched.data() + static_cast<std::ptrdiff_t>(r) * cols;
    for (int c = 0; c < cols;) {
      if (!row[c]) {
        ++c;
        continue;
      }
      int end = c;
      while (end < cols && row[end]) ++end;
      // The last column may be narrower than a cell: with width 100 and cells of 32 it starts at
      // 96 and is 4 wide.
      const int x = c * cell, w = std::min(end * cell, size.x) - x;
      const int y = r * cell, h = std::min(y + cell, size.y) - y;
      auto grow = std::find_if(open.begin(), open.end(), [&](std::size_t i) {
        return out[i].x == x && out[i].z == w && out[i].y + out[i].w == y;
      });
      if (grow != open.end()) {
        out[*grow].w += h;
        next.push_back(*grow);
      } else {
        out.push_back({x, y, w, h});
        next.push_back(out.size() - 1);
      }
      c = end;
    }
    // A rectangle that found no matching run in this row drops out here and can't grow again.
    open.swap(next);
  }
  return out;
}

}  // namespace hd
