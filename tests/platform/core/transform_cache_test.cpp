// World values of transforms are kept between calls: every way of changing a local value, a
// parent or a grandparent must show in the descendants' world values at once, equal to the
// product of the chain of local matrices.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"

namespace hd {
namespace {

// What the chain gives when multiplied out from scratch.
glm::mat4 ChainMatrix(const Transform& t) {
  // Walks upwards and multiplies each parent on the left, giving top * mid * leaf for the leaf. It
  // reads local matrices and parent links alone, so a stale world value cannot slip into the
  // expected result.
  glm::mat4 m = t.LocalMatrix();
  for (const Transform* p = t.parent(); p; p = p->parent()) m = p->LocalMatrix() * m;
  return m;
}

// The tolerance is absolute, which suits the small coordinates used here. A NaN in either matrix
// makes the comparison false.
bool Near(const glm::mat4& a, const glm::mat4& b) {
  for (int c = 0; c < 4; ++c) {
    if (!glm::all(glm::epsilonEqual(a[c], b[c], 1e-4f))) return false;
  }
  return true;
}

// Three levels, so that a change can be made at the leaf, at its parent or at its grandparent. The
// engine owns the objects, and the pointers are valid as long as the Tree exists.
struct Tree {
  Engine engine;
  Transform* top;
  Transform* mid;
  Transform* leaf;
  Transform* other;  // a second root to re-parent under
  Tree() {
    top = &engine.CreateObject("Top")->transform();
    mid = &engine.CreateObject("Mid", top)->transform();
    leaf = &engine.CreateObject("Leaf", mid)->transform();
    other = &engine.CreateObject("Other")->transform();
    // The leaf sits 2 units from mid, so turning mid about its y axis swings it sideways. The
    // scale of 2 on the second root makes a change of parent visible in size as well as in place.
    top->SetLocalPosition({1, 2, 3});
    mid->SetLocalEulerAngles({0, 90, 0});
    leaf->SetLocalPosition({0, 0, 2});
    other->SetLocalPosition({-5, 0, 0});
    other->SetLocalScale({2, 2, 2});
  }
};

struct Change {
  const char* what;
  // Makes one change and reads nothing back, so the checks that follow are the first reads after
  // it.
  std::function<void(Tree&)> apply;
};

class CacheTest : public ::testing::TestWithParam<Change> {};

TEST_P(CacheTest, DescendantsSeeEveryChangeAtOnce) {
  Tree t;
  // Read everything first so that all world values are cached.
  const glm::vec3 before = t.leaf->position();
  // Kept to show that the change gives the leaf a new version even when it was made further up the
  // chain.
  const std::uint64_t version = t.leaf->worldVersion();
  (void)t.leaf->rotation();
  (void)t.leaf->lossyScale();
  (void)t.leaf->WorldToLocal();

  GetParam().apply(t);

  // Worked out after the change and used as the reference for the checks below, each of which goes
  // through a different accessor.
  const glm::mat4 want = ChainMatrix(*t.leaf);
  EXPECT_TRUE(Near(t.leaf->LocalToWorld(), want)) << GetParam().what;
  EXPECT_TRUE(Near(t.leaf->WorldToLocal(), glm::inverse(want))) << GetParam().what;
  const glm::vec3 p = t.leaf->position();
  // The fourth column of the matrix holds the translation, which is the leaf's world position.
  EXPECT_TRUE(glm::all(glm::epsilonEqual(p, glm::vec3(want[3]), 1e-4f))) << GetParam().what;
  EXPECT_TRUE(glm::all(glm::epsilonEqual(t.leaf->TransformPoint({1, 0, 0}),
                                         glm::vec3(want * glm::vec4(1, 0, 0, 1)), 1e-4f)))
      << GetParam().what;
  // The leaf's own world position must come back as its local origin.
  EXPECT_TRUE(glm::all(glm::epsilonEqual(t.leaf->InverseTransformPoint(p), glm::vec3(0.0f), 1e-4f)))
      << GetParam().what;
  // The first column of the matrix is the leaf's x axis with scale included, so both sides are
  // normalised and only direction counts. That works with the uneven scale {3, 1, 2} because mid's
  // 90 degree turn leaves the axis along a world axis, where scaling cannot tilt it.
  const glm::vec3 x_axis = t.leaf->rotation() * glm::vec3(1, 0, 0);
  EXPECT_TRUE(glm::all(
      glm::epsilonEqual(glm::normalize(x_axis), glm::normalize(glm::vec3(want[0])), 1e-4f)))
      << GetParam().what;
  // Asks for a different version, not a larger one.
  EXPECT_NE(t.leaf->worldVersion(), version) << GetParam().what;
  EXPECT_NE(p, before) << GetParam().what << " should have moved the leaf";
}

// The changes reach the leaf from each level and through local setters, world setters and new
// parents. In the last one top keeps its local {1, 2, 3} under a root at {-5, 0, 0} with scale 2,
// so its world position becomes {-3, 4, 6} and the leaf's chain gains a fourth matrix.
INSTANTIATE_TEST_SUITE_P(
    Changes, CacheTest,
    ::testing::Values(Change{"top moved",
                             [](Tree& t) {
                               t.top->SetLocalPosition({4, 0, 0});
                             }},
                      Change{"top turned",
                             [](Tree& t) {
                               t.top->SetLocalEulerAngles({30, 0, 10});
                             }},
                      Change{"top scaled",
                             [](Tree& t) {
                               t.top->SetLocalScale({3, 1, 2});
                             }},
                      Change{"mid turned by quaternion",
                             [](Tree& t) {
                               t.mid->SetLocalRotation(QuatFromEuler({0, 45, 0}));
                             }},
                      Change{"mid rotated",
                             [](Tree& t) {
                               t.mid->Rotate({0, 0, 90});
                             }},
                      Change{"mid placed in the world",
                             [](Tree& t) {
                               t.mid->SetPosition({9, 9, 9});
                             }},
                      Change{"mid turned in the world",
                             [](Tree& t) {
                               t.mid->SetRotation(QuatFromEuler({90, 0, 0}));
                             }},
                      Change{"mid translated",
                             [](Tree& t) {
                               t.mid->Translate({0, 1, 0});
                             }},
                      Change{"leaf moved",
                             [](Tree& t) {
                               t.leaf->SetLocalPosition({0, 5, 0});
                             }},
                      // Keeping the local values under a new parent moves it in the world.
                      Change{"mid re-parented", [](Tree& t) { t.mid->SetParent(t.other, false); }},
                      Change{"top re-parented", [](Tree& t) { t.top->SetParent(t.other, false); }}),
    [](const auto& info) {
      std::string n = info.param.what;
      // Blanks and hyphens both turn into underscores, so "mid re-parented" becomes
      // "mid_re_parented".
      for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return n;
    });

TEST(CacheTest, RestingTransformsKeepTheirVersionAndWorldKeptReparentingStaysPut) {
  Tree t;
  const std::uint64_t v = t.leaf->worldVersion();
  // Neither a change in another tree nor a plain read higher up the chain may give the leaf a new
  // version; code that compares versions would otherwise redo work for nothing.
  t.other->SetLocalPosition({7, 7, 7});  // an unrelated tree
  (void)t.top->position();
  EXPECT_EQ(t.leaf->worldVersion(), v);

  const glm::mat4 before = t.leaf->LocalToWorld();
  // Keeping the world placement means new local values for mid. Its world position {1, 2, 3} under
  // a root at {7, 7, 7} with scale 2 becomes the local {-3, -2.5, -2}, and its local scale 0.5.
  t.mid->SetParent(t.other, true);
  EXPECT_TRUE(Near(t.leaf->LocalToWorld(), before)) << "kept where it was";
  // The chain now runs through other instead of top, so this checks the new local values as well
  // as the kept world matrix.
  EXPECT_TRUE(Near(t.leaf->LocalToWorld(), ChainMatrix(*t.leaf)));
  // Shifts the new parent by -7 on each axis. The leaf has to move with it, which shows that its
  // kept matrix is tied to the new chain and was not frozen by the move.
  t.other->SetLocalPosition({0, 0, 0});
  EXPECT_TRUE(Near(t.leaf->LocalToWorld(), ChainMatrix(*t.leaf)));
  EXPECT_FALSE(Near(t.leaf->LocalToWorld(), before)) << "follows its new parent";
}

}  // namespace
}  // namespace hd
