/*
 * Checks one bounds node at a time against small layouts worked out by hand. Entries gather in a
 * node until a ninth arrives, then sink into whichever child's loose box holds them; removals can
 * fold the children back once eight or fewer remain. Most tests place unit boxes at octant
 * centres, so an id tells which child should hold it, and compare id lists in order because
 * splitting, merging and querying each fix an order. Later tests cover shrinking, which either
 * changes the node in place or hands back one of its children, and drawing.
 */
#include "octree/bounds_octree_node.h"
#include "octree/point_octree_node.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "node_test_support.h"
#include "test_support.h"

namespace hd::octree {
namespace {

using Node = BoundsOctreeNode<int>;
using testing::CapturedLog;
using testing::Cube;
using testing::EmptyChildren;
using testing::Ids;

// A node of edge 8 at the origin holding one unit box at the centre of each octant (id =
// octant) and, once nine are in, split.
struct SplitNode : ::testing::Test {
  // The offset 2 is a quarter of the edge 8, which is where the child centres lie. Octant 0 is at
  // (-2,2,-2) and octant 7 at (2,-2,2).
  static Vector3 Octant(int i) { return ChildOffset(i, 2.0f); }
  void Fill(Node& n, int count) {
    // Ids past 7 wrap round, so entry 8 gets the same box as entry 0 and both belong to child 0.
    for (int i = 0; i < count; ++i) ASSERT_TRUE(n.Add(i, Cube(Octant(i % 8), 1)));
  }
};

// Node size drives the memory an entry costs: on 64-bit targets a node is one link (its
// context or its child block) and its entry list (two pointers), its centre and its edge; a
// point node's list also keeps its count.
#if defined(__LP64__) && (defined(__GNUC__) || defined(__clang__))
static_assert(sizeof(Node) == 32);
// The count takes the node past 32 bytes, and alignment to 8 makes 40 the next possible size.
static_assert(sizeof(PointOctreeNode<int>) == 40);
#endif

TEST(BoundsOctreeNodeLayout, LooseBoxAndChildBoxes) {
  const Node n(10, 1, 1.25f, {0, 0, 0});
  EXPECT_EQ(n.GetBounds(), Cube({0, 0, 0}, 12.5f));
  // The index is made of three bits: 1 for the positive x side, 2 for the positive z side and 4
  // for the lower y side. Child 6 is therefore low x, low y and high z.
  const Vector3 centres[8] = {{-2.5f, 2.5f, -2.5f}, {2.5f, 2.5f, -2.5f},   {-2.5f, 2.5f, 2.5f},
                              {2.5f, 2.5f, 2.5f},   {-2.5f, -2.5f, -2.5f}, {2.5f, -2.5f, -2.5f},
                              {-2.5f, -2.5f, 2.5f}, {2.5f, -2.5f, 2.5f}};
  for (int i = 0; i < 8; ++i) {
    // A child has half the edge, 5, and the same looseness: 5 * 1.25 = 6.25. Neighbouring loose
    // boxes overlap.
    EXPECT_EQ(n.ChildBounds(i), Cube(centres[i], 6.25f)) << "child " << i;
  }
}

TEST(BoundsOctreeNodeLayout, BestFitChildOfPoints) {
  const Node n(10, 1, 1.25f, {1, 1, 1});
  struct Case {
    Vector3 p;
    int child;
  };
  // A point on a dividing plane goes to the low side in x and z but to the upper side in y. For
  // (2,1,2) around the centre (1,1,1), x and z each set their bit and y sets none, which gives 1 +
  // 2 = 3.
  const Case cases[] = {
      {{1, 1, 1}, 0},  // own centre: on every dividing plane
      {{1, 0, 1}, 4}, {{2, 1, 2}, 3}, {{2, 1, 1}, 1}, {{1, 1, 2}, 2},
      {{2, 0, 2}, 7}, {{0, 2, 0}, 0}, {{0, 0, 2}, 6}, {{2, 0, 0}, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(n.BestFitChild(c.p), c.child);
}

TEST(BoundsOctreeNodeAdd, AcceptsItsOwnLooseBoxAndRefusesMore) {
  Node n(10, 1, 1.25f, {0, 0, 0});
  // A box equal to the loose box is accepted, so the limit is inclusive.
  EXPECT_TRUE(n.Add(1, n.GetBounds()));
  EXPECT_FALSE(n.Add(2, Cube({0, 0, 0}, 12.51f)));
  // Small enough in size, but it reaches x = 6 + 0.55 = 6.55, past the loose face at 6.25.
  EXPECT_FALSE(n.Add(3, Cube({6, 0, 0}, 1.1f)));
  EXPECT_EQ(Ids(n), (std::vector<int>{1}));
}

TEST_F(SplitNode, EightStayAndTheNinthSplits) {
  // The children would have an edge of 4, exactly the minimum, so a split is still allowed.
  Node n(8, 4, 1.0f, {0, 0, 0});
  Fill(n, 8);
  EXPECT_FALSE(n.HasChildren());
  ASSERT_TRUE(n.Add(8, Cube(Octant(0), 1)));
  ASSERT_TRUE(n.HasChildren());
  EXPECT_TRUE(n.Objects().empty());
  // Handed down from the last entry to the first, then the new one.
  EXPECT_EQ(Ids(n.Child(0)), (std::vector<int>{0, 8}));
  for (int i = 1; i < 8; ++i) EXPECT_EQ(Ids(n.Child(i)), (std::vector<int>{i}));
}

TEST_F(SplitNode, TooSmallToSplitKeepsEverything) {
  // Half of 7.9 is 3.95, below the minimum of 4, so the node stays a leaf however many entries it
  // takes.
  Node n(7.9f, 4, 1.0f, {0, 0, 0});
  Fill(n, 12);
  EXPECT_FALSE(n.HasChildren());
  EXPECT_EQ(n.Objects().size(), 12u);
}

TEST_F(SplitNode, EntriesAcrossTheCentreStayAtTheNode) {
  Node n(8, 1, 1.0f, {0, 0, 0});
  Fill(n, 3);
  ASSERT_TRUE(n.Add(100, Cube({0, 0, 0}, 1)));  // spans all three dividing planes
  // With the three filled first and entry 100, these five make nine, so the last one triggers the
  // split.
  for (int i = 3; i < 8; ++i) ASSERT_TRUE(n.Add(i, Cube(Octant(i), 1)));
  ASSERT_TRUE(n.HasChildren());
  // These boxes span x from -0.25 to 1.25. At looseness 1 the child boxes end at the dividing
  // plane, so none can hold them and the node keeps more than eight entries of its own.
  for (int i = 101; i < 111; ++i) ASSERT_TRUE(n.Add(i, Cube({0.5f, -0.5f, 0}, 1.5f)));
  std::vector<int> expected{100};
  for (int i = 101; i < 111; ++i) expected.push_back(i);
  EXPECT_EQ(Ids(n), expected);
}

TEST(BoundsOctreeNodeAdd, LooseBoxLetsAnOffCentreEntrySink) {
  // With looseness 1.25 child 0's loose box reaches x = 0.5, so a box touching that face fits.
  Node n(8, 1, 1.25f, {0, 0, 0});
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(n.Add(i, Cube(ChildOffset(i, 2.0f), 1)));
  // A centre at x = 0 and z = 0 counts as the low side and y = 0.5 as the upper, so child 0 is the
  // best fit. The box ends at x = 0.5, right on that child's loose face.
  ASSERT_TRUE(n.Add(8, Cube({0, 0.5f, 0}, 1)));
  ASSERT_TRUE(n.HasChildren());
  EXPECT_TRUE(n.Objects().empty());
  EXPECT_EQ(Ids(n.Child(0)), (std::vector<int>{0, 8}));
}

TEST_F(SplitNode, MergeKeepsOwnEntriesThenChildrenLastToFirst) {
  Node n(8, 1, 1.0f, {0, 0, 0});
  Fill(n, 9);
  ASSERT_TRUE(n.Add(100, Cube({0, 0, 0}, 1)));
  // Ten entries drop to nine here and to eight with the next removal, which is the largest number
  // a single node holds before it splits.
  ASSERT_TRUE(n.Remove(5));
  EXPECT_TRUE(n.HasChildren()) << "nine entries left: no merge";
  ASSERT_TRUE(n.Remove(6, Cube(Octant(6), 1)));
  EXPECT_FALSE(n.HasChildren());
  // Children are taken from 0 to 7, but each child's own list is read backwards, so child 0 gives
  // 8 before 0.
  EXPECT_EQ(Ids(n), (std::vector<int>{100, 8, 0, 1, 2, 3, 4, 7}));
}

TEST(BoundsOctreeNodeRemove, NoMergeWhileAChildHasChildren) {
  Node n(8, 1, 1.0f, {0, 0, 0});
  std::vector<Node> children = EmptyChildren(n);
  // Gives child 0 children of its own. All of them are empty, so the node is far below the merge
  // limit and only the extra level prevents the merge.
  children[0].SetChildren(EmptyChildren(children[0]));
  n.SetChildren(std::move(children));
  ASSERT_TRUE(n.Add(1, Cube(ChildOffset(1, 2.0f), 1)));
  ASSERT_TRUE(n.Remove(1));
  EXPECT_TRUE(n.HasChildren());
}

TEST(BoundsOctreeNodeRemove, RemovesOneEntryPerCall) {
  Node n(10, 1, 1.25f, {0, 0, 0});
  n.Add(7, Cube({1, 1, 1}, 1));
  n.Add(3, Cube({2, 2, 2}, 1));
  n.Add(7, Cube({-1, -1, -1}, 1));
  EXPECT_TRUE(n.Remove(7));
  // The later entries move up and keep their order, so the remaining 7 now stands at index 1.
  EXPECT_EQ(n.Objects()[1].Bounds, Cube({-1, -1, -1}, 1)) << "the first match goes first";
  EXPECT_TRUE(n.Remove(7));
  EXPECT_FALSE(n.Remove(7));
  EXPECT_EQ(Ids(n), (std::vector<int>{3}));
}

TEST_F(SplitNode, RemoveWithBoxSearchesOnlyItsPath) {
  Node n(8, 1, 1.0f, {0, 0, 0});
  Fill(n, 9);
  // Entry 2 lives in child 2; a box centred in octant 7 leads the search elsewhere.
  EXPECT_FALSE(n.Remove(2, Cube(Octant(7), 1)));
  EXPECT_FALSE(n.Remove(2, Cube({20, 0, 0}, 1))) << "outside the node";
  // The box only steers the search and need not equal the stored one. This smaller, shifted box
  // still leads into child 2, where the entry is matched by its id.
  EXPECT_TRUE(n.Remove(2, Cube(Octant(2) + Vector3{0.1f, 0, 0}, 0.2f)));
  // A search without a box confirms that the entry is gone from the whole node, not just from that
  // path.
  EXPECT_FALSE(n.Remove(2));
}

TEST_F(SplitNode, QueriesCountTouchingBoxes) {
  Node n(8, 1, 1.0f, {0, 0, 0});
  Fill(n, 9);
  // Entry 3 ends at x = 2.5 and this box starts there. Moving it by 1.01 instead of 1 opens a gap
  // of 0.01, and the hit is lost.
  const Bounds touching = Cube(Octant(3) + Vector3{1, 0, 0}, 1);  // shares a face with entry 3
  EXPECT_TRUE(n.IsColliding(touching));
  // The 42 shows that results are appended to the caller's list, which is not cleared first.
  std::vector<int> result{42};
  n.GetColliding(touching, result);
  EXPECT_EQ(result, (std::vector<int>{42, 3}));
  EXPECT_FALSE(n.IsColliding(Cube(Octant(3) + Vector3{1.01f, 0, 0}, 1)));
  // Pre-order: child 0 holds 0 and 8, then the other children in order.
  result.clear();
  n.GetColliding(Cube({0, 0, 0}, 8), result);
  EXPECT_EQ(result, (std::vector<int>{0, 8, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(SplitNode, RayDistanceLimits) {
  Node n(8, 1, 1.0f, {0, 0, 0});
  Fill(n, 8);
  const Ray inside({-2, 2, -2}, {1, 0, 0});  // starts inside entry 0
  struct Case {
    float maxDistance;
    std::vector<int> found;
  };
  // The limit is inclusive. Entry 0 contains the start, so its distance is 0. Entry 1 begins at x
  // = 1.5, which is 1.5 + 2 = 3.5 away, so a limit of 3.4 misses it. A negative limit finds
  // nothing, not even the box around the start.
  const Case cases[] = {{-0.1f, {}}, {0, {0}}, {3.4f, {0}}, {3.5f, {0, 1}}};
  for (const Case& c : cases) {
    std::vector<int> result;
    n.GetColliding(inside, result, c.maxDistance);
    EXPECT_EQ(result, c.found) << c.maxDistance;
    EXPECT_EQ(n.IsColliding(inside, c.maxDistance), !c.found.empty()) << c.maxDistance;
  }
  std::vector<int> result;
  n.GetColliding(Ray({-10, 2, -2}, {-1, 0, 0}), result, 100);
  EXPECT_TRUE(result.empty()) << "pointing away";
}

TEST_F(SplitNode, FrustumKeepsEntriesPartlyInside) {
  Node n(8, 1, 1.0f, {0, 0, 0});
  Fill(n, 9);
  std::vector<int> result;
  // The planes enclose x from 0 to 4. Odd octants are centred at x = 2. Boxes in even octants end
  // at x = -1.5, so entry 8, which lies in octant 0, is left out as well.
  n.GetWithinFrustum(testing::BoxPlanes({0, -4, -4}, {4, 4, 4}), result);
  EXPECT_EQ(result, (std::vector<int>{1, 3, 5, 7}));
}

TEST(BoundsOctreeNodeChildren, SetChildrenNeedsExactlyEight) {
  CapturedLog log;
  Node n(8, 1, 1.0f, {0, 0, 0});
  std::vector<Node> seven = EmptyChildren(n);
  seven.pop_back();
  // A block of the wrong length is refused as a whole: the error is logged and the node stays a
  // leaf.
  n.SetChildren(std::move(seven));
  EXPECT_FALSE(n.HasChildren());
  EXPECT_EQ(log.errors,
            (std::vector<std::string>{"Child octree array must be length 8. Was length: 7"}));
  n.SetChildren(EmptyChildren(n));
  EXPECT_TRUE(n.HasChildren());
  EXPECT_FALSE(n.HasAnyObjects());
}

// Each case builds a node of edge 20 at the origin (looseness 1.25) and shrinks it once.
struct ShrinkCase {
  const char* name;
  std::function<void(Node&)> build;
  float minLength;
  int expectChild;  // -1: the node itself comes back
  float expectLength;
  Vector3 expectCenter;
};

class BoundsShrink : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(BoundsShrink, ReturnsTheRightNode) {
  const ShrinkCase& c = GetParam();
  Node n(20, 1, 1.25f, {0, 0, 0});
  c.build(n);
  // Addresses are compared, so the result must be this very node or its child and not an equal
  // copy. The child still belongs to n and is valid only as long as n is.
  const Node* expected = c.expectChild < 0 ? &n : &n.Child(c.expectChild);
  const Node* got = n.ShrinkIfPossible(c.minLength);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(got->BaseLength(), c.expectLength);
  EXPECT_EQ(got->Center(), c.expectCenter);
}

// Both boxes lie wholly on the positive side of all three planes, the second spanning (5,3,2) to
// (7,5,4).
void AddInOctant3(Node& n) {
  n.Add(1, Cube({5, 5, 5}, 1));
  n.Add(2, Cube({6, 4, 3}, 2));
}

// Shrinking needs an edge of at least twice the minimum length: 20 passes for 10 but not for 10.1,
// which would need 20.2. A leaf that qualifies shrinks in place to edge 10, while a node with
// children returns the one child that holds everything.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundsShrink,
    ::testing::Values(ShrinkCase{"leaf_in_one_octant", AddInOctant3, 10, -1, 10, {5, 5, 5}},
                      ShrinkCase{"below_twice_min_length", AddInOctant3, 10.1f, -1, 20, {0, 0, 0}},
                      ShrinkCase{"empty", [](Node&) {}, 1, -1, 20, {0, 0, 0}},
                      ShrinkCase{"two_octants",
                                 [](Node& n) {
                                   AddInOctant3(n);
                                   n.Add(3, Cube({-5, 5, 5}, 1));
                                 },
                                 1,
                                 -1,
                                 20,
                                 {0, 0, 0}},
                      ShrinkCase{"too_big_for_its_octant",
                                 [](Node& n) {
                                   // At 13 wide the box fits the node's loose edge of 25 but not a
                                   // child's 12.5, so halving the node would lose it.
                                   n.Add(1, Cube({-5, 5, -5}, 13));
                                 },
                                 1,
                                 -1,
                                 20,
                                 {0, 0, 0}},
                      ShrinkCase{"children_all_empty",
                                 [](Node& n) { n.SetChildren(EmptyChildren(n)); },
                                 1,
                                 -1,
                                 20,
                                 {0, 0, 0}},
                      ShrinkCase{"one_child_holds_all",
                                 [](Node& n) {
                                   // The children must exist before the entry is added, so that it
                                   // sinks into child 7 and the node keeps none itself.
                                   n.SetChildren(EmptyChildren(n));
                                   n.Add(1, Cube({5, -5, 5}, 1));
                                 },
                                 1,
                                 7,
                                 10,
                                 {5, -5, 5}},
                      ShrinkCase{"two_children_hold",
                                 [](Node& n) {
                                   n.SetChildren(EmptyChildren(n));
                                   n.Add(1, Cube({5, -5, 5}, 1));
                                   n.Add(2, Cube({-5, -5, 5}, 1));
                                 },
                                 1,
                                 -1,
                                 20,
                                 {0, 0, 0}},
                      ShrinkCase{"own_entries_and_child_differ",
                                 [](Node& n) {
                                   // Added before the children exist, so it stays in the node's
                                   // own list although child 0 could hold it. Entry 2 then sinks
                                   // into child 5, and the two octants disagree.
                                   n.Add(1, Cube({-5, 5, -5}, 1));
                                   n.SetChildren(EmptyChildren(n));
                                   n.Add(2, Cube({5, -5, -5}, 1));
                                 },
                                 1,
                                 -1,
                                 20,
                                 {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoundsShrink, InPlaceShrinkKeepsEntries) {
  Node n(20, 1, 1.25f, {0, 0, 0});
  AddInOctant3(n);
  ASSERT_EQ(n.ShrinkIfPossible(10), &n);
  EXPECT_EQ(Ids(n), (std::vector<int>{1, 2}));
  EXPECT_EQ(n.GetBounds(), Cube({5, 5, 5}, 12.5f));
  // The child boxes follow the new centre and edge: each is offset by 2.5 from (5,5,5) and
  // measures 5 * 1.25 = 6.25.
  EXPECT_EQ(n.ChildBounds(0), Cube({2.5f, 7.5f, 2.5f}, 6.25f));
}

TEST(BoundsOctreeNodeDraw, ColoursByDepthAndEndsWhite) {
  testing::RecordedDraw draw;
  Node n(10, 1, 1.0f, {0, 0, 0});
  n.Add(1, Cube({1, 1, 1}, 2));
  n.DrawAllBounds(0);
  n.DrawAllObjects();
  // Each of the two draw calls ends by setting white again, so whatever is drawn next is not
  // tinted.
  EXPECT_EQ(draw.calls, (std::vector<std::string>{"color 0 0 1 1", "wire (0,0,0) (10,10,10)",
                                                  "color 1 1 1 1", "color 0 0.5 0.5 0.25",
                                                  "solid (1,1,1) (2,2,2)", "color 1 1 1 1"}));
  draw.calls.clear();
  n.SetChildren(EmptyChildren(n));
  n.DrawAllBounds(0);
  // Three calls for the node itself and three for each of its eight children give 27.
  ASSERT_EQ(draw.calls.size(), 3u + 8 * 3);
  // One level down, red has risen from 0 to 1/7 and blue has fallen from 1 to 6/7.
  EXPECT_EQ(draw.calls[2], "color 0.14285715 0 0.85714287 1");
  EXPECT_EQ(draw.calls[3], "wire (-2.5,2.5,-2.5) (5,5,5)");
}

}  // namespace
}  // namespace hd::octree
