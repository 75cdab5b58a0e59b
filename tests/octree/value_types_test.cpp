// Stored types with owned memory: splits, merges, growth and shrinking must move every
// entry exactly once (the sanitizer build catches leaks and double frees).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "octree/bounds_octree.h"
#include "octree/point_octree.h"
#include "test_support.h"

namespace hd::octree {
namespace {

using testing::Cube;

// At least 31 characters, more than the common standard libraries keep inside the string object,
// so each value owns heap memory.
std::string Name(int i) {
  return "entry number " + std::to_string(i) + " with a long name";
}

// 7, 5 and 11 share no factor, so positions repeat only after 385 ids and the 300 used here are
// all distinct.
Vector3 Spot(int i) {
  return {static_cast<float>(i % 7) * 3 - 9, static_cast<float>(i % 5) * 4 - 8,
          static_cast<float>(i % 11) * 2 - 10};
}

TEST(OwnedValues, BoundsTreeKeepsStringsThroughSplitsAndMerges) {
  BoundsOctree<std::string> tree(4, {0, 0, 0}, 0.5f, 1.25f);
  for (int i = 0; i < 200; ++i) tree.Add(Name(i), Cube(Spot(i), 0.5f));
  tree.Add(Name(999), Cube({300, 0, 0}, 1));  // grows the root
  EXPECT_EQ(tree.Count(), 201);
  std::vector<std::string> hits;
  // Reaches 500 to each side, far enough to include the entry at x = 300.
  tree.GetColliding(hits, Cube({0, 0, 0}, 1000));
  EXPECT_EQ(hits.size(), 201u);
  EXPECT_NE(std::find(hits.begin(), hits.end(), Name(17)), hits.end());
  for (int i = 0; i < 200; i += 2) EXPECT_TRUE(tree.Remove(Name(i))) << i;
  // Even ids were removed by value alone; the odd ones go by value and box, so both forms empty
  // the tree together.
  for (int i = 1; i < 200; i += 2) EXPECT_TRUE(tree.Remove(Name(i), Cube(Spot(i), 0.5f))) << i;
  EXPECT_TRUE(tree.Remove(Name(999)));
  EXPECT_EQ(tree.Count(), 0);
  EXPECT_FALSE(tree.IsColliding(Cube({0, 0, 0}, 1000)));
}

TEST(OwnedValues, PointTreeKeepsSharedPointersThroughSplitsAndMerges) {
  std::vector<std::shared_ptr<int>> values;
  for (int i = 0; i < 300; ++i) values.push_back(std::make_shared<int>(i));
  {
    PointOctree<std::shared_ptr<int>> tree(2, {0, 0, 0}, 0.25f);
    for (int i = 0; i < 300; ++i) tree.Add(values[static_cast<std::size_t>(i)], Spot(i));
    // One reference in the vector and one in the tree.
    EXPECT_EQ(values[5].use_count(), 2) << "stored once, not copied around";
    EXPECT_EQ(tree.GetAll().size(), 300u);
    for (int i = 0; i < 300; i += 3)
      EXPECT_TRUE(tree.Remove(values[static_cast<std::size_t>(i)], Spot(i))) << i;
    EXPECT_EQ(values[0].use_count(), 1);
    EXPECT_EQ(tree.Count(), 200);
  }
  // Id 1 is not a multiple of 3, so it was still stored when the tree went out of scope.
  EXPECT_EQ(values[1].use_count(), 1) << "the tree released what it held";
}

}  // namespace
}  // namespace hd::octree
