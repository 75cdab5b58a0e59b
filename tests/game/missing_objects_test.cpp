// Optional objects left out of the scene: the game logic skips what is missing and carries
// on; nothing throws and nothing crashes (the sanitizer build watches the pointer work).
#include <fstream>

#include "game_fixture.h"

namespace hd::game {
namespace {

using nlohmann::json;

// Loads the flow scene with chosen root objects taken out, then drives the game manager through
// its button commands, the level end and a reload. Each case parses the file afresh, so its edits
// to the JSON don't reach the next one. The scene must be fully trimmed before it is loaded,
// references included.
json FlowScene() {
  std::ifstream in(std::string(HORNDASH_SOURCE_DIR) + "/tests/game/data/flow_scene.json");
  return json::parse(in);
}

// strip_shake is for a part that can't be removed by name: the camera object stays, but
// CameraFollow becomes its one component.
struct Missing {
  const char* what;
  std::vector<std::string> objects;  // root objects taken out of the scene
  bool strip_shake = false;
};

class MissingObjects : public testing::GameTest, public ::testing::WithParamInterface<Missing> {};

TEST_P(MissingObjects, EveryCommandAndTheLevelEndStillRun) {
  json scene = FlowScene();
  auto& objects = scene["objects"];
  for (const auto& name : GetParam().objects) {
    for (auto it = objects.begin(); it != objects.end(); ++it) {
      if ((*it)["name"] == name) {
        objects.erase(it);
        // erase invalidates the iterator, so the loop has to stop here.
        break;
      }
    }
  }
  if (GetParam().strip_shake) {
    for (auto& o : objects) {
      if (o["name"] == "MainCamera") o["components"] = {{{"type", "CameraFollow"}}};
    }
  }
  // The manager's references to removed objects would not resolve; drop them.
  for (auto& o : objects) {
    if (o["name"] != "GM") continue;
    // Relies on the manager being the first component of GM in the scene file.
    auto& gm = o["components"][0];
    // The step is made in the body, because erase already returns the next entry.
    for (auto it = gm.begin(); it != gm.end();) {
      const bool dangling =
          it.value().is_string() && it.key() != "type" &&
          std::any_of(GetParam().objects.begin(), GetParam().objects.end(), [&](const auto& n) {
            // Matches the object itself or a path below it: removing "UI" drops "UI" and
            // "UI/Panel" but keeps "UIExtra".
            return it.value().get<std::string>().rfind(n + "/", 0) == 0 || it.value() == n;
          });
      it = dangling ? gm.erase(it) : std::next(it);
    }
  }
  // Both settings are on so that sound and vibration aren't skipped merely because the player
  // turned them off.
  profile().SetInt("Sound", 1);
  profile().SetInt("Vibrate", 1);
  engine().LoadSceneFromJson(scene, "missing.json", 1);
  engine().Step();
  GameManager* gm = GameManager::Inst.Get();
  ASSERT_NE(gm, nullptr);
  // The last two entries check that an unknown and an empty command are harmless too.
  for (const char* cmd : {"Play", "Shop", "Back", "SoundOn", "SoundOff", "VibrateOn", "VibrateOff",
                          "TapTap", "Rate", "NoSuchCommand", ""}) {
    gm->Btn(cmd);
  }
  // Called directly, so the level end runs even in the case where the bull is gone.
  gm->lvlcomplete_fail();
  gm->Mananimdelay();
  engine().RunFrames(60 * 8);  // panel, payout, bar fill, advert request
  EXPECT_FALSE(engine().failed());
  gm->Btn("Next");
  engine().RunFrames(2);
  // Goes through Inst again, since gm belongs to the scene that Next replaced.
  EXPECT_TRUE(GameManager::Inst) << "the reloaded scene has its manager";
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingObjects,
                         ::testing::Values(Missing{"no audio manager", {"Audio"}},
                                           Missing{"no camera shake", {}, true},
                                           Missing{"no camera rig", {"MainCamera"}},
                                           Missing{"no fighter on a barrier level", {"Ring"}},
                                           Missing{"no bull", {"Bull"}},
                                           Missing{"no level manager", {"LM", "Levels"}},
                                           Missing{"no interface at all", {"UI"}}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace hd::game
