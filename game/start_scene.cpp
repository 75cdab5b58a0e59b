/*
 * Fills gaps in the profile on creation and loads the next scene on the first frame, so that scene
 * already finds the defaults.
 */
#include "game/start_scene.h"

#include "game/vocab.h"
#include "platform/core/engine.h"
#include "platform/profile/profile_store.h"

namespace hd::game {

void StartScene::OnCreate() {
  struct Default {
    const char* key;
    std::int32_t value;
  };
  static constexpr Default kDefaults[] = {
      {key::Level, 0}, {key::LevelText, 1}, {key::Cash, 0},     {key::BullImg, 0}, {key::Color, 0},
      {key::Sound, 1}, {key::Vibrate, 1},   {key::FogColor, 0}, {key::Rate, 0},
  };
  ProfileStore& profile = engine().profile();
  for (const Default& d : kDefaults) {
    // Presence is tested, not value: a stored Sound of 0 stays 0 although its default is 1.
    if (!profile.HasKey(d.key)) profile.SetInt(d.key, d.value);
  }
}

void StartScene::OnFirstFrame() {
  engine().LoadScene(engine().activeSceneIndex() + 1);
}

}  // namespace hd::game
