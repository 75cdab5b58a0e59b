// Long random sequences against a brute-force list, with whole-tree checks after each change.
#include <gtest/gtest.h>

#include "bounds_differential.h"
#include "choices.h"
#include "point_differential.h"

namespace hd::octree::testing {
namespace {

constexpr std::uint32_t kSeeds = 32;
constexpr int kSteps = 1500;

template <typename Run>
void RunSeeds() {
  int refused = 0;
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    RandomChoices in(seed);
    Run run(in);
    EXPECT_EQ(run.Run(kSteps), "") << "seed " << seed;
    refused += run.Refused();
  }
  EXPECT_GT(refused, 0) << "no run reached the growth limit";
}

TEST(Differential, BoundsOctreeMatchesBruteForce) {
  RunSeeds<BoundsDifferential>();
}
TEST(Differential, PointOctreeMatchesBruteForce) {
  RunSeeds<PointDifferential>();
}

// One long run each, so that trees get deep and go through many merges and shrinks.
TEST(DifferentialLong, BothTreesOverManySteps) {
  RandomChoices boundsIn(20260101);
  BoundsDifferential bounds(boundsIn);
  EXPECT_EQ(bounds.Run(15000), "");
  RandomChoices pointIn(20260102);
  PointDifferential points(pointIn);
  EXPECT_EQ(points.Run(15000), "");
}

}  // namespace
}  // namespace hd::octree::testing
