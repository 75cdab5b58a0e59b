// Children handed over through SetChildren need not sit where a split would put them; the
// searches then test each child's own box instead of deriving it from the parent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "octree/bounds_octree_node.h"
#include "octree/point_octree_node.h"
#include "node_test_support.h"
#include "test_support.h"

namespace hd::octree {
namespace {

using testing::Cube;

// Differs on each axis, so mixing up axes shows, and its parts are exact in binary, so shifted
// faces and positions add no rounding.
constexpr Vector3 kShift{0.75f, -0.5f, 0.25f};

std::vector<int> Sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(IrregularChildren, BoundsSearchesUseEachChildsOwnBox) {
  using Node = BoundsOctreeNode<int>;
  Node n(16, 1, 1.25f, {0, 0, 0});
  std::vector<Node> children;
  for (int i = 0; i < 8; ++i)
    children.emplace_back(8, 1, 1.25f, n.ChildBounds(i).Center() + kShift);
  n.SetChildren(std::move(children));
  std::vector<Bounds> boxes;
  // 5, 4 and 3 share no factor, so the 60 ids visit each cell of a 5 x 4 x 3 grid exactly once.
  for (int i = 0; i < 60; ++i) {
    const Vector3 c{static_cast<float>(i % 5) * 2.5f - 5, static_cast<float>(i % 4) * 3.0f - 4.5f,
                    static_cast<float>(i % 3) * 3.5f - 3.5f};
    boxes.push_back(Cube(c + kShift, 0.5f + static_cast<float>(i % 3) * 0.25f));
    ASSERT_TRUE(n.Add(i, boxes.back()));
  }
  // A single leaf would also pass the comparisons below, so the handed-over children must still be
  // there.
  ASSERT_TRUE(n.HasChildren());
  const Bounds queries[] = {Cube({0, 0, 0}, 3), Cube({4, 2, -3}, 2),
                            Cube({-4.25f, -5, 3.75f}, 1.5f), Cube({-1.75f, 1, -3.25f}, 1)};
  for (const Bounds& q : queries) {
    std::vector<int> expected;
    for (int i = 0; i < 60; ++i) {
      if (boxes[static_cast<std::size_t>(i)].Intersects(q)) expected.push_back(i);
    }
    std::vector<int> got;
    n.GetColliding(q, got);
    // An empty expectation would also be met by a search that finds nothing. Expected ids are
    // gathered in rising order, which is why only the tree's answer is sorted.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(Sorted(got), expected);
    EXPECT_EQ(n.IsColliding(q), !expected.empty());
  }
  const Ray ray({-10, 0.25f, 0.5f}, {1, 0.1f, 0});
  std::vector<int> expected;
  for (int i = 0; i < 60; ++i) {
    float d = 0;
    if (boxes[static_cast<std::size_t>(i)].IntersectRay(ray, d) && d <= 30) expected.push_back(i);
  }
  std::vector<int> got;
  n.GetColliding(ray, got, 30);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(Sorted(got), expected);
  got.clear();
  n.GetWithinFrustum(testing::BoxPlanes({-2, -2, -2}, {3, 3, 3}), got);
  expected.clear();
  for (int i = 0; i < 60; ++i) {
    // The same volume as the six planes, given as centre and size: 0.5 - 2.5 = -2 and 0.5 + 2.5 =
    // 3.
    if (boxes[static_cast<std::size_t>(i)].Intersects(Bounds({0.5f, 0.5f, 0.5f}, {5, 5, 5})))
      expected.push_back(i);
  }
  EXPECT_EQ(Sorted(got), expected);
}

// Children built on their own may be looser than their parent: each node's box, and its
// own children's, follow its own looseness. The entry lies outside the children's boxes as
// the parent's looseness would draw them, so a search that used it would miss.
TEST(IrregularChildren, BoundsSearchesUseEachChildsOwnLooseness) {
  using Node = BoundsOctreeNode<int>;
  Node n(16, 1, 1.0f, {0, 0, 0});
  std::vector<Node> children;
  for (int i = 0; i < 8; ++i) children.emplace_back(8, 1, 2.0f, n.ChildBounds(i).Center());
  children[3].SetChildren(testing::EmptyChildren(children[3]));
  n.SetChildren(std::move(children));
  // Spans -0.5 to 2.5. Child 3 is centred at 4 and, with looseness 2, spans -4 to 12; its child 4,
  // centred at 2, spans -2 to 6 and so can hold the entry. With looseness 1 those boxes would
  // start at 0.
  const Bounds stored = Cube({1, 1, 1}, 3);
  ASSERT_TRUE(n.Add(7, stored));
  ASSERT_EQ(testing::Ids(n.Child(3).Child(4)), std::vector<int>{7}) << "kept two levels down";

  // Spans -0.45 to -0.35: inside the stored box, yet below 0, where the children's boxes would
  // start if drawn with the parent's looseness.
  const Bounds q = Cube({-0.4f, -0.4f, -0.4f}, 0.1f);
  ASSERT_TRUE(stored.Intersects(q));
  EXPECT_TRUE(n.IsColliding(q));
  std::vector<int> got;
  n.GetColliding(q, got);
  EXPECT_EQ(got, std::vector<int>{7});
  // Runs through the same strip below 0 and enters the stored box at z = -0.5, a distance of 9.5.
  const Ray ray({-0.4f, -0.4f, -10}, {0, 0, 1});
  EXPECT_TRUE(n.IsColliding(ray, 20));
  got.clear();
  n.GetColliding(ray, got, 20);
  EXPECT_EQ(got, std::vector<int>{7});
  got.clear();
  n.GetWithinFrustum(testing::BoxPlanes(q.Min(), q.Max()), got);
  EXPECT_EQ(got, std::vector<int>{7});
}

TEST(IrregularChildren, PointSearchesUseEachChildsOwnCube) {
  using Node = PointOctreeNode<int>;
  Node n(16, 1, {0, 0, 0});
  std::vector<Node> children;
  for (int i = 0; i < 8; ++i) children.emplace_back(8, 1, n.ChildBounds(i).Center() + kShift);
  n.SetChildren(std::move(children));
  std::vector<Vector3> points;
  for (int i = 0; i < 60; ++i) {
    // Points and child cubes move together, so each point lies in the cube of the child it is sent
    // to. A grid x of 0 becomes 0.75, which is exactly where the plus-side cubes begin (4 + 0.75 -
    // 4).
    points.push_back(Vector3{static_cast<float>(i % 5) * 2.5f - 5,
                             static_cast<float>(i % 4) * 3.0f - 4.5f,
                             static_cast<float>(i % 3) * 3.5f - 3.5f} +
                     kShift);
    ASSERT_TRUE(n.Add(i, points.back()));
  }
  // The second centre is itself a stored point, (-2.5, 1.5, -3.5) plus the shift.
  for (const Vector3 p : {Vector3{0.5f, -1.5f, 0.5f}, Vector3{-1.75f, 1, -3.25f}}) {
    const float r = 1.5f;
    std::vector<int> expected;
    for (int i = 0; i < 60; ++i) {
      if ((points[static_cast<std::size_t>(i)] - p).LengthSquared() <= r * r) expected.push_back(i);
    }
    std::vector<int> got;
    n.GetNearby(p, r, got);
    EXPECT_EQ(Sorted(got), expected) << r;
    EXPECT_FALSE(expected.empty()) << r;
  }
  // Starts well before the lowest x, -4.25, so no point is behind the origin, where the answer
  // would depend on the node. The row at y = -2, z = 0.25 is within reach: 0.25 squared plus 0.5
  // squared is 0.3125.
  const Ray ray({-20, -1.75f, 0.75f}, {1, 0, 0});
  std::vector<int> expected;
  for (int i = 0; i < 60; ++i) {
    if (Node::SqrDistanceToRay(ray, points[static_cast<std::size_t>(i)]) <= 1.0f)
      expected.push_back(i);
  }
  std::vector<int> got;
  n.GetNearby(ray, 1.0f, got);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(Sorted(got), expected);
  got.clear();
  n.GetAll(got);
  EXPECT_EQ(got.size(), 60u);
}

}  // namespace
}  // namespace hd::octree
