// Uses both trees through the installed headers; exits non-zero on a wrong answer.
#include <octree/octree.h>

#include <cstdio>
#include <vector>

int main() {
  using namespace hd::octree;
  BoundsOctree<int> boxes(16.0f, {0, 0, 0}, 1.0f, 1.25f);
  boxes.Add(7, Bounds({40, 0, 0}, {1, 1, 1}));
  std::vector<int> hits;
  boxes.GetColliding(hits, Bounds({40, 0, 0.5f}, {1, 1, 1}));

  PointOctree<int> points(16.0f, {0, 0, 0}, 1.0f);
  points.Add(3, {1, 2, 3});
  const std::vector<int> near = points.GetNearby(Vector3{1, 2, 4}, 1.0f);

  const bool ok = boxes.Count() == 1 && hits == std::vector<int>{7} && near == std::vector<int>{3};
  std::puts(ok ? "octree consumer: ok" : "octree consumer: wrong answers");
  return ok ? 0 : 1;
}
