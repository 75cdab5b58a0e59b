// Collider shapes: world boxes of rotated and scaled colliders, ray casts, scene-file fields
// and their errors, usable fall-backs for bad sizes, and bodies made of several colliders.
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "physics_test_fixture.h"

namespace hd::test {
namespace {

// Checks each axis on its own, so a failure names the component that is off. The tolerance is
// absolute; the ray tests widen it to 1e-3 for hit points and normals.
void ExpectVecNear(const glm::vec3& got, const glm::vec3& want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol) << "x";
  EXPECT_NEAR(got.y, want.y, tol) << "y";
  EXPECT_NEAR(got.z, want.z, tol) << "z";
}

// One collider on an object that stands at {1, 2, 3}. The expected centre is in world space, so it
// differs from that position only when the collider has an offset of its own, and the extents are
// half sizes.
struct BoundsCase {
  const char* name;
  nlohmann::json object_extra;  // rotation, scale
  nlohmann::json collider;
  glm::vec3 center, extents;
  friend void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }
};

class BoundsTest : public PhysicsTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(BoundsTest, WorldBoxOfACollider) {
  const BoundsCase& c = GetParam();
  // The bounds are read straight after loading, with no physics step in between, so they have to
  // follow from the transform and the collider's fields alone.
  Load({Object("Thing", {1, 2, 3}, {c.collider}, c.object_extra)});
  const Bounds b = Find("Thing").GetComponent<Collider>()->bounds();
  ExpectVecNear(b.center, c.center);
  ExpectVecNear(b.extents, c.extents);
}

// A quarter turn about y swaps the x and z half sizes: 0.5, 1, 2 becomes 2, 1, 0.5. An offset is
// scaled before it is added, so 1 + 1 * 2 puts the centre at x = 3. Capsule height includes the
// caps: height 3 gives a half height of 1.5, and a height of 0.5 with radius 1 leaves a sphere of
// radius 1. Under scale {2, 3, 1} the upright capsule stays round: its radius takes the larger
// sideways scale, 0.5 * 2 = 1 on both x and z, while its half height becomes 1 * 3.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BoundsTest,
    ::testing::Values(
        BoundsCase{"Box", {}, Box({1, 2, 4}), {1, 2, 3}, {0.5f, 1, 2}},
        BoundsCase{"BoxTurnedAboutY",
                   {{"rotation", Vec({0, 90, 0})}},
                   Box({1, 2, 4}),
                   {1, 2, 3},
                   {2, 1, 0.5f}},
        BoundsCase{"BoxScaledWithOffsetCentre",
                   {{"scale", Vec({2, 1, 1})}},
                   {{"type", "BoxCollider"}, {"size", Vec({1, 1, 1})}, {"center", Vec({1, 0, 0})}},
                   {3, 2, 3},
                   {1, 0.5f, 0.5f}},
        BoundsCase{"CapsuleUp", {}, Capsule(0.5f, 3, 1), {1, 2, 3}, {0.5f, 1.5f, 0.5f}},
        BoundsCase{"CapsuleAlongZ", {}, Capsule(0.25f, 2, 2), {1, 2, 3}, {0.25f, 0.25f, 1}},
        BoundsCase{"ShortCapsuleIsASphere", {}, Capsule(1, 0.5f, 1), {1, 2, 3}, {1, 1, 1}},
        BoundsCase{"CapsuleScaled",
                   {{"scale", Vec({2, 3, 1})}},
                   Capsule(0.5f, 2, 1),
                   {1, 2, 3},
                   {1, 3, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

class RaycastTest : public PhysicsTest {
 protected:
  // Along +z from the origin the front faces come at 2.5 (Gate, a trigger), 4.5 (Near) and 8.5
  // (Far, a capsule of radius 0.5 on a body). Side sits 4 units off that line, so a ray down the
  // row must not report it.
  void LoadRow() {
    Load({Object("Near", {0, 0, 5}, {Box()}), Object("Gate", {0, 0, 3}, {Box({1, 1, 1}, true)}),
          Object("Far", {0, 0, 9}, {Body(false, 1, {{"useGravity", false}}), Capsule(0.5f, 2, 1)}),
          Object("Side", {4, 0, 5}, {Box()})});
  }
};

TEST_F(RaycastTest, HitsTheNearestSolidColliderBeforeAnyStep) {
  LoadRow();
  RaycastHit hit;
  // The direction has length 2 on purpose: the distance must still come back as 4.5 world units,
  // not 2.25 multiples of the direction.
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 2}, 100.0f, &hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Near");
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  ExpectVecNear(hit.point, {0, 0, 4.5f}, 1e-3f);
  ExpectVecNear(hit.normal, {0, 0, -1}, 1e-3f);
}

TEST_F(RaycastTest, TriggersOnlyWhenAskedAndNothingPastTheReach) {
  LoadRow();
  RaycastHit hit;
  // The last argument lets triggers count, which brings Gate's face at 2.5 in front of Near's.
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, &hit, true));
  EXPECT_EQ(hit.collider->gameObject().name(), "Gate");
  // A reach of 4 ends short of Near's face at 4.5, and Gate, though within reach, is a trigger and
  // was not asked for.
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 4.0f, &hit));
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 0}, 100.0f, &hit)) << "no direction";
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 1, 0}, 100.0f, &hit));
  EXPECT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1})) << "the hit itself is optional";
}

TEST_F(RaycastTest, FindsBodiesAndSwitchedOffCollidersAreGone) {
  LoadRow();
  // No step follows the switch, so the very next ray must already pass through Near and go on to
  // Far at 9 - 0.5 = 8.5.
  Find("Near").GetComponent<Collider>()->SetEnabled(false);
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, &hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Far");
  EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
}

class SceneFieldsTest : public PhysicsTest {};

TEST_F(SceneFieldsTest, EveryFieldLoadsFromTheSceneFile) {
  Load({Object(
      "Thing", {0, 0, 0},
      {{{"type", "RigidBody"},
        {"mass", 3.5},
        {"isKinematic", true},
        {"useGravity", false},
        {"constraints", {{"freezePositionY", true}, {"freezeRotationZ", true}}}},
       {{"type", "BoxCollider"},
        {"enabled", false},
        {"center", Vec({0, 1, 0})},
        {"size", Vec({2, 3, 4})},
        {"isTrigger", true}},
       {{"type", "CapsuleCollider"}, {"radius", 0.3}, {"height", 1.5}, {"direction", 2}}})});
  GameObject& o = Find("Thing");
  const RigidBody& rb = *o.GetComponent<RigidBody>();
  EXPECT_FLOAT_EQ(rb.mass, 3.5f);
  EXPECT_TRUE(rb.isKinematic);
  EXPECT_FALSE(rb.useGravity);
  RigidBodyConstraints want;
  want.freezePositionY = true;
  want.freezeRotationZ = true;
  EXPECT_EQ(rb.constraints, want);
  const BoxCollider& box = *o.GetComponent<BoxCollider>();
  EXPECT_FALSE(box.enabled());
  EXPECT_EQ(box.center, glm::vec3(0, 1, 0));
  EXPECT_EQ(box.size, glm::vec3(2, 3, 4));
  EXPECT_TRUE(box.isTrigger);
  const CapsuleCollider& cap = *o.GetComponent<CapsuleCollider>();
  EXPECT_FLOAT_EQ(cap.radius, 0.3f);
  EXPECT_FLOAT_EQ(cap.height, 1.5f);
  EXPECT_EQ(cap.direction, 2);
  // Asking for the base type gives the first match in scene order, even though that box is
  // switched off.
  EXPECT_EQ(o.GetComponent<Collider>(), &box) << "first collider of the object";
}

// `mentions` is a piece of text the error must contain, not the whole message.
struct BadField {
  const char* name;
  nlohmann::json component;
  const char* mentions;
  friend void PrintTo(const BadField& c, std::ostream* os) { *os << c.name; }
};

class BadFieldTest : public PhysicsTest, public ::testing::WithParamInterface<BadField> {};

TEST_P(BadFieldTest, BadFieldIsNamedWithItsPath) {
  // FAIL returns from the test at once, so the check after the catch block runs only when loading
  // threw a SceneError.
  try {
    Load({Object("Thing", {0, 0, 0}, {GetParam().component})});
    FAIL() << "loaded";
  } catch (const SceneError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("physics test scene"), std::string::npos) << what;
    EXPECT_NE(what.find(GetParam().mentions), std::string::npos) << what;
  }
  // A failed load must leave no object behind, even one whose only fault is a single field.
  EXPECT_EQ(engine.FindByPath("Thing"), nullptr) << "nothing half built";
}

// The first case expects the full path, including the component's index in its list. Values are
// not converted, so 1 is no bool, and an unknown constraint key is an error instead of being
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadFieldTest,
    ::testing::Values(
        BadField{"SizeNotAVector", {{"type", "BoxCollider"}, {"size", 2}}, "/components/0/size"},
        BadField{"TriggerNotABool", {{"type", "BoxCollider"}, {"isTrigger", 1}}, "isTrigger"},
        BadField{"UnknownConstraint",
                 {{"type", "RigidBody"}, {"constraints", {{"freezeX", true}}}},
                 "constraints/freezeX"},
        BadField{"DirectionNotAnInteger",
                 {{"type", "CapsuleCollider"}, {"direction", "y"}},
                 "direction"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneFieldsTest, UnusableSizesAreReportedOnceAndMadeUsable) {
  std::vector<std::string> lines;
  // The sink writes into the local `lines`, so it must be taken out again before this test
  // returns.
  LogSink old = SetLogSink([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
  // The two bad colliders sit under Root so that the messages have to give the full object path.
  // Odd is 5 units away, leaving Flat as the one Bull can touch.
  Load({Object("Root", {0, 0, 0}, nlohmann::json::array(),
               {{"children",
                 {Object("Flat", {0, 0, 0}, {Box({-2, 0, 1})}),
                  Object("Odd", {0, 0, 5}, {Capsule(0.5f, 2, 7)})}}}),
        Object("Bull", {0, 0, 0}, {Body(true), Box(), Rec()})});
  // Several steps, so that a warning repeated on each step would show up as extra lines.
  StepPhysics(3);
  // Restored ahead of the first ASSERT, which could otherwise leave the test early with the sink
  // still pointing at a dead vector.
  SetLogSink(old);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("BoxCollider on 'Root/Flat'"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("size"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("'Root/Odd'"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("direction"), std::string::npos) << lines[1];
  // The flat box still stands as a 2 x 0.0001 x 1 slab the bull touches.
  EXPECT_EQ(Count("Bull", "start"), 1) << Dump(Events());
  // Direction 7 is no axis. With y in its place the half height is 2 / 2 = 1; along x or z the y
  // extent would be just the radius, 0.5.
  const Bounds odd = Find("Root/Odd").GetComponent<Collider>()->bounds();
  EXPECT_NEAR(odd.extents.y, 1.0f, 1e-5f) << "falls back to the y axis";
}

TEST_F(SceneFieldsTest, BodyOfSeveralCollidersReportsWhichOneTouched) {
  // Two dynamic bodies of two colliders each, held in place; only their right halves touch.
  auto held = Body(false, 1.0f,
                   {{"constraints",
                     {{"freezePositionX", true},
                      {"freezePositionY", true},
                      {"freezePositionZ", true},
                      {"freezeRotationX", true},
                      {"freezeRotationY", true},
                      {"freezeRotationZ", true}}}});
  // A piece has a collider and a recorder but no body, so it counts as part of the body on its
  // parent.
  auto piece = [](const std::string& name, float x) {
    return Object(name, {x, 0, 0}, {Box({1, 1, 1}), Rec()});
  };
  // ARight and BRight share x = 3 and lie 0.9 apart in z, so their unit boxes overlap by 0.1.
  // ALeft at x = -3 and BLeft at x = -6 are well clear of everything.
  Load({Object("A", {0, 0, 0}, {held, Rec()},
               {{"children", {piece("ALeft", -3), piece("ARight", 3)}}}),
        Object("B", {0, 0, 0.9f}, {held, Rec()},
               {{"children", {piece("BLeft", -6), piece("BRight", 3)}}})});
  // The first step gives the start and the second the stay; the frozen axes keep the overlap from
  // being pushed apart in between.
  StepPhysics(2);
  const auto a = Of("ARight", "start");
  ASSERT_EQ(a.size(), 1u) << Dump(Events());
  EXPECT_EQ(a[0].other, "BRight");
  // `other` names the object with the touching collider, `owner` the one that carries its body.
  EXPECT_EQ(a[0].owner, "B");
  EXPECT_EQ(Count("ALeft", "start") + Count("BLeft", "start"), 0);
  // The parents have no collider themselves, yet each hears of the contact once through its body.
  EXPECT_EQ(Count("A", "start"), 1);
  EXPECT_EQ(Count("B", "start"), 1);
  EXPECT_EQ(Count("BRight", "stay"), 1);
}

}  // namespace
}  // namespace hd::test
