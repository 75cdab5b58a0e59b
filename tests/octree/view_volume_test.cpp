// The frustum test against a camera's view volume: exact for the convex volume the planes
// bound, not only plane by plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <cmath>
#include <string>
#include <vector>

#include "octree/bounds_octree.h"
#include "octree/child_layout.h"
#include "octree/geometry.h"
#include "test_support.h"

namespace hd::octree {
namespace {

using testing::Cube;

// A camera at the origin looking along +z, near 1, far 10, a half-width and half-height of
// z / 2: corners (+-0.5, +-0.5, 1) and (+-5, +-5, 10). The side planes lean outward, so
// the angles at the far face are acute.
struct Camera {
  std::array<Plane, 6> FrustumPlanes() const {
    return {Plane{{0, 0, 1}, -1},    Plane{{0, 0, -1}, 10},  Plane{{1, 0, 0.5f}, 0},
            Plane{{-1, 0, 0.5f}, 0}, Plane{{0, 1, 0.5f}, 0}, Plane{{0, -1, 0.5f}, 0}};
  }
};

struct Case {
  const char* where;
  Vector3 centre;
  float edge;
};

// One cube just past each corner and each edge of the volume, sharing no point with it.
// Those past the far corners and far edges are on the inner side of every plane taken
// alone; near the other features the single planes already tell.
const Case kOutside[] = {
    {"near+left+bottom", {-0.41f, -0.58f, 0.73f}, 0.44f},
    {"near+left+top", {-0.41f, 0.46f, 0.72f}, 0.44f},
    {"near+right+bottom", {0.41f, -0.61f, 0.74f}, 0.42f},
    {"near+right+top", {0.67f, 0.48f, 0.76f}, 0.38f},
    {"far+left+bottom", {-5.88f, -5.18f, 10.1f}, 1.18f},
    {"far+left+top", {-5.1f, 5.27f, 10.09f}, 0.34f},
    {"far+right+bottom", {5.41f, -5.65f, 10.47f}, 1.0f},
    {"far+right+top", {5.15f, 5.21f, 10.16f}, 0.36f},
    {"near+left", {-0.78f, 0.1f, 0.96f}, 0.32f},
    {"near+bottom", {-0.03f, -0.7f, 0.78f}, 0.36f},
    {"near+top", {0.21f, 0.5f, 0.78f}, 0.36f},
    {"near+right", {0.78f, 0.11f, 0.97f}, 0.32f},
    {"left+bottom", {-3.4f, -3.48f, 5.7f}, 0.68f},
    {"left+top", {-3.73f, 2.92f, 5.52f}, 1.04f},
    {"right+bottom", {2.64f, -2.54f, 4.53f}, 0.4f},
    {"right+top", {3.13f, 3.36f, 4.81f}, 1.02f},
    {"far+left", {-5.47f, -0.11f, 10.35f}, 0.76f},
    {"far+bottom", {0.27f, -5.12f, 10.07f}, 0.16f},
    {"far+top", {-0.14f, 5.25f, 10.08f}, 0.32f},
    {"far+right", {5.19f, -0.21f, 10.09f}, 0.22f},
};

// Cubes that share at least a point with the volume; touching counts.
const Case kInside[] = {
    {"on the far face", {0, 0, 10.5f}, 1},
    {"on the near face", {0, 0, 0.75f}, 0.5f},
    {"along the right face", {3, 0, 4.5f}, 1},
    {"at a far corner", {5.5f, 5.5f, 10.5f}, 1},
    {"at a near corner", {0.75f, 0.75f, 0.75f}, 0.5f},
    {"along a far edge", {0, 5.5f, 10.5f}, 1},
    {"well inside", {0, 0, 5}, 1},
    {"straddling the far face", {4, 4, 10}, 1},
    {"around the whole volume", {0, 0, 5}, 30},
};

// The same camera turned about y and then x, so that no plane is parallel to a box axis.
// Each cube lies past an edge, passes every plane on its own and overlaps the volume's
// extent on x, y and z: only an axis made from a box edge and an edge of the volume
// separates it.
const std::array<Plane, 6> kTilted{
    Plane{{0.800000012f, -0.55384618f, 0.230769232f}, -1},
    Plane{{-0.800000012f, 0.55384618f, -0.230769232f}, 10},
    Plane{{1, 0.461538464f, -0.192307696f}, 0},
    Plane{{-0.200000003f, -1.01538467f, 0.423076928f}, 0},
    Plane{{0.400000006f, 0.107692309f, 1.03846157f}, 0},
    Plane{{0.400000006f, -0.661538482f, -0.807692289f}, 0},
};
const Case kPastTiltedEdges[] = {
    {"left+bottom", {0.52f, -7.23f, -0.13f}, 3.56f},
    {"near+top", {0.51f, -0.11f, 0.81f}, 0.48f},
    {"left+top", {1.27f, -3.68f, 6.64f}, 2.74f},
    {"near+right", {1.03f, 0.21f, 0.07f}, 0.52f},
    {"right+bottom", {4.99f, -0.43f, -3.67f}, 2.72f},
    {"right+top", {5.84f, 0.15f, 2.88f}, 0.16f},
    {"far+left", {5.0f, -9.94f, 3.59f}, 0.46f},
    {"far+bottom", {8.67f, -7.65f, -2.59f}, 0.78f},
    {"far+top", {8.28f, -3.54f, 7.33f}, 0.38f},
};

TEST(ViewVolume, BoxesPastEveryCornerAndEdgeAreOutside) {
  const auto planes = Camera().FrustumPlanes();
  for (const Case& c : kOutside) {
    EXPECT_FALSE(FrustumOverlapsBox(planes, Cube(c.centre, c.edge))) << c.where;
  }
  for (const Case& c : kPastTiltedEdges) {
    EXPECT_FALSE(FrustumOverlapsBox(kTilted, Cube(c.centre, c.edge))) << "tilted " << c.where;
  }
}

TEST(ViewVolume, BoxesSharingAPointAreInside) {
  const auto planes = Camera().FrustumPlanes();
  for (const Case& c : kInside) {
    EXPECT_TRUE(FrustumOverlapsBox(planes, Cube(c.centre, c.edge))) << c.where;
  }
}

TEST(ViewVolume, TreeSearchKeepsOnlyBoxesInside) {
  BoundsOctree<int> tree(4, {0, 0, 5}, 0.5f, 1.25f);
  std::vector<int> expected;
  int id = 0;
  for (const Case& c : kOutside) tree.Add(id++, Cube(c.centre, c.edge));
  for (const Case& c : kInside) {
    expected.push_back(id);
    tree.Add(id++, Cube(c.centre, c.edge));
  }
  std::vector<int> got = tree.GetWithinFrustum(Camera());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);
}

// Planes that bound no finite volume keep the plane-by-plane answer; planes that bound
// nothing at all keep no box.
TEST(ViewVolume, UnboundedAndEmptyVolumes) {
  const std::array<Plane, 2> slab{Plane{{1, 0, 0}, 0}, Plane{{-1, 0, 0}, 1}};  // 0 <= x <= 1
  EXPECT_TRUE(FrustumOverlapsBox(slab, Cube({0.5f, 100, -100}, 1)));
  EXPECT_FALSE(FrustumOverlapsBox(slab, Cube({3, 0, 0}, 1)));
  std::array<Plane, 6> empty = testing::BoxPlanes({0, 0, 0}, {1, 1, 1});
  empty[1] = Plane{{-1, 0, 0}, -2};  // x <= -2 against x >= 0
  EXPECT_FALSE(FrustumOverlapsBox(empty, Cube({0, 0, 0}, 100)));
}

// The eight children of a regular block, tested at once, get exactly the answers each
// child's own box gets, for volumes of every kind and blocks around, across and inside
// them, including blocks whose child boxes only touch a face.
TEST(ViewVolume, ChildrenAtOnceAnswerAsEachChildAlone) {
  struct Volume {
    const char* what;
    std::vector<Plane> planes;
  };
  const auto camera = Camera().FrustumPlanes();
  const auto box = testing::BoxPlanes({-2, -1, 0}, {2, 3, 4});
  std::array<Plane, 6> empty = box;
  empty[1] = Plane{{-1, 0, 0}, -3};
  const Volume volumes[] = {
      {"camera", {camera.begin(), camera.end()}},
      {"tilted", {kTilted.begin(), kTilted.end()}},
      {"box", {box.begin(), box.end()}},
      {"slab", {Plane{{1, 0, 0}, 0}, Plane{{-1, 0, 0}, 1}}},
      {"empty", {empty.begin(), empty.end()}},
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> where(-12.0f, 12.0f);
  const float edges[] = {0.5f, 2, 4, 16, 40};
  const float loosenesses[] = {1.0f, 1.1f, 1.25f, 2.0f};
  for (const Volume& v : volumes) {
    const ViewVolume volume(v.planes);
    int mismatches = 0;
    int hits = 0;
    for (int n = 0; n < 4000; ++n) {
      // Half of the blocks on the half-unit grid, where child faces meet the box's planes.
      Vector3 centre{where(rng), where(rng), where(rng)};
      if (n % 2 == 0) {
        centre = {std::round(centre.x * 2) / 2, std::round(centre.y * 2) / 2,
                  std::round(centre.z * 2) / 2};
      }
      const float edge = edges[n % 5];
      const float looseness = loosenesses[(n / 5) % 4];
      const float quarter = edge * 0.25f;
      const float h = (looseness * (edge * 0.5f)) * 0.5f;
      const unsigned mask = volume.OverlapsChildren(centre, quarter, h);
      for (int i = 0; i < 8; ++i) {
        const Bounds child = Bounds::FromExtents(centre + ChildOffset(i, quarter), {h, h, h});
        const bool alone = volume.Overlaps(child);
        hits += alone ? 1 : 0;
        if (alone != (((mask >> i) & 1u) != 0)) ++mismatches;
      }
    }
    EXPECT_EQ(mismatches, 0) << v.what;
    if (std::string(v.what) != "empty") {
      EXPECT_GT(hits, 0) << v.what << ": no block reached it";
    }
  }
}

}  // namespace
}  // namespace hd::octree
