// Feeds arbitrary JSON text to the scene loader of a headless engine with the physics world
// and every shipped component type. A broken scene may only end in a SceneError; anything
// else (another exception, a crash, a leak, undefined behaviour) is a loader bug.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "game/game_types.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/core/platform_types.h"

namespace {

// Small templates of our own, so that copies, overrides and references inside templates get
// exercised even without the shipped files.
const char* const kCrate = R"({"name": "Crate", "tag": "box",
  "components": [{"type": "RigidBody", "mass": 1.0},
                 {"type": "BoxCollider", "size": [1, 1, 1]}],
  "children": [{"name": "Lid", "position": [0, 0.5, 0]}]})";
const char* const kTrigger = R"({"name": "Gate",
  "components": [{"type": "BoxCollider", "isTrigger": true}],
  "children": [{"template": "crate", "name": "Inner"}]})";

std::shared_ptr<hd::AssetLibrary> MakeAssets() {
  auto assets = std::make_shared<hd::AssetLibrary>();
  assets->AddTemplate("crate", nlohmann::json::parse(kCrate));
  assets->AddTemplate("gate", nlohmann::json::parse(kTrigger));
  // The shipped templates too, read once; they are plain objects the scenes refer to.
  static const auto shipped = [] {
    std::vector<std::pair<std::string, nlohmann::json>> list;
    const std::filesystem::path dir =
        std::filesystem::path(HORNDASH_SOURCE_DIR) / "assets/templates";
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
      if (e.path().extension() != ".json") continue;
      std::ifstream in(e.path());
      std::stringstream text;
      text << in.rdbuf();
      auto j = nlohmann::json::parse(text.str(), nullptr, false);
      if (!j.is_discarded()) list.emplace_back(e.path().stem().string(), std::move(j));
    }
    return list;
  }();
  for (const auto& [name, json] : shipped) assets->AddTemplate(name, json);
  return assets;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hd::RegisterPlatformTypes();
  hd::RegisterPhysicsTypes();
  hd::game::RegisterGameTypes();
  hd::SetLogSink([](hd::LogLevel, std::string_view) {});  // broken inputs log a lot
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto json = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return 0;

  hd::PhysicsWorld physics;  // outlives the engine, which reports every component on teardown
  hd::Engine engine({.headless = true, .seed = 1});
  engine.SetAssets(MakeAssets());
  engine.AddSystem(&physics);
  try {
    engine.LoadSceneFromJson(json, "fuzz.json");
  } catch (const hd::SceneError&) {
    return 0;
  }
  engine.RunFrames(3);
  return 0;
}

// Undefined behaviour is a finding, not a warning to scroll past.
extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1";
}
