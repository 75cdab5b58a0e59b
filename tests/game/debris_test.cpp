// Knocked debris: it goes once it rests low in the view, over the steering slider, and stays
// anywhere else, as does a box nobody knocked.
#include "game/debris.h"

#include <ostream>

#include "obstacle_fixture.h"

namespace hd::game {
namespace {

using testing::Body;
using testing::BoxShape;
using testing::json;
using testing::Obj;

struct DebrisCase {
  const char* what;
  float z;       // where it stands on the ground
  bool knocked;  // by the bull
  bool thrown;   // up once, landing back on its spot
  bool camera;
  bool removed;
  friend std::ostream& operator<<(std::ostream& o, const DebrisCase& c) { return o << c.what; }
};

class DebrisTest : public testing::RunTest, public ::testing::WithParamInterface<DebrisCase> {};

TEST_P(DebrisTest, GoesOnlyWhenKnockedAndRestingInTheBottomFifth) {
  const DebrisCase c = GetParam();
  // The eye at (0, 3, -6) looks 20 degrees down: the ground at z -3.5 lies in the lowest fifth
  // of the view, z 6 near its middle, z -10 behind it.
  std::vector<json> objects = {
      Obj("Ground", {0, -0.5f, 0}, {BoxShape({60, 1, 60})}),
      Obj("Crate", {0, 0.5f, c.z}, {Body(false, 1.0f), BoxShape({1, 1, 1}), {{"type", "Debris"}}}),
  };
  if (c.camera)
    objects.push_back(Obj("Eye", {0, 3, -6}, {{{"type", "Camera"}}}, {{"rotation", {20, 0, 0}}}));
  Load(objects);
  RunFor(0.5);  // settled on the ground
  if (c.knocked) At("Crate")->GetComponent<Debris>()->Knock();
  if (c.thrown) At("Crate")->GetComponent<RigidBody>()->SetVelocity({0, 4, 0});
  RunFor(0.4);
  ASSERT_NE(At("Crate"), nullptr) << "still in the air, or not yet rested long enough";
  RunFor(2.0);
  EXPECT_EQ(At("Crate") == nullptr, c.removed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DebrisTest,
    ::testing::Values(
        DebrisCase{"knocked, resting over the slider", -3.5f, true, true, true, true},
        DebrisCase{"knocked, resting mid-view", 6.0f, true, true, true, false},
        DebrisCase{"knocked, resting behind the camera", -10.0f, true, true, true, false},
        DebrisCase{"thrown by something else, over the slider", -3.5f, false, true, true, false},
        DebrisCase{"knocked but never moved, over the slider", -3.5f, true, false, true, true},
        DebrisCase{"knocked, no camera to see it", -3.5f, true, true, false, false}));

class DebrisShrink : public testing::RunTest {};

TEST_F(DebrisShrink, ItShrinksAwayRatherThanVanishing) {
  Load({Obj("Ground", {0, -0.5f, 0}, {BoxShape({60, 1, 60})}),
        Obj("Crate", {0, 0.5f, -3.5f},
            {Body(false, 1.0f), BoxShape({1, 1, 1}), {{"type", "Debris"}}}),
        Obj("Eye", {0, 3, -6}, {{{"type", "Camera"}}}, {{"rotation", {20, 0, 0}}})});
  RunFor(0.5);
  At("Crate")->GetComponent<RigidBody>()->SetVelocity({0, 4, 0});
  auto* debris = At("Crate")->GetComponent<Debris>();
  debris->Knock();
  bool shrank = false;
  for (int i = 0; i < 300 && At("Crate"); ++i) {
    engine().Step();
    if (At("Crate") && debris->clearing()) {
      const float s = At("Crate")->transform().localScale().x;
      EXPECT_GT(s, 0.0f);
      if (s < 1.0f) shrank = true;
    }
  }
  EXPECT_EQ(At("Crate"), nullptr);
  EXPECT_TRUE(shrank);
}

// The obstacles that send debris flying mark it: a box the bull knocks away and a barrel it
// shoves, not a box that stops the run.
TEST_F(DebrisShrink, TheBullsKnocksMarkTheDebris) {
  struct Case {
    const char* what;
    json object;
    float power;
    float bull_z;  // into the trigger, or touching the barrel
    bool knocked;
  };
  const json debris = {{"type", "Debris"}};
  const json box_trigger =
      Obj("Trigger", {}, {BoxShape({2, 2, 4}, true), {{"type", "Box"}, {"_hurdlePower", 5}}});
  const Case cases[] = {
      {"a box knocked away",
       Obj("Crate", {0, 0.5f, 0}, {Body(false, 5, true), BoxShape({1, 1, 1}), debris},
           {{"children", {box_trigger}}}),
       20.0f, -2.4f, true},
      {"a box that stops the run",
       Obj("Crate", {0, 0.5f, 0}, {Body(false, 5, true), BoxShape({1, 1, 1}), debris},
           {{"children", {box_trigger}}}),
       6.0f, -2.4f, false},
      {"a shoved barrel",
       Obj("Crate", {0, 0.5f, 0},
           {Body(false, 0.4f), BoxShape({0.8f, 1, 0.8f}), {{"type", "Propsforce"}}, debris}),
       20.0f, -1.3f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameManager::_startlevel = GameManager::overlevel = false;
    Load({Obj("Ground", {0, -0.5f, 0}, {BoxShape({60, 1, 60})}), c.object}, c.power);
    RunFor(0.5);
    ASSERT_FALSE(At("Crate")->GetComponent<Debris>()->knocked()) << "settling is no knock";
    BullTo({0, 0.5f, c.bull_z});
    EXPECT_EQ(At("Crate")->GetComponent<Debris>()->knocked(), c.knocked);
  }
}

}  // namespace
}  // namespace hd::game
