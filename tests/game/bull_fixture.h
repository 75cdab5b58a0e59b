#pragma once
// A small run through the real engine and physics: a game manager with its run interface, a
// level of length 50, the shipped bull template steered by a slider and dressed from the shipped
// skin table, a camera rig, and course objects copied from the shipped templates where a test
// places them.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/bull_control.h"
#include "game/camera_follow.h"
#include "game/vocab.h"
#include "game_fixture.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/slider.h"

namespace hd::game::testing {

class BullTest : public GameTest {
 protected:
  void SetUp() override {
    UseShippedAssets();
    engine().AddSystem(&physics_);
  }
  // The engine reports its teardown to the physics world, so it goes first.
  void TearDown() override { engine_.reset(); }

  // A copy of a shipped template at a position, for Load.
  static nlohmann::json Copy(const std::string& tmpl, const std::string& name, glm::vec3 at) {
    return {{"template", tmpl}, {"name", name}, {"position", {at.x, at.y, at.z}}};
  }

  void Load(std::vector<nlohmann::json> course = {}) {
    nlohmann::json scene = nlohmann::json::parse(R"({"objects": [
      {"name": "GM", "components": [{"type": "GameManager", "P_Bar": "UI/Progress",
        "collectcashtxt": "UI/Cash", "game_ui": "UI/Game", "taptap_ui": "UI/Tap"}]},
      {"name": "UI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Progress", "components": [{"type": "Image", "fill": "horizontal"}]},
        {"name": "Cash", "components": [{"type": "Text"}]},
        {"name": "Game"},
        {"name": "Tap", "active": false},
        {"name": "Steer", "components": [{"type": "Slider", "minimum": -3, "maximum": 3}]}]},
      {"name": "Levels", "children": [{"name": "L0", "active": false, "children": [
        {"name": "FinishPoint", "position": [0, 0, 50]}]}]},
      {"name": "LM", "components": [{"type": "LevelManager", "testing": true, "loadlvl": 0,
        "levels": [{"levelObj": "Levels/L0", "finishpoint": "Levels/L0/FinishPoint"}]}]},
      {"template": "bull", "name": "Bull",
       "components": [{"type": "BullControl", "_sliderPos": "UI/Steer"}]},
      {"name": "MainCamera", "position": [0, 5, -8],
       "components": [{"type": "CameraFollow", "Object": "Bull"}]},
      {"name": "Course"},
      {"template": "skins", "name": "Skins"}]})");
    for (auto& o : course) scene["objects"][6]["children"].push_back(o);
    engine().LoadSceneFromJson(scene, "bull test", 1);
    engine().Step();
    bull = BullControl::inst.Get();
    ASSERT_NE(bull, nullptr);
  }

  // Runs frames until `count` more physics steps have run.
  void StepPhysics(int count = 1) {
    const auto target = physics_.stepCount() + count;
    while (physics_.stepCount() < target) engine().Step();
  }
  // Starts the run the way "Play" does, without the rest of the command.
  void StartRun() { GameManager::_startlevel = true; }

  GameObject* At(const std::string& path) { return engine().FindByPath(path); }
  Transform& T() { return bull->transform(); }
  Slider& Steer() { return *At("UI/Steer")->GetComponent<Slider>(); }

  PhysicsWorld physics_;
  BullControl* bull = nullptr;
};

}  // namespace hd::game::testing
