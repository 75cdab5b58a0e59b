// The shipped scene's colour mood keeps its state under the game's own profile keys: the
// level number the game counts and the entry the boot defaults reset.
#include "game/vocab.h"
#include "game_fixture.h"
#include "scenery/fogchange.h"

namespace hd::game {
namespace {

using testing::GameTest;

TEST_F(GameTest, TheShippedMoodReadsTheGamesKeys) {
  UseShippedAssets();
  engine().LoadSceneNow(1);
  const scenery::Fogchange* mood = nullptr;
  for (const auto& o : engine().objects()) {
    if (const auto* f = o->GetComponent<scenery::Fogchange>()) mood = f;
  }
  ASSERT_NE(mood, nullptr);
  EXPECT_EQ(mood->levelKey, key::LevelText);
  EXPECT_EQ(mood->paletteKey, key::FogColor);
}

}  // namespace
}  // namespace hd::game
