// Transforms: the z-then-x-then-y Euler convention, world/local conversion, re-parenting.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/core/engine.h"

namespace hd {
namespace {

// Checks the Euler angle conversions and the parent-child behaviour of Transform. The table cases
// rotate one vector and compare it with a worked result, then rebuild the rotation from the angles
// read back. The tree tests each build objects in their own Engine, so no state passes between
// them. Comparisons go through Near, which applies eps to each component separately, not to the
// distance.
bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  return glm::all(glm::epsilonEqual(a, b, eps));
}

struct EulerCase {
  glm::vec3 euler;
  glm::vec3 in;
  glm::vec3 out;
};

class EulerTable : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerTable, RotatesAboutZThenXThenY) {
  const auto& c = GetParam();
  const glm::vec3 got = QuatFromEuler(c.euler) * c.in;
  EXPECT_TRUE(Near(got, c.out)) << got.x << " " << got.y << " " << got.z;
  // Reading the angles back gives the same rotation.
  EXPECT_TRUE(Near(QuatFromEuler(EulerFromQuat(QuatFromEuler(c.euler))) * c.in, c.out));
}

// The last case turns x by 90, which takes +z to -y; the 30 about y then leaves a vector on the y
// axis alone. Angles read back there need not be the same triple, so the test compares rotated
// vectors.
INSTANTIATE_TEST_SUITE_P(
    Cases, EulerTable,
    ::testing::Values(EulerCase{{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},   // yaw right
                      EulerCase{{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // pitch down
                      EulerCase{{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},   // roll
                      // z first (x -> y), then x (y -> z): x ends on z. The other order
                      // would leave it on y.
                      EulerCase{{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
                      EulerCase{{30, 45, 60}, {0, 0, 0}, {0, 0, 0}},
                      EulerCase{{90, 30, 0}, {0, 0, 1}, {0, -1, 0}}));  // gimbal lock

TEST(EulerRoundTrip, AnglesInRangeComeBackAsTheyWere) {
  const glm::vec3 e(20, 250, 310);
  const glm::vec3 back = EulerFromQuat(QuatFromEuler(e));
  EXPECT_TRUE(Near(back, e, 1e-2f)) << back.x << " " << back.y << " " << back.z;
}

TEST(TransformTree, DetachingKeepsTheWorldPose) {
  Engine engine;
  GameObject* parent = engine.CreateObject("P");
  GameObject* child = engine.CreateObject("C", &parent->transform());
  parent->transform().SetLocalPosition({10, 0, 0});
  parent->transform().SetLocalEulerAngles({0, 90, 0});
  parent->transform().SetLocalScale({2, 2, 2});
  child->transform().SetLocalPosition({0, 0, 1});
  // Local (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0), then moved by 10 to
  // (12, 0, 0).
  const glm::vec3 world = child->transform().position();
  EXPECT_TRUE(Near(world, {12, 0, 0}));
  child->transform().SetParent(nullptr);
  EXPECT_TRUE(Near(child->transform().position(), world));
  EXPECT_TRUE(Near(child->transform().lossyScale(), {2, 2, 2}));
  EXPECT_EQ(parent->transform().childCount(), 0u);

  // The local (12, 0, 0) left by the detach is now read in the parent's space, so the child's
  // world place changes.
  child->transform().SetParent(&parent->transform(), /*keep_world=*/false);
  EXPECT_TRUE(Near(child->transform().localPosition(), {12, 0, 0})) << "local values kept";
  EXPECT_EQ(parent->transform().Find("C"), &child->transform());
  EXPECT_EQ(parent->transform().Find("C/D"), nullptr);
  // A cycle is refused.
  parent->transform().SetParent(&child->transform());
  EXPECT_EQ(parent->transform().parent(), nullptr);
}

TEST(TransformTree, WorldPositionAndInversePointsAgree) {
  Engine engine;
  GameObject* a = engine.CreateObject("A");
  a->transform().SetLocalPosition({1, 2, 3});
  a->transform().SetLocalEulerAngles({10, 20, 30});
  const glm::vec3 p(4, -5, 6);
  EXPECT_TRUE(Near(a->transform().InverseTransformPoint(a->transform().TransformPoint(p)), p));
  a->transform().SetPosition({7, 7, 7});
  EXPECT_TRUE(Near(a->transform().position(), {7, 7, 7}));
}

}  // namespace
}  // namespace hd
