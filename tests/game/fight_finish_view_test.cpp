// The shipped game at a fight finish: from the last stretch of the run on, the fighter stands
// where the player's camera shows him, long before the bull reaches him.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "game/bull_control.h"
#include "game/fighter.h"
#include "game_fixture.h"
#include "platform/render/camera.h"

namespace hd::game {
namespace {

class FightFinishView : public testing::GameTest {
 protected:
  FightFinishView() { engine().AddSystem(&physics_); }
  ~FightFinishView() override { engine_.reset(); }  // before the physics world

  // The fighter's head through the active camera, in the portrait window's view: -1..1 on both
  // axes when on screen. Nothing is returned while he is switched off or behind the camera.
  std::optional<glm::vec2> OnScreen(const Fighter& f) const {
    const Camera* cam = Camera::Active(*engine_);
    if (!cam || !f.gameObject().activeInHierarchy()) return std::nullopt;
    const glm::vec3 head = f.transform().position() + glm::vec3(0, 1.8f, 0);
    const glm::vec4 clip =
        cam->ProjectionMatrix(540.0f / 960.0f) * cam->ViewMatrix() * glm::vec4(head, 1.0f);
    if (clip.w <= 0.0f) return std::nullopt;
    return glm::vec2(clip) / clip.w;
  }

  PhysicsWorld physics_;
};

TEST_F(FightFinishView, TheFighterIsInViewFromTheFinishApproachOn) {
  // The approach: the last 40 units before the finish line, over 4 s at the bull's speed.
  constexpr float kApproach = 40.0f;
  constexpr float kFinishLine = 12.0f;  // before the level's finish point
  UseShippedAssets();
  for (const std::int32_t level : {1, 11}) {
    SCOPED_TRACE("level " + std::to_string(level));
    LevelManager::forced_level = level;
    engine().LoadSceneNow(1);
    engine().RunFrames(2);
    GameManager* gm = GameManager::Inst.Get();
    BullControl* bull = BullControl::inst.Get();
    ASSERT_TRUE(gm && bull && LevelManager::inst);
    const Level* lvl = LevelManager::inst->current();
    ASSERT_TRUE(lvl && lvl->end_onfight && lvl->finishpoint);
    Fighter* fighter = gm->fight_instance.Get();
    ASSERT_NE(fighter, nullptr);
    const float line = lvl->finishpoint->position().z - kFinishLine;
    gm->Btn("Play");
    int seen = 0;
    for (int frame = 0; frame < 60 * 90 && !fighter->stopped(); ++frame) {
      bull->_bullPower = 90.0f;  // nothing on the way ends this run
      engine().Step();
      if (bull->transform().position().z < line - kApproach) continue;
      const auto p = OnScreen(*fighter);
      ASSERT_TRUE(p) << "bull at z " << bull->transform().position().z;
      ASSERT_LT(std::abs(p->x), 1.0f) << "bull at z " << bull->transform().position().z;
      ASSERT_LT(std::abs(p->y), 1.0f) << "bull at z " << bull->transform().position().z;
      ++seen;
    }
    EXPECT_TRUE(fighter->stopped()) << "the fight began";
    EXPECT_GT(seen, 4 * 60) << "frames from the approach to the fight";
  }
}

}  // namespace
}  // namespace hd::game
