/*
 * Checks the box, ray and plane arithmetic that the trees' searches rest on, with exact expected
 * values. Touching counts as meeting throughout: a point on a face is contained, boxes sharing a
 * corner overlap, a ray grazing a face hits and a box touching a frustum plane passes. Several
 * cases sit exactly on a limit or just past it, so turning a closed comparison into an open one
 * fails here.
 */
#include "octree/geometry.h"

#include <gtest/gtest.h>

#include <limits>

#include "test_support.h"

// This suite also builds with the four-wide path turned off; make sure it really is.
#if defined(HORNDASH_OCTREE_NO_SIMD) && defined(HD_OCTREE_SSE)
#error "HORNDASH_OCTREE_NO_SIMD is set but the four-wide box test is still built"
#endif

namespace hd::octree {
namespace {

using testing::BoxPlanes;
using testing::Cube;

TEST(Bounds, CornersAndSizeFromCentreAndSize) {
  const Bounds b({1, 2, 3}, {2, 4, 6});
  EXPECT_EQ(b.Extents(), (Vector3{1, 2, 3}));
  EXPECT_EQ(b.Min(), (Vector3{0, 0, 0}));
  EXPECT_EQ(b.Max(), (Vector3{2, 4, 6}));
  EXPECT_EQ(b.Size(), (Vector3{2, 4, 6}));
}

TEST(Bounds, ContainmentIsClosed) {
  const Bounds b = Cube({0, 0, 0}, 2);
  struct Case {
    Vector3 p;
    bool inside;
  };
  const Case cases[] = {
      {{0, 0, 0}, true},        {{1, 0, 0}, true},        {{1, 1, 1}, true},
      {{-1, -1, -1}, true},     {{1.0001f, 0, 0}, false}, {{0, -1.0001f, 0}, false},
      {{0, 0, 1.0001f}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(b.Contains(c.p), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;
  }
}

TEST(Bounds, TouchingBoxesOverlap) {
  const Bounds a = Cube({0, 0, 0}, 2);
  struct Case {
    Bounds b;
    bool overlaps;
  };
  // The cube spans -1 to 1, so the one centred at x = 2 starts exactly at 1, while the one at
  // 2.001 leaves a gap. The last box overlaps on x and z but covers y from 4 to 6, and one
  // separating axis is enough.
  const Case cases[] = {
      {Cube({2, 0, 0}, 2), true},         // shared face
      {Cube({2, 2, 0}, 2), true},         // shared edge
      {Cube({2, 2, 2}, 2), true},         // shared corner
      {Cube({0, 0, 0}, 0.5f), true},      // inside
      {Cube({2.001f, 0, 0}, 2), false},   // gap on x
      {Cube({0, 0, -2.001f}, 2), false},  // gap on z
      {Bounds({0, 5, 0}, {10, 2, 10}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(a.Intersects(c.b), c.overlaps);
    EXPECT_EQ(c.b.Intersects(a), c.overlaps);
    // The form the searches use, four-wide where built so.
    EXPECT_EQ(a.Intersects(BoxCorners(c.b.Min(), c.b.Max())), c.overlaps);
    EXPECT_EQ(c.b.Intersects(BoxCorners(a.Min(), a.Max())), c.overlaps);
  }
}

TEST(Bounds, RayDistanceIsSmallestNonNegativeT) {
  const Bounds b = Cube({0, 0, 0}, 2);
  struct Case {
    const char* name;
    Ray ray;
    bool hits;
    float distance;
  };
  // Distances are measured along the unit direction: with {3, 0, 0} the answer is still 4, not
  // 4/3. The diagonal ray enters at (-1, -1, 0), two units along both x and y, hence 2 * sqrt(2).
  const Case cases[] = {
      {"from outside", Ray({-5, 0, 0}, {1, 0, 0}), true, 4},
      {"unnormalised direction", Ray({-5, 0, 0}, {3, 0, 0}), true, 4},
      {"origin inside", Ray({0.5f, 0, 0}, {0, 1, 0}), true, 0},
      {"origin on a face", Ray({1, 0, 0}, {1, 0, 0}), true, 0},
      {"pointing away", Ray({-5, 0, 0}, {-1, 0, 0}), false, 0},
      {"parallel outside", Ray({-5, 2, 0}, {1, 0, 0}), false, 0},
      {"grazing a face", Ray({-5, 1, 0}, {1, 0, 0}), true, 4},
      {"diagonal", Ray({-3, -3, 0}, {1, 1, 0}), true, 2.828427f},
  };
  for (const Case& c : cases) {
    // No case expects -1, so a hit that leaves the distance unset fails.
    float d = -1;
    EXPECT_EQ(b.IntersectRay(c.ray, d), c.hits) << c.name;
    if (c.hits) {
      EXPECT_NEAR(d, c.distance, 1e-5f) << c.name;
    }
  }
}

TEST(Bounds, RayMissesABoxOfNegativeSize) {
  const Ray diagonal({-10, -10, -10}, {1, 1, 1});
  EXPECT_TRUE(Bounds({0, 0, 0}, {0, 0, 0}).IntersectRay(diagonal)) << "a point on the ray";
  // Size -1 puts Min().x at 0.5 and Max().x at -0.5; one such axis is enough for a miss.
  EXPECT_FALSE(Bounds({0, 0, 0}, {-1, 2, 2}).IntersectRay(diagonal));
  EXPECT_FALSE(Bounds({0, 0, 0}, {2, 2, -0.001f}).IntersectRay(diagonal));
  EXPECT_FALSE(Bounds({0, 0, 0}, {-2, -2, -2}).IntersectRay(Ray({0, 0, 0}, {1, 0, 0})));
}

TEST(Ray, NormalisesDirectionAndKeepsZero) {
  const Ray r({1, 2, 3}, {0, 0, 10});
  EXPECT_EQ(r.direction, (Vector3{0, 0, 1}));
  EXPECT_EQ(Ray({0, 0, 0}, {0, 0, 0}).direction, (Vector3{0, 0, 0}));
}

TEST(Bounds, ExpandMovesEachFaceByHalf) {
  Bounds b = Cube({1, 1, 1}, 2);
  // The amount is added to the whole size, so z goes from 2 to 8 and each z face moves by 3.
  b.Expand({2, 4, 6});
  EXPECT_EQ(b.Center(), (Vector3{1, 1, 1}));
  EXPECT_EQ(b.Size(), (Vector3{4, 6, 8}));
  b.SetSize({2, 2, 2});
  EXPECT_EQ(b, Cube({1, 1, 1}, 2));
  EXPECT_EQ(b.ClosestPoint({5, 0.5f, -3}), (Vector3{2, 0.5f, 0}));
}

TEST(Frustum, BoxPartlyInsideEveryPlanePasses) {
  const auto planes = BoxPlanes({0, 0, 0}, {10, 10, 10});
  EXPECT_TRUE(FrustumOverlapsBox(planes, Cube({5, 5, 5}, 1)));
  EXPECT_TRUE(FrustumOverlapsBox(planes, Cube({10.5f, 5, 5}, 1)));  // straddles x = 10
  EXPECT_TRUE(FrustumOverlapsBox(planes, Cube({11, 5, 5}, 2)));     // touches x = 10
  // Starts at x = 11.5, wholly outside one plane, which is enough to reject it.
  EXPECT_FALSE(FrustumOverlapsBox(planes, Cube({12, 5, 5}, 1)));
  EXPECT_FALSE(FrustumOverlapsBox(planes, Cube({5, -2, 5}, 1)));
}

}  // namespace
}  // namespace hd::octree
