// Primitive meshes and the geometry the renderer derives from transforms: winding, normals,
// sizes, renderer boxes, the camera's handedness and view planes.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitive.h"
#include "platform/window/presentation.h"

namespace hd {
namespace {

// A primitive with the corners of the box its unscaled mesh must fill.
struct Shape {
  Primitive p;
  glm::vec3 lo, hi;
};
// Capsule and cylinder are 2 high and the others at most 1, all centred on the origin; the facing
// check below relies on that centring.
const Shape kShapes[] = {
    {Primitive::Box, glm::vec3(-0.5f), glm::vec3(0.5f)},
    {Primitive::Sphere, glm::vec3(-0.5f), glm::vec3(0.5f)},
    {Primitive::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
    {Primitive::Cylinder, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
    {Primitive::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {Primitive::Plane, {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}},
};

TEST(PrimitiveTest, MeshesAreClosedOutwardFacingAndUnitSized) {
  // Every detail level, then the shadow meshes.
  for (int detail = 0; detail <= kDetailLevels; ++detail) {
    for (const auto& s : kShapes) {
      // Valid levels run from 0 to kDetailLevels - 1, so the one past the end stands for the
      // shadow mesh.
      const bool shadow = detail == kDetailLevels;
      const MeshData m = shadow ? BuildShadowPrimitive(s.p) : BuildPrimitive(s.p, detail);
      const std::string name = std::string(PrimitiveName(s.p)) +
                               (shadow ? " shadow" : " detail " + std::to_string(detail));
      ASSERT_EQ(m.positions.size(), m.normals.size()) << name;
      ASSERT_EQ(m.indices.size() % 3, 0u) << name;
      for (int i = 0; i < 3; ++i) {
        // These are the bounds stored in the mesh data, not bounds worked out here from the
        // positions.
        EXPECT_NEAR(m.min[i], s.lo[i], 1e-4f) << name << " axis " << i;
        EXPECT_NEAR(m.max[i], s.hi[i], 1e-4f) << name << " axis " << i;
      }
      int faces = 0;
      for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                        c = m.positions[m.indices[t + 2]];
        // The cross product points to the side from which a, b, c run counter-clockwise: (0,0,0),
        // (1,0,0), (0,1,0) gives +z. Its length is twice the triangle's area.
        const glm::vec3 n = glm::cross(b - a, c - a);
        // A triangle without area has no direction, so the strict comparisons below would fail on
        // it.
        if (glm::length(n) < 1e-7f) continue;  // the pinched triangles at the poles
        ++faces;
        const glm::vec3 centroid = (a + b + c) / 3.0f;
        // Counter-clockwise seen from outside (right-handed), on every convex shape.
        if (s.p != Primitive::Plane) {
          // With the origin inside the shape, an outward normal leans the same way as the
          // centroid. The plane passes through the origin, where this product is 0, so it is left
          // out.
          EXPECT_GT(glm::dot(n, centroid), 0.0f) << name << " tri " << t;
        }
        // Smooth normals need not equal the face's, only lie on its side. For the plane this is
        // the one check of its facing.
        EXPECT_GT(glm::dot(n, m.normals[m.indices[t]]), 0.0f) << name << " tri " << t;
      }
      // Catches a mesh that is empty or whose triangles were all skipped, which would otherwise
      // pass.
      EXPECT_GT(faces, 0) << name;
      for (const auto& n : m.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-3f) << name;
    }
  }
}

TEST(PrimitiveTest, CoarseLevelsHaveFewerTrianglesOnlyWhereRound) {
  for (const auto& s : kShapes) {
    // Index counts stand in for triangle counts; the factor of three cancels in the comparisons.
    const auto full = BuildPrimitive(s.p, 0).indices.size();
    const auto coarse = BuildPrimitive(s.p, kDetailLevels - 1).indices.size();
    const bool round = s.p != Primitive::Box && s.p != Primitive::Plane;
    const auto shadow = BuildShadowPrimitive(s.p).indices.size();
    if (round) {
      EXPECT_LE(coarse * 2, full) << PrimitiveName(s.p);
      // A shadow needs only the outline: the round one of the coarse level, fewer rings.
      const bool rings = s.p == Primitive::Sphere || s.p == Primitive::Capsule;
      // Cross-multiplied to stay in integers: with rings the shadow may have at most three
      // quarters of the coarse indices, so 400 allows 300. Without rings it may have as many as
      // the coarse level.
      EXPECT_LE(shadow * (rings ? 4 : 1), coarse * (rings ? 3 : 1)) << PrimitiveName(s.p);
    } else {
      EXPECT_EQ(coarse, full) << PrimitiveName(s.p);
      EXPECT_EQ(shadow, full) << PrimitiveName(s.p);
    }
  }
  // Out-of-range levels clamp instead of failing.
  EXPECT_EQ(BuildPrimitive(Primitive::Sphere, 99).indices.size(),
            BuildPrimitive(Primitive::Sphere, kDetailLevels - 1).indices.size());
  EXPECT_EQ(BuildPrimitive(Primitive::Sphere, -1).indices.size(),
            BuildPrimitive(Primitive::Sphere, 0).indices.size());
}

TEST(PrimitiveTest, NamesRoundTripAndUnknownOnesAreRefused) {
  // An unknown name gives an empty optional, which never equals a value, so a failed lookup fails
  // here too.
  for (const auto& s : kShapes) EXPECT_EQ(PrimitiveFromName(PrimitiveName(s.p)), s.p);
  EXPECT_FALSE(PrimitiveFromName("Box").has_value());  // names are exact
  RegisterPresentationTypes();
  Engine engine;
  try {
    engine.LoadSceneFromJson(
        {{"objects",
          {{{"name", "A"}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "torus"}}}}}}}},
        "shapes.json");
    ADD_FAILURE() << "accepted a torus";
  } catch (const SceneError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("shapes.json"), std::string::npos) << m;
    // The message lists the accepted names, so a new primitive changes this text as well.
    EXPECT_NE(m.find("box, sphere, capsule, cylinder, cone or plane"), std::string::npos) << m;
  }
}

TEST(MeshRendererTest, BoundsFollowPositionRotationAndScale) {
  RegisterPresentationTypes();
  Engine engine;
  engine.LoadSceneFromJson(
      {{"objects",
        {{{"name", "Crate"},
          {"position", {1, 2, 3}},
          {"rotation", {0, 90, 0}},
          {"scale", {2, 1, 1}},
          {"components", {{{"type", "MeshRenderer"}, {"mesh", "box"}}}}},
         {{"name", "Parent"},
          {"position", {0, 10, 0}},
          {"scale", {2, 2, 2}},
          {"children",
           {{{"name", "Pill"},
             {"components", {{{"type", "MeshRenderer"}, {"mesh", "capsule"}}}}}}}}}}},
      "bounds");
  const Bounds crate = engine.FindByPath("Crate")->GetComponent<MeshRenderer>()->bounds();
  EXPECT_NEAR(glm::distance(crate.center, glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
  // Half sizes: scaling makes the box 2 long in x, and the quarter turn about y lays that length
  // along z, giving (0.5, 0.5, 1).
  EXPECT_NEAR(glm::distance(crate.extents, glm::vec3(0.5f, 0.5f, 1.0f)), 0.0f, 1e-5f);
  const Bounds pill = engine.FindByPath("Parent/Pill")->GetComponent<MeshRenderer>()->bounds();
  EXPECT_NEAR(glm::distance(pill.center, glm::vec3(0, 10, 0)), 0.0f, 1e-5f);
  // The pill has no transform of its own, so it takes the parent's place and doubles the capsule's
  // half size of (0.5, 1, 0.5).
  EXPECT_NEAR(glm::distance(pill.extents, glm::vec3(1, 2, 1)), 0.0f, 1e-5f);
}

TEST(MeshRendererTest, SharedMaterialColourShowsOnEveryUser) {
  RegisterPresentationTypes();
  Engine engine;
  engine.LoadSceneFromJson(
      {{"objects",
        {{{"name", "Mats"},
          {"children",
           {{{"name", "Red"}, {"components", {{{"type", "Material"}, {"color", {1, 0, 0}}}}}}}}},
         {{"name", "A"}, {"components", {{{"type", "MeshRenderer"}, {"material", "Mats/Red"}}}}},
         {{"name", "B"}, {"components", {{{"type", "MeshRenderer"}, {"material", "Mats/Red"}}}}},
         {{"name", "C"}, {"components", {{{"type", "MeshRenderer"}, {"color", {0, 1, 0}}}}}}}}},
      "materials");
  auto color = [&](const char* n) {
    return engine.FindByPath(n)->GetComponent<MeshRenderer>()->EffectiveColor();
  };
  // Changed after the load, so A and B pass only if they read the material's present colour and
  // not the red they were loaded with. C names no material and keeps its own.
  engine.FindByPath("Mats/Red")->GetComponent<Material>()->SetColor({0, 0, 1, 1});
  EXPECT_EQ(color("A"), glm::vec4(0, 0, 1, 1));
  EXPECT_EQ(color("B"), glm::vec4(0, 0, 1, 1));
  EXPECT_EQ(color("C"), glm::vec4(0, 1, 0, 1));
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPresentationTypes();
    // The order matters, as the first usable camera wins: Off and Disabled come before Main and
    // are passed over for different reasons. Main stands unrotated at the origin.
    engine.LoadSceneFromJson(
        {{"objects",
          {{{"name", "Off"}, {"active", false}, {"components", {{{"type", "Camera"}}}}},
           {{"name", "Disabled"}, {"components", {{{"type", "Camera"}, {"enabled", false}}}}},
           {{"name", "Main"},
            {"components", {{{"type", "Camera"}, {"near", 0.5}, {"far", 100}}}}}}}},
        "cameras");
  }
  glm::vec3 Ndc(const glm::vec3& p) {
    const Camera* c = Camera::Active(engine);
    const glm::vec4 clip = c->ProjectionMatrix(1.0f) * c->ViewMatrix() * glm::vec4(p, 1.0f);
    // Dividing by w brings visible points into normalized coordinates, with 0 at the middle of the
    // view, x to the right and y up.
    return glm::vec3(clip) / clip.w;
  }
  bool Inside(const glm::vec3& p) {
    for (const auto& plane : Camera::Active(engine)->ViewPlanes(1.0f)) {
      // Each plane holds its normal, pointing into the view, and an offset. A near plane written
      // (0, 0, 1, -0.5) gives -0.3 for z = 0.2, which is outside; a point exactly on a plane
      // counts as inside.
      if (glm::dot(glm::vec3(plane), p) + plane.w < 0.0f) return false;
    }
    return true;
  }
  Engine engine;
};

TEST_F(CameraTest, MainCameraIsTheFirstEnabledOneOnAnActiveObject) {
  ASSERT_NE(Camera::Active(engine), nullptr);
  EXPECT_EQ(Camera::Active(engine)->gameObject().name(), "Main");
}

// The answer is kept between changes, so each kind of change must show at once.
TEST_F(CameraTest, ActiveCameraFollowsSwitchesRemovalsAndNewCameras) {
  auto name = [&] {
    const Camera* c = Camera::Active(engine);
    return c ? c->gameObject().name() : std::string("none");
  };
  GameObject* off = engine.FindByPath("Off");
  GameObject* disabled = engine.FindByPath("Disabled");
  GameObject* main = engine.FindByPath("Main");
  // The steps build on each other, so their order is part of the test. Once Off is marked for
  // removal, Disabled is first again, and switching its object off leaves Main.
  const struct {
    const char* change;
    std::function<void()> apply;
    const char* expected;
  } steps[] = {
      {"nothing", [] {}, "Main"},
      {"a camera switched on", [&] { disabled->GetComponent<Camera>()->SetEnabled(true); },
       "Disabled"},
      {"an object switched on", [&] { off->SetActive(true); }, "Off"},
      {"marked for removal", [&] { engine.Destroy(off); }, "Disabled"},
      {"an object switched off", [&] { disabled->SetActive(false); }, "Main"},
      {"the last camera switched off", [&] { main->GetComponent<Camera>()->SetEnabled(false); },
       "none"},
      {"a camera added", [&] { engine.CreateObject("Late")->AddComponent<Camera>(); }, "Late"},
  };
  for (const auto& step : steps) {
    // No frame runs between the change and the question, so a destroyed object's camera must drop
    // out as soon as it is marked.
    step.apply();
    EXPECT_EQ(name(), step.expected) << "after " << step.change;
  }
  Engine other;  // another engine's answer is its own
  EXPECT_EQ(Camera::Active(other), nullptr);
  // Asking about the other engine must not displace the answer kept for this one.
  EXPECT_EQ(name(), "Late");
}

TEST_F(CameraTest, WorldRightAndUpShowRightAndUp) {
  EXPECT_GT(Ndc({1, 0, 5}).x, 0.0f);
  EXPECT_GT(Ndc({0, 1, 5}).y, 0.0f);
  // Turning the camera 90 degrees about y makes it look along +x.
  Camera::Active(engine)->transform().SetEulerAngles({0, 90, 0});
  EXPECT_NEAR(Ndc({5, 0, 0}).x, 0.0f, 1e-5f);
  // Looking along +x with y up, the camera has -z on its right.
  EXPECT_GT(Ndc({5, 0, -1}).x, 0.0f);
}

TEST_F(CameraTest, ViewPlanesBoundWhatTheCameraSees) {
  // The scene sets no field of view, so the sideways points keep a wide margin: 3 across at depth
  // 10 is about 17 degrees off the axis, 20 across about 63.
  EXPECT_TRUE(Inside({0, 0, 10}));
  EXPECT_TRUE(Inside({3, -3, 10}));
  EXPECT_FALSE(Inside({0, 0, -10}));   // behind
  EXPECT_FALSE(Inside({0, 0, 0.2f}));  // before the near plane
  EXPECT_FALSE(Inside({0, 0, 150}));   // beyond the far plane
  EXPECT_FALSE(Inside({20, 0, 10}));   // right of the view
  EXPECT_FALSE(Inside({0, -20, 10}));
}

}  // namespace
}  // namespace hd
