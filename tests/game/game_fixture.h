/*
 * Gives each test its own engine, profile and clip library, wired together in the constructor
 * before the test body runs. The constructor registers the component types, which scene files name
 * by type, and clears the game's static flags, which outlive an engine. Tests then load a scene,
 * calling UseShippedAssets first when they need the real folder.
 */
#pragma once
// A headless engine with the game's types, an in-memory profile and the shipped sounds.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "game/audio_manager.h"
#include "game/game_manager.h"
#include "game/game_types.h"
#include "game/level_manager.h"
#include "platform/audio/clip_library.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/core/platform_types.h"
#include "platform/window/presentation.h"
#include "platform/profile/profile_store.h"
#include "scenery/scenery_types.h"

namespace hd::game::testing {

class GameTest : public ::testing::Test {
 protected:
  GameTest() : clips_(std::filesystem::path(HORNDASH_SOURCE_DIR) / "assets" / "sounds") {
    RegisterPlatformTypes();
    RegisterPhysicsTypes();
    RegisterPresentationTypes();
    RegisterGameTypes();
    scenery::RegisterSceneryTypes();
    profile_ = ProfileStore::InMemory();
    engine_ = std::make_unique<Engine>();
    engine_->SetProfile(profile_.get());
    engine_->SetAudio(&engine_->audio(), &clips_);
    GameManager::_startlevel = GameManager::overlevel = GameManager::completelevel = false;
    LevelManager::forced_level.reset();
  }
  // The real asset folder, for tests that boot the shipped scenes.
  void UseShippedAssets() {
    engine_->SetAssets(
        std::make_shared<AssetLibrary>(std::filesystem::path(HORNDASH_SOURCE_DIR) / "assets"));
  }

  Engine& engine() { return *engine_; }
  ProfileStore& profile() { return *profile_; }

  // Members are destroyed in reverse order, so the engine goes before the profile and the clips it
  // points to.
  ClipLibrary clips_;
  std::unique_ptr<ProfileStore> profile_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace hd::game::testing
