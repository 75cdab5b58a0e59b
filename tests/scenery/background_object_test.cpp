// Background objects drift vertically only, at a leg's speed, and turn at the end of each
// leg with a new speed.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace hd::scenery
