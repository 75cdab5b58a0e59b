// The cells a pass over the interface is limited to: every pixel a box reaches lies inside,
// nothing far from every box does, and the rectangles stay few.
#include <gtest/gtest.h>

#include "platform/render/cover_cells.h"

namespace hd {
namespace {

struct CoverCase {
  const char* what;
  std::vector<glm::vec4> boxes;  // x0, y0, x1, y1
  glm::ivec2 size;
  std::vector<glm::ivec4> rects;  // x, y, w, h
};

TEST(CoverCells, WholeCellsRowRunsAndDownwardGrowth) {
  const glm::ivec2 screen{64, 48};
  const CoverCase cases[] = {
      {"nothing", {}, screen, {}},
      {"inside one cell", {{2, 3, 10, 12}}, screen, {{0, 0, 16, 16}}},
      {"a fraction of a pixel past a cell reaches the next",
       {{2, 3, 16.2f, 12}},
       screen,
       {{0, 0, 32, 16}}},
      {"ending on a cell's edge does not", {{2, 3, 16, 16}}, screen, {{0, 0, 16, 16}}},
      {"two boxes on one row become one run",
       {{1, 1, 5, 5}, {18, 2, 20, 4}},
       screen,
       {{0, 0, 32, 16}}},
      {"a gap keeps runs apart",
       {{1, 1, 5, 5}, {40, 2, 44, 4}},
       screen,
       {{0, 0, 16, 16}, {32, 0, 16, 16}}},
      {"a run repeated below grows", {{17, 1, 30, 40}}, screen, {{16, 0, 16, 48}}},
      {"a wider run below starts anew",
       {{17, 1, 30, 10}, {1, 20, 40, 30}},
       screen,
       {{16, 0, 16, 16}, {0, 16, 48, 16}}},
      {"clipped to the screen", {{-30, -30, 200, 5}}, screen, {{0, 0, 64, 16}}},
      {"a last cell cut short by the screen's edge",
       {{55, 40, 70, 60}},
       {60, 45},
       {{48, 32, 12, 13}}},
      {"off the screen, empty or not a number",
       {{100, 100, 120, 120}, {5, 5, 5, 9}, {9, 5, 5, 9}, {NAN, 0, 4, 4}},
       screen,
       {}},
  };
  for (const CoverCase& c : cases) {
    EXPECT_EQ(CoverCells(c.boxes, c.size, 16), c.rects) << c.what;
  }
  EXPECT_TRUE(CoverCells({{0, 0, 4, 4}}, {0, 10}, 16).empty()) << "no screen";
}

// Many overlapping boxes: each pixel they reach is covered exactly once, and no covered
// cell is more than a cell away from a box.
TEST(CoverCells, CoversEveryBoxOnceAndStaysNearThem) {
  const glm::ivec2 size{200, 150};
  constexpr int kCell = 16;
  std::vector<glm::vec4> boxes;
  for (int i = 0; i < 40; ++i) {
    const float x = static_cast<float>((i * 37) % 190) + 0.3f;
    const float y = static_cast<float>((i * 53) % 140) + 0.6f;
    boxes.push_back({x, y, x + static_cast<float>(3 + i % 11), y + static_cast<float>(2 + i % 7)});
  }
  const auto rects = CoverCells(boxes, size, kCell);
  std::vector<int> times(static_cast<std::size_t>(size.x * size.y), 0);
  for (const glm::ivec4& r : rects) {
    for (int y = r.y; y < r.y + r.w; ++y)
      for (int x = r.x; x < r.x + r.z; ++x) ++times[static_cast<std::size_t>(y * size.x + x)];
  }
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) {
      const int n = times[static_cast<std::size_t>(y * size.x + x)];
      ASSERT_LE(n, 1) << "overlap at " << x << "," << y;
      bool reached = false, near = false;
      for (const glm::vec4& b : boxes) {
        const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
        reached |= fx + 1 > b.x && fx < b.z && fy + 1 > b.y && fy < b.w;
        near |= fx + kCell > b.x && fx - kCell < b.z && fy + kCell > b.y && fy - kCell < b.w;
      }
      if (reached) {
        ASSERT_EQ(n, 1) << "uncovered at " << x << "," << y;
      }
      if (!near) {
        ASSERT_EQ(n, 0) << "far from every box at " << x << "," << y;
      }
    }
  }
  EXPECT_LT(rects.size(), boxes.size()) << "runs merge";
}

}  // namespace
}  // namespace hd
