// Barriers: the bull always breaks through; the pieces are set free where they stand.
#include <string>

#include "game/barrier.h"
#include "obstacle_fixture.h"

namespace hd::game {
namespace {

using testing::Body;
using testing::BoxShape;
using testing::json;
using testing::Obj;

// Sets up a wall of six frozen pieces, runs the bull or a cart into it for a few physics steps,
// and looks at where the pieces end up in the object tree. PieceAt lays them out in two rows of
// three in the wall's own space: piece 4 is at (0, 0.3, 0). The same function builds the wall and
// gives the expected positions afterwards.
glm::vec3 PieceAt(int i) {
  return {static_cast<float>(i % 3) - 1.0f, static_cast<float>(i / 3) * 0.6f - 0.3f, 0.0f};
}

json BarrierObject() {
  json pieces = json::array();
  for (int i = 0; i < 6; ++i) {
    // Pieces are slightly smaller than their spacing, 0.9 against 1 and 0.5 against 0.6, so they
    // don't overlap when set free.
    pieces.push_back(Obj("Piece" + std::to_string(i), PieceAt(i),
                         {Body(false, 1.0f, true), BoxShape({0.9f, 0.5f, 0.4f})}));
  }
  return Obj("Wall", {0, 1, 0}, {BoxShape({3, 1.2f, 0.5f}), {{"type", "Barrier"}}},
             {{"children", pieces}});
}

class BarrierTest : public testing::RunTest {};

TEST_F(BarrierTest, SixPiecesComeLooseAndTheWallGoes) {
  Load({BarrierObject()}, 12.0f);
  // Set beforehand so that finding it cleared later proves the hit did it.
  BullAnim().SetBool(anim::RunAttack, true);
  const float rest = Rig().offset.z;
  // The bull is 2 long, so its front reaches z = -0.2, just past the wall's face at -0.25.
  BullTo({0, 0.5f, -1.2f});
  for (int i = 0; i < 6; ++i) {
    GameObject* piece = At("Piece" + std::to_string(i));
    ASSERT_NE(piece, nullptr) << "piece " << i << " is at the scene root";
    EXPECT_FALSE(piece->GetComponent<RigidBody>()->constraints.any());
    const glm::vec3 p = piece->transform().position();
    // The wall is unrotated at height 1, so world position is the local one plus that offset.
    const glm::vec3 want = PieceAt(i) + glm::vec3(0, 1, 0);
    EXPECT_NEAR(glm::length(p - want), 0.0f, 1e-5f) << "piece " << i << " stays put";
  }
  EXPECT_EQ(At("Wall"), nullptr);
  EXPECT_FLOAT_EQ(bull->_bullPower, 12.0f);
  EXPECT_FALSE(RunEnded());
  EXPECT_FLOAT_EQ(Rig().offset.z, rest) << "no camera kick";
  EXPECT_EQ(Haptics(), 0);
  EXPECT_EQ(HornOutline().color, bull->_hitcolor);
  EXPECT_TRUE(HornOutline().enabled());
  EXPECT_TRUE(Playing(sound::Wood));
  EXPECT_FALSE(BullAnim().GetBool(anim::RunAttack));
  EXPECT_TRUE(BullAnim().GetBool(anim::Run));

  // Free bodies fall and scatter from here on.
  Bull().transform().SetPosition(kParked);
  StepPhysics(25);
  // Piece0 starts at 1 - 0.3 = 0.7 and must have dropped below 0.2.
  EXPECT_LT(At("Piece0")->transform().position().y, PieceAt(0).y + 1.0f - 0.5f);
}

TEST_F(BarrierTest, OnlyThePlayerBreaksIt) {
  // The cart stands where the bull would break the wall, but carries no Player tag.
  Load({BarrierObject(), Obj("Cart", {0, 0.5f, -1.2f}, {Body(true, 1.0f), BoxShape({1, 1, 2})})});
  StepPhysics(3);
  EXPECT_NE(At("Wall"), nullptr);
  EXPECT_EQ(At("Piece0"), nullptr);
  EXPECT_TRUE(At("Wall/Piece0")->GetComponent<RigidBody>()->constraints.any());
}

}  // namespace
}  // namespace hd::game
