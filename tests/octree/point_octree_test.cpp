/*
 * Drives the whole point tree through its public calls: construction, growth of the root, searches
 * and removal. Adding a position outside the root doubles the root's edge toward it until it fits,
 * and the old root becomes a child of the new one if it holds anything. The expected centres and
 * child numbers follow from that doubling. Warnings and errors go to the installed log, so a
 * CapturedLog must exist before the call being checked.
 */
#include "octree/point_octree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"

namespace hd::octree {
namespace {

using Tree = PointOctree<int>;
using testing::CapturedLog;

TEST(PointOctreeConstruct, MinNodeSizeAboveWorldSizeIsLowered) {
  CapturedLog log;
  const Tree t(5, {0, 0, 0}, 8);
  EXPECT_EQ(t.Root().MinSize(), 5);
  ASSERT_EQ(log.warnings.size(), 1u);
  EXPECT_NE(log.warnings[0].find('8'), std::string::npos) << log.warnings[0];
  EXPECT_NE(log.warnings[0].find('5'), std::string::npos) << log.warnings[0];
  // Equal sizes are allowed, so the count of warnings stays at one.
  const Tree same(5, {0, 0, 0}, 5);
  EXPECT_EQ(log.warnings.size(), 1u);
}

TEST(PointOctreeGrow, EmptyTreeGrowsTwiceTowardThePosition) {
  Tree t(10, {0, 0, 0}, 1);
  t.Add(1, {20, 0, 0});
  EXPECT_EQ(t.Count(), 1);
  EXPECT_EQ(t.Root().SideLength(), 40);
  // The first step gives edge 20 centred at (5, 5, 5), reaching only x = 15; the second moves the
  // centre by 10 to (15, -5, -5) and reaches 35.
  EXPECT_EQ(t.Root().Center(), (Vector3{15, -5, -5}));
  EXPECT_FALSE(t.Root().HasChildren()) << "empty roots are dropped";
  EXPECT_TRUE(t.Remove(1));
  EXPECT_EQ(t.Root().SideLength(), 40) << "an empty root keeps its size";
}

TEST(PointOctreeGrow, OldRootsTakeTheOppositeOctant) {
  Tree t(10, {0, 0, 0}, 1);
  t.Add(1, {0, 0, 0});
  t.Add(2, {20, 0, 0});
  const auto& root = t.Root();
  ASSERT_EQ(root.SideLength(), 40);
  ASSERT_TRUE(root.HasChildren());
  // The old centre (5, 5, 5) is on the minus x, plus y and plus z side of (15, -5, -5), which is
  // child 2.
  const auto& first = root.Child(2);
  EXPECT_EQ(first.SideLength(), 20);
  EXPECT_EQ(first.Center(), (Vector3{5, 5, 5}));
  ASSERT_TRUE(first.HasChildren());
  EXPECT_EQ(first.Child(4).SideLength(), 10);
  EXPECT_EQ(first.Child(4).Center(), (Vector3{0, 0, 0}));
  EXPECT_EQ(t.GetAll(), (std::vector<int>{1, 2}));
}

TEST(PointOctreeGrow, GivesUpAfterTwentyOneGrowthSteps) {
  CapturedLog log;
  Tree t(1, {0, 0, 0}, 1);
  // Doubled 21 times, an edge of 1 is only 2097152, so the position is never reached and the entry
  // is dropped.
  t.Add(1, {0, 0, -3e9f});
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(log.errors, (std::vector<std::string>{
                            "Aborted Add operation as it seemed to be going on forever (20) "
                            "attempts at growing the octree."}));
  EXPECT_TRUE(t.GetAll().empty());
}

TEST(PointOctreeQuery, NonAllocFormsEmptyTheListFirst) {
  Tree t(10, {0, 0, 0}, 1);
  t.Add(1, {1, 1, 1});
  t.Add(2, {-1, -1, -1});
  std::vector<int> nearBy{7, 8};
  EXPECT_TRUE(t.GetNearbyNonAlloc(Vector3{1, 1, 2}, 1.5f, nearBy));
  EXPECT_EQ(nearBy, (std::vector<int>{1}));
  EXPECT_FALSE(t.GetNearbyNonAlloc(Vector3{4, 4, 4}, 1, nearBy));
  EXPECT_TRUE(nearBy.empty());
  nearBy = {7};
  EXPECT_TRUE(t.GetNearbyNonAlloc(Ray({-5, -1, -1}, {1, 0, 0}), 0.5f, nearBy));
  EXPECT_EQ(nearBy, (std::vector<int>{2}));
  EXPECT_FALSE(t.GetNearbyNonAlloc(Ray({-5, 4, 4}, {1, 0, 0}), 0.5f, nearBy));
  EXPECT_TRUE(nearBy.empty());
}

TEST(PointOctreeQuery, FreshResultsAndRemovalForms) {
  Tree t(10, {0, 0, 0}, 1);
  for (int i = 0; i < 20; ++i) t.Add(i, {static_cast<float>(i) * 0.4f - 4, 0, 0});
  EXPECT_TRUE(t.GetNearby(Vector3{0, 4, 0}, 1).empty());
  EXPECT_TRUE(t.GetNearby(Ray({0, 4, 0}, {0, 0, 1}), 1).empty());
  std::vector<int> near = t.GetNearby(Vector3{0, 0, 0}, 0.5f);
  std::sort(near.begin(), near.end());
  // Ids 9, 10 and 11 lie at x = -0.4, 0 and 0.4; the next ones are 0.8 away.
  EXPECT_EQ(near, (std::vector<int>{9, 10, 11}));
  EXPECT_EQ(t.GetAll().size(), 20u);
  EXPECT_FALSE(t.Remove(10, {3, 3, 3})) << "the wrong place leads elsewhere";
  EXPECT_TRUE(t.Remove(10, {0, 0, 0}));
  EXPECT_TRUE(t.Remove(11));
  EXPECT_FALSE(t.Remove(11));
  // The two failed removals must not change the count: 20 - 2 = 18.
  EXPECT_EQ(t.Count(), 18);
}

}  // namespace
}  // namespace hd::octree
