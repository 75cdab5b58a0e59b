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
  bool knocked;  // thrown up once, landing back on its spot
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
  if (c.knocked) At("Crate")->GetComponent<RigidBody>()->SetVelocity({0, 4, 0});
  RunFor(0.4);
  ASSERT_NE(At("Crate"), nullptr) << "still in the air, or not yet rested long enough";
  RunFor(2.0);
  EXPECT_EQ(At("Crate") == nullptr, c.removed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DebrisTest,
    ::testing::Values(DebrisCase{"knocked, resting over the slider", -3.5f, true, true, true},
                      DebrisCase{"knocked, resting mid-view", 6.0f, true, true, false},
                      DebrisCase{"knocked, resting behind the camera", -10.0f, true, true, false},
                      DebrisCase{"never knocked, over the slider", -3.5f, false, true, false},
                      DebrisCase{"knocked, no camera to see it", -3.5f, true, false, false}));

class DebrisShrink : public testing::RunTest {};

TEST_F(DebrisShrink, ItShrinksAwayRatherThanVanishing) {
  Load({Obj("Ground", {0, -0.5f, 0}, {BoxShape({60, 1, 60})}),
        Obj("Crate", {0, 0.5f, -3.5f},
            {Body(false, 1.0f), BoxShape({1, 1, 1}), {{"type", "Debris"}}}),
        Obj("Eye", {0, 3, -6}, {{{"type", "Camera"}}}, {{"rotation", {20, 0, 0}}})});
  RunFor(0.5);
  At("Crate")->GetComponent<RigidBody>()->SetVelocity({0, 4, 0});
  auto* debris = At("Crate")->GetComponent<Debris>();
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

}  // namespace
}  // namespace hd::game
