#pragma once
// A headless engine with the engine's, presentation and scenery types, an in-memory profile
// and in-memory assets, seeded per test.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/platform_types.h"
#include "platform/profile/profile_store.h"
#include "platform/window/presentation.h"
#include "scenery/scenery_types.h"

namespace hd::scenery::testing {

using json = nlohmann::json;

class SceneryTest : public ::testing::Test {
 protected:
  SceneryTest() {
    RegisterPlatformTypes();
    RegisterPresentationTypes();
    RegisterSceneryTypes();
    profile_ = ProfileStore::InMemory();
    Reset(1);
  }

  // A fresh engine (and assets) drawing from the given seed; the profile stays.
  void Reset(std::uint64_t seed) {
    engine_ = std::make_unique<Engine>(EngineOptions{true, seed});
    engine_->SetProfile(profile_.get());
    assets_ = std::make_shared<AssetLibrary>();
    engine_->SetAssets(assets_);
  }
  void Load(const json& objects) { engine_->LoadSceneFromJson({{"objects", objects}}, "test"); }

  Engine& engine() { return *engine_; }
  AssetLibrary& assets() { return *assets_; }
  ProfileStore& profile() { return *profile_; }

  std::unique_ptr<ProfileStore> profile_;
  std::shared_ptr<AssetLibrary> assets_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace hd::scenery::testing
