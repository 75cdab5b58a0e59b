/*
 * Exercises single point nodes directly: which child takes a position, when a leaf splits, merges
 * or shrinks, and what the searches return. The ninth entry splits a leaf whose halves are not
 * below the minimum size, and a removal that leaves eight entries in all merges the children back.
 * Many expectations compare whole id lists, so they also fix the order in which splits and merges
 * move entries and searches visit children. Changing a loop's direction in the node breaks them
 * even when the set of entries stays right.
 */
#include "octree/point_octree_node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "node_test_support.h"
#include "test_support.h"

namespace hd::octree {
namespace {

using Node = PointOctreeNode<int>;
using testing::CapturedLog;
using testing::Cube;
using testing::EmptyChildren;
using testing::Ids;

// A node of edge 10 at the origin; Fill puts one point at each octant centre (id = octant).
struct PointNode : ::testing::Test {
  Node n{10, 1, {0, 0, 0}};
  // Children are numbered by side: 1 adds plus x, 2 adds plus z and 4 adds minus y. Octant 0 is
  // therefore centred at (-2.5, 2.5, -2.5) and octant 3 at (2.5, 2.5, 2.5).
  static Vector3 Octant(int i) { return ChildOffset(i, 2.5f); }
  void Fill(int count) {
    // Ids past 7 wrap round, so Fill(9) puts id 8 on the same spot as id 0, and it is this ninth
    // point that splits the node.
    for (int i = 0; i < count; ++i) ASSERT_TRUE(n.Add(i, Octant(i % 8)));
  }
};

TEST(PointOctreeNodeLayout, ChildCubesHaveNoLooseness) {
  const Node n(10, 1, {0, 0, 0});
  EXPECT_EQ(n.GetBounds(), Cube({0, 0, 0}, 10));
  EXPECT_EQ(n.ChildBounds(0), Cube({-2.5f, 2.5f, -2.5f}, 5));
  EXPECT_EQ(n.ChildBounds(5), Cube({2.5f, -2.5f, -2.5f}, 5));
}

TEST_F(PointNode, AcceptsPositionsOnItsFacesOnly) {
  struct Case {
    Vector3 p;
    bool stored;
  };
  const Case cases[] = {{{5, 0, 0}, true},
                        {{-5, -5, -5}, true},
                        {{0, 5, 0}, true},
                        {{5.001f, 0, 0}, false},
                        {{0, 0, -5.001f}, false}};
  int id = 0;
  for (const Case& c : cases) EXPECT_EQ(n.Add(id++, c.p), c.stored);
  EXPECT_EQ(Ids(n), (std::vector<int>{0, 1, 2}));
}

TEST_F(PointNode, DividingPlaneGoesToTheMinusSide) {
  Fill(9);
  ASSERT_TRUE(n.HasChildren());
  // x = 0 lies on the dividing plane and goes to the minus side; with y = 1 and z = -1 that is
  // child 0. Removal by position must settle the tie the same way, or it would look in child 1.
  ASSERT_TRUE(n.Add(50, {0, 1, -1}));
  EXPECT_EQ(Ids(n.Child(0)), (std::vector<int>{0, 8, 50}));
  EXPECT_TRUE(n.Child(0).GetBounds().Contains({0, 1, -1}));
  EXPECT_TRUE(n.Remove(50, {0, 1, -1}));
}

TEST(PointOctreeNodeAdd, NinePointsAtOneSpotSinkIntoOneSmallLeaf) {
  Node n(10, 4, {0, 0, 0});
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(n.Add(i, {1, 1, 1}));
  ASSERT_TRUE(n.HasChildren());
  EXPECT_TRUE(n.Objects().empty());
  const Node& child = n.Child(3);
  EXPECT_EQ(child.SideLength(), 5);
  EXPECT_FALSE(child.HasChildren()) << "2.5 is below the minimum size";
  // The split hands on the eight stored entries from last to first, and only then is the ninth
  // added. The child may hold more than eight because it cannot split further.
  EXPECT_EQ(Ids(child), (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0, 8}));
}

TEST_F(PointNode, SearchesIncludeTheExactDistance) {
  Fill(8);
  n.Add(20, {2, 0, 0});
  n.Add(21, {0, 3, 0});
  std::vector<int> result;
  // The octant centres are about 4.33 away, so only the point at exactly 2 qualifies.
  n.GetNearby(Vector3{0, 0, 0}, 2, result);
  EXPECT_EQ(result, (std::vector<int>{20}));
  result.clear();
  // The octant centres lie about 3.54 from the x axis, beyond reach; id 21 is at exactly 3 and id
  // 20 on the line.
  n.GetNearby(Ray({-5, 0, 0}, {1, 0, 0}), 3, result);
  EXPECT_EQ(result, (std::vector<int>{21, 20})) << "child 0 before child 1";
}

TEST_F(PointNode, PointsBehindTheRayDependOnTheirNode) {
  const Ray ray({2.5f, 2.5f, -2.5f}, {1, 0, 0});
  // One leaf: the ray starts inside it, so a point behind the origin on the line is found.
  n.Add(100, {-4, 2.5f, -2.5f});
  std::vector<int> result;
  n.GetNearby(ray, 0.5f, result);
  EXPECT_EQ(result, (std::vector<int>{100}));
  // Split: the point now sits in child 0, whose enlarged cube the ray never meets.
  Fill(9);
  ASSERT_TRUE(n.HasChildren());
  result.clear();
  n.GetNearby(ray, 0.5f, result);
  // Child 0 covers x from -5 to 0; enlarged by 0.5 it ends at 0.5, behind the origin at 2.5. Ids
  // 0, 8 and 100 are passed over with it, while id 1 sits on the origin itself.
  EXPECT_EQ(result, (std::vector<int>{1}));
  EXPECT_EQ(n.GetBounds(), Cube({0, 0, 0}, 10)) << "searches leave the cube as it was";
}

// The cube (edge 10) grows by maxDistance on every side; a negative distance shrinks it, and
// a ray meets no point of a box whose size has gone below zero.
TEST_F(PointNode, NegativeRayDistanceShrinksTheSearchedCube) {
  n.Add(1, {0, 0, 0});
  n.Add(2, {2, 2, 2});
  const Ray throughCentre({-20, -20, -20}, {1, 1, 1});
  struct Case {
    const char* what;
    Ray ray;
    float maxDistance;
    std::vector<int> found;
  };
  // The searched edge is 10 + 2 * maxDistance: 9 at -0.5, 0 at -5 and -10 at -10. The cube only
  // decides whether the node is searched at all, so id 2 at (2, 2, 2) is still found when the cube
  // has shrunk to the point at the origin.
  const Case cases[] = {
      {"slightly negative distance: the cube barely shrinks", throughCentre, -0.5f, {1, 2}},
      {"exactly a point, on the ray", throughCentre, -5.0f, {1, 2}},
      {"exactly a point, beside the ray", Ray({-20, -20, -19}, {1, 1, 1}), -5.0f, {}},
      {"just below a point: empty", throughCentre, -5.0001f, {}},
      {"inverted by half the edge", throughCentre, -10.0f, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> result;
    n.GetNearby(c.ray, c.maxDistance, result);
    EXPECT_EQ(result, c.found) << c.what;
  }
}

TEST_F(PointNode, GetAllListsLeavesInChildOrder) {
  Fill(9);
  n.Add(30, {4, -4, 4});
  std::vector<int> all{99};
  n.GetAll(all);
  // The 99 stays in front because the node's GetAll appends. Id 30 lies in octant 7 and follows id
  // 7.
  EXPECT_EQ(all, (std::vector<int>{99, 0, 8, 1, 2, 3, 4, 5, 6, 7, 30}));
}

TEST_F(PointNode, MergeAppendsChildrenLastToFirst) {
  Fill(9);
  n.Add(30, Octant(0) + Vector3{0.5f, 0, 0});
  // Ten entries become nine, still one too many for a single leaf; the next removal leaves eight
  // and merges.
  ASSERT_TRUE(n.Remove(4));
  EXPECT_TRUE(n.HasChildren());
  ASSERT_TRUE(n.Remove(5, Octant(5)));
  EXPECT_FALSE(n.HasChildren());
  EXPECT_EQ(Ids(n), (std::vector<int>{30, 8, 0, 1, 2, 3, 6, 7}));
  EXPECT_FALSE(n.Remove(5));
  // Id 3 is still stored, but the position given is outside the node, so the removal fails.
  EXPECT_FALSE(n.Remove(3, {20, 0, 0}));
}

TEST(PointOctreeNodeChildren, SetChildrenNeedsExactlyEight) {
  CapturedLog log;
  Node n(8, 1, {0, 0, 0});
  std::vector<Node> nine = EmptyChildren(n);
  nine.emplace_back(4, 1, Vector3{0, 0, 0});
  n.SetChildren(std::move(nine));
  EXPECT_FALSE(n.HasChildren());
  EXPECT_EQ(log.errors,
            (std::vector<std::string>{"Child octree array must be length 8. Was length: 9"}));
}

TEST(PointOctreeNodeShrink, NoFitTestOnlyOneOctant) {
  // In place: all points in octant 6, one on the node's own -x face.
  Node leaf(20, 1, {0, 0, 0});
  leaf.Add(1, {-10, -1, 1});
  leaf.Add(2, {-1, -9, 9});
  // A leaf has no child to return, so it takes over the octant's cube itself: edge 10, centred at
  // (-5, -5, 5). The point at x = -10 stays on its face.
  ASSERT_EQ(leaf.ShrinkIfPossible(5), &leaf);
  EXPECT_EQ(leaf.SideLength(), 10);
  EXPECT_EQ(leaf.Center(), (Vector3{-5, -5, 5}));
  EXPECT_EQ(Ids(leaf), (std::vector<int>{1, 2}));

  Node two(20, 1, {0, 0, 0});
  two.Add(1, {-1, -1, 1});
  two.Add(2, {1, -1, 1});
  EXPECT_EQ(two.ShrinkIfPossible(5), &two);
  EXPECT_EQ(two.SideLength(), 20);

  Node parent(20, 1, {0, 0, 0});
  parent.SetChildren(EmptyChildren(parent));
  EXPECT_EQ(parent.ShrinkIfPossible(5), &parent) << "nothing held anywhere";
  parent.Add(1, {3, 3, 3});
  // With children, the node itself is left alone and the one child holding entries is returned.
  EXPECT_EQ(parent.ShrinkIfPossible(5), &parent.Child(3));
  // Twice 10.5 is 21, more than the edge of 20.
  EXPECT_EQ(parent.ShrinkIfPossible(10.5f), &parent) << "below twice the minimum";
  parent.Add(2, {-3, 3, 3});
  EXPECT_EQ(parent.ShrinkIfPossible(5), &parent) << "two children hold entries";
}

TEST(PointOctreeNodeDraw, MarkersTintedBySize) {
  testing::RecordedDraw draw;
  Node n(10, 1, {0, 0, 0});
  n.Add(1, {1, 2, 3});
  n.DrawAllBounds(0);
  n.DrawAllObjects();
  // Both drawing calls end by setting the colour back to white, so later drawing is not tinted.
  EXPECT_EQ(draw.calls,
            (std::vector<std::string>{"color 0 0 1 1", "wire (0,0,0) (10,10,10)", "color 1 1 1 1",
                                      "color 0 0.5 0.5 0.25", "icon (1,2,3) marker.tif scaled",
                                      "color 1 1 1 1"}));
}

}  // namespace
}  // namespace hd::octree
