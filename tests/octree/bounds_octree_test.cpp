/*
 * Exercises the box octree through its public calls: how constructor arguments are clamped, when
 * adds grow the root, when removals shrink it, and what queries and drawing return. Most tests
 * build a small tree centred on the origin, change it, then read the root's length, centre,
 * children and object lists. Box sizes and positions are chosen so that the expected numbers can
 * be worked out by hand. Tests that expect a message or draw call keep a recorder object alive
 * while the tree runs.
 */
#include "octree/bounds_octree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "test_support.h"

namespace hd::octree {
namespace {

using Tree = BoundsOctree<int>;
using testing::BoxPlanes;
using testing::CapturedLog;
using testing::Cube;

TEST(BoundsOctreeConstruct, MinNodeSizeAboveWorldSizeIsLowered) {
  struct Case {
    float world;
    float minNode;
    float expectMin;
    bool warns;
  };
  const Case cases[] = {{10, 20, 10, true}, {10, 10, 10, false}, {10, 2.5f, 2.5f, false}};
  for (const Case& c : cases) {
    // Declared before the tree, because the warning is raised during construction.
    CapturedLog log;
    const Tree t(c.world, {0, 0, 0}, c.minNode, 1.25f);
    EXPECT_EQ(t.Root().MinSize(), c.expectMin);
    // Has to be an ASSERT: the checks below index the first warning.
    ASSERT_EQ(log.warnings.size(), c.warns ? 1u : 0u);
    if (c.warns) {
      EXPECT_NE(log.warnings[0].find("20"), std::string::npos) << log.warnings[0];
      EXPECT_NE(log.warnings[0].find("10"), std::string::npos) << log.warnings[0];
    }
    EXPECT_TRUE(log.errors.empty());
  }
}

TEST(BoundsOctreeConstruct, LoosenessIsClampedToOneAndTwo) {
  // Each pair is the looseness passed in and the one kept: 0.5 rises to 1, 3 drops to 2, and
  // values within the range, ends included, stay as they are.
  const float cases[][2] = {{0.5f, 1}, {3, 2}, {1.25f, 1.25f}, {1, 1}, {2, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(Tree(10, {0, 0, 0}, 1, c[0]).Root().Looseness(), c[1]) << c[0];
  }
}

TEST(BoundsOctreeConstruct, MaxBoundsIsTheLooseRootBox) {
  const Tree t(20, {0, 0, 0}, 1, 1.25f);
  // Length 20 times looseness 1.25 gives an edge of 25.
  EXPECT_EQ(t.GetMaxBounds(), Cube({0, 0, 0}, 25));
  EXPECT_EQ(t.Count(), 0);
}

TEST(BoundsOctreeGrow, OldRootBecomesAChildAndShrinksBack) {
  Tree t(20, {0, 0, 0}, 4, 1.25f);
  t.Add(1, Cube({0, 0, 0}, 1));
  // The root spans -10 to 10, so x = 30 forces one growth. The centre moves by half the old length
  // on each axis, toward plus on x, minus on y and plus on z, where the offset is zero: (10, -10,
  // 10).
  t.Add(2, Cube({30, -5, 0}, 1));
  EXPECT_EQ(t.Count(), 2);
  const auto& root = t.Root();
  EXPECT_EQ(root.BaseLength(), 40);
  EXPECT_EQ(root.Center(), (Vector3{10, -10, 10}));
  ASSERT_TRUE(root.HasChildren());
  EXPECT_EQ(root.Child(0).BaseLength(), 20);
  EXPECT_EQ(root.Child(0).Center(), (Vector3{0, 0, 0}));
  ASSERT_EQ(root.Child(0).Objects().size(), 1u);
  EXPECT_EQ(root.Child(0).Objects()[0].Obj, 1);
  ASSERT_EQ(root.Child(1).Objects().size(), 1u);
  EXPECT_EQ(root.Child(1).Objects()[0].Obj, 2);

  // What is left lies within the old root's cube, so the root returns to length 20 at the origin.
  EXPECT_TRUE(t.Remove(2));
  EXPECT_EQ(t.Count(), 1);
  EXPECT_FALSE(t.Root().HasChildren());
  EXPECT_EQ(t.Root().BaseLength(), 20);
  EXPECT_EQ(t.Root().Center(), (Vector3{0, 0, 0}));
  ASSERT_EQ(t.Root().Objects().size(), 1u);
  EXPECT_EQ(t.Root().Objects()[0].Obj, 1);
}

TEST(BoundsOctreeGrow, EmptyTreeGrowsIntoALargerLeafTowardPlusOnZeroAxes) {
  Tree t(10, {0, 0, 0}, 1, 1.0f);
  // Only z lies outside the root's -5 to 5. The doubled root is centred at (5, 5, 5) and spans -5
  // to 15, and with nothing stored beforehand it gets no children.
  t.Add(1, Cube({0, 0, 8}, 1));
  EXPECT_EQ(t.Count(), 1);
  EXPECT_EQ(t.Root().BaseLength(), 20);
  EXPECT_EQ(t.Root().Center(), (Vector3{5, 5, 5}));
  EXPECT_FALSE(t.Root().HasChildren());
}

TEST(BoundsOctreeGrow, GivesUpAfterTwentyOneGrowthSteps) {
  CapturedLog log;
  Tree t(1, {0, 0, 0}, 1, 1.0f);
  t.Add(1, Cube({0, 0, 0}, 0.5f));
  t.Add(2, Cube({1e9f, 0, 0}, 1));
  EXPECT_EQ(t.Count(), 1);
  EXPECT_EQ(log.errors, (std::vector<std::string>{
                            "Aborted Add operation as it seemed to be going on forever (20) "
                            "attempts at growing the octree."}));
  // 1 doubled 21 times is 2097152, still far too small to reach 1e9.
  EXPECT_EQ(t.Root().BaseLength(), 2097152.0f) << "the growth done stays";
  EXPECT_FALSE(t.IsColliding(Cube({1e9f, 0, 0}, 1)));
  EXPECT_TRUE(t.IsColliding(Cube({0, 0, 0}, 0.5f)));
}

TEST(BoundsOctreeShrink, HandsTheRootBackToTheOldRoot) {
  Tree t(10, {0, 0, 0}, 1, 1.0f);
  // Nine boxes over eight octants, the first used twice, are enough to split the root.
  for (int i = 0; i < 9; ++i) t.Add(i, Cube(ChildOffset(i % 8, 2.5f), 1));
  ASSERT_TRUE(t.Root().HasChildren());
  // One growth toward plus x makes the root span -5 to 15, which just takes in this box's far face
  // at 14.5.
  t.Add(100, Cube({14, 0, 0}, 1));
  ASSERT_EQ(t.Root().BaseLength(), 20);
  EXPECT_TRUE(t.Remove(100));
  EXPECT_EQ(t.Root().BaseLength(), 10);
  EXPECT_EQ(t.Root().Center(), (Vector3{0, 0, 0}));
  EXPECT_TRUE(t.Root().HasChildren()) << "the old root with its own children";
  EXPECT_EQ(t.Count(), 9);
}

TEST(BoundsOctreeShrink, NeverBelowTheInitialSize) {
  Tree t(20, {0, 0, 0}, 1, 1.25f);
  t.Add(1, Cube({5, 5, 5}, 1));
  t.Add(2, Cube({6, 6, 6}, 1));
  // The remaining box would fit in one octant of length 10, but the root stays at its starting
  // length of 20.
  EXPECT_TRUE(t.Remove(2));
  EXPECT_EQ(t.Root().BaseLength(), 20);
  EXPECT_EQ(t.Root().Center(), (Vector3{0, 0, 0}));
}

TEST(BoundsOctreeShrink, EmptiedRootKeepsItsGrownSize) {
  Tree t(10, {0, 0, 0}, 1, 1.0f);
  // Takes two growths: the x span goes from -5..5 to -5..15, then to -5..35.
  t.Add(1, Cube({30, 0, 0}, 1));
  ASSERT_EQ(t.Root().BaseLength(), 40);
  // A failed removal changes nothing, though this root could shrink.
  EXPECT_FALSE(t.Remove(99));
  // The object is stored, but the given box lies outside the root, so the lookup by place finds
  // nothing.
  EXPECT_FALSE(t.Remove(1, Cube({-30, 0, 0}, 1)));
  EXPECT_EQ(t.Root().BaseLength(), 40);
  EXPECT_EQ(t.Count(), 1);
  EXPECT_TRUE(t.Remove(1, Cube({30, 0, 0}, 1)));
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(t.Root().BaseLength(), 40);
}

TEST(BoundsOctreeQuery, ResultListsAreAppendedTo) {
  Tree t(10, {0, 0, 0}, 1, 1.25f);
  t.Add(1, Cube({1, 1, 1}, 1));
  t.Add(2, Cube({1, 1, 1}, 1));
  std::vector<int> hits;
  t.GetColliding(hits, Cube({1, 1, 1}, 0.1f));
  t.GetColliding(hits, Ray({-10, 1, 1}, {1, 0, 0}), 20);
  EXPECT_EQ(hits, (std::vector<int>{1, 2, 1, 2}));
  t.GetColliding(hits, Ray({-10, 1, 1}, {1, 0, 0}), 10);
  EXPECT_EQ(hits.size(), 4u) << "the boxes start 10.5 along the ray";
  // The distance limit is inclusive: the near face at x = 0.5 is exactly 10.5 from the ray's start
  // at x = -10.
  EXPECT_TRUE(t.IsColliding(Ray({-10, 1, 1}, {1, 0, 0}), 10.5f));
  EXPECT_FALSE(t.IsColliding(Ray({-10, 1, 1}, {1, 0, 0}), 10.4f));
}

struct MemberCamera {
  std::array<Plane, 6> planes;
  std::array<Plane, 6> FrustumPlanes() const { return planes; }
};

struct FreeCamera {
  std::array<Plane, 6> planes;
};
// Found by argument-dependent lookup, so it must stay in the same namespace as FreeCamera.
std::array<Plane, 6> FrustumPlanes(const FreeCamera& c) {
  return c.planes;
}

static_assert(FrustumSource<MemberCamera> && FrustumSource<FreeCamera>);
static_assert(!FrustumSource<int>);

TEST(BoundsOctreeQuery, FrustumFromPlanesOrAnyCamera) {
  Tree t(100, {0, 0, 0}, 1, 1.25f);
  // Box i is centred at x = 2i - 40 with half-width 0.5. Box 15 sits at -10 and box 25 at 10,
  // while box 14 ends at -11.5, outside the planes.
  for (int i = 0; i < 40; ++i) t.Add(i, Cube({static_cast<float>(i) * 2.0f - 40, 0, 0}, 1));
  const auto planes = BoxPlanes({-10, -1, -1}, {10, 1, 1});
  std::vector<int> expected;
  for (int i = 15; i <= 25; ++i) expected.push_back(i);  // x from -10.5 to 10.5

  std::vector<int> got = t.GetWithinFrustum(planes);
  // Sorted because results come in the tree's order, and only the set of hits matters here.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);
  got = t.GetWithinFrustum(MemberCamera{planes});
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);
  got = t.GetWithinFrustum(FreeCamera{planes});
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);
}

TEST(BoundsOctreeDraw, DrawsFromTheRoot) {
  testing::RecordedDraw draw;
  Tree t(20, {0, 0, 0}, 1, 1.25f);
  t.Add(1, Cube({1, 2, 3}, 2));
  t.DrawAllBounds();
  t.DrawAllObjects();
  // The node's wire box has the loose edge, 20 * 1.25 = 25, while the object is drawn at its own
  // size. Both passes end by setting the colour back to opaque white.
  EXPECT_EQ(draw.calls, (std::vector<std::string>{"color 0 0 1 1", "wire (0,0,0) (25,25,25)",
                                                  "color 1 1 1 1", "color 0 0 1 0.25",
                                                  "solid (1,2,3) (2,2,2)", "color 1 1 1 1"}));
}

}  // namespace
}  // namespace hd::octree
