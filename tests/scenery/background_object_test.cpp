// Background objects drift vertically only, at a leg's speed, and turn at the end of each
// leg with a new speed.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/transform.h"
#include "scenery/background_object.h"
#include "scenery_fixture.h"

namespace hd::scenery {
namespace {

class BobTest : public testing::SceneryTest {
 protected:
  void LoadBob() {
    Load({{{"name", "Bob"},
           {"position", {3, 1, -2}},
           {"components", {{{"type", "BackgroundObject"}}}}}});
  }
  BackgroundObject& bob() { return *engine().FindBehaviour<BackgroundObject>(); }
};

TEST_F(BobTest, LegsMoveOnlyTheHeightAtTheirSpeedAndTurnWithANewSpeed) {
  constexpr float kFrame = 1.0f / 60.0f;
  bool saw_up = false, saw_down = false;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    Reset(seed);
    LoadBob();
    engine().Step();
    BackgroundObject& b = bob();
    SCOPED_TRACE("seed " + std::to_string(seed));
    EXPECT_GE(b.movementSpeed, 1.0f);
    EXPECT_LE(b.movementSpeed, 5.0f);
    EXPECT_GE(b.invokeTime, 2.0f);
    EXPECT_LE(b.invokeTime, 10.0f);
    (b.upwardMovement ? saw_up : saw_down) = true;

    // Follow the first leg to its end, then a bit of the second.
    const float first_speed = b.movementSpeed;
    const bool first_up = b.upwardMovement;
    const float leg = b.invokeTime;
    int turns_seen = 0;
    bool up = first_up;
    float speed = first_speed;
    for (int frame = 0; frame < static_cast<int>(leg * 60.0f) + 90; ++frame) {
      const glm::vec3 before = b.transform().position();
      engine().Step();
      if (b.upwardMovement != up) {
        ++turns_seen;
        EXPECT_GE(engine().time(), leg);
        EXPECT_GE(b.movementSpeed, 2.0f);
        EXPECT_LE(b.movementSpeed, 5.0f);
        up = b.upwardMovement;
        speed = b.movementSpeed;
        continue;  // the turn lands after this frame's move
      }
      const glm::vec3 after = b.transform().position();
      EXPECT_FLOAT_EQ(after.x, before.x);
      EXPECT_FLOAT_EQ(after.z, before.z);
      EXPECT_NEAR(after.y - before.y, (up ? 1.0f : -1.0f) * speed * kFrame, 1e-4f);
      EXPECT_EQ(after, b.nextPos);
    }
    EXPECT_EQ(turns_seen, 1);
    EXPECT_NE(up, first_up);
  }
  EXPECT_TRUE(saw_up && saw_down) << "both first directions occur";
}

// Over many draws each range is covered to both of its ends: the first leg 1 to 5, every
// later one 2 to 5, each leg 2 to 10 s long.
TEST_F(BobTest, TheFirstLegDrawsItsSpeedFrom1To5AndEveryTurnFrom2To5) {
  struct Range {
    float lo = 100.0f, hi = -100.0f;
    void Add(float v) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  };
  Range first_speed, turn_speed, first_leg, turn_leg;
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    Reset(seed);
    LoadBob();
    engine().Step();
    BackgroundObject& b = bob();
    first_speed.Add(b.movementSpeed);
    first_leg.Add(b.invokeTime);
    b.ChangeDirection();
    turn_speed.Add(b.movementSpeed);
    turn_leg.Add(b.invokeTime);
  }
  struct Case {
    const char* what;
    Range seen;
    float lo, hi;
  };
  for (const Case& c :
       {Case{"first speed", first_speed, 1, 5}, Case{"turn speed", turn_speed, 2, 5},
        Case{"first leg", first_leg, 2, 10}, Case{"turn leg", turn_leg, 2, 10}}) {
    const float slack = (c.hi - c.lo) * 0.05f;
    EXPECT_GE(c.seen.lo, c.lo) << c.what;
    EXPECT_LT(c.seen.lo, c.lo + slack) << c.what;
    EXPECT_LE(c.seen.hi, c.hi) << c.what;
    EXPECT_GT(c.seen.hi, c.hi - slack) << c.what;
  }
}

}  // namespace
}  // namespace hd::scenery
