#pragma once
// A small course for the obstacle and enemy tests: the real engine with a physics world and
// the service hub, a game manager to take the run's end, a camera rig, an audio manager with
// the hit sounds, and the bull as a kinematic "Player" box moved by setting its position.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "game/bull_control.h"
#include "game/camera_follow.h"
#include "game/vocab.h"
#include "game_fixture.h"
#include "platform/anim/animator.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/outline.h"
#include "platform/services/service_hub.h"

namespace hd::game::testing {

using nlohmann::json;

inline json V(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}

inline json Obj(const std::string& name, const glm::vec3& pos, json components = json::array(),
                json extra = json::object()) {
  json o = {{"name", name}, {"position", V(pos)}, {"components", std::move(components)}};
  o.update(extra);
  return o;
}

inline json BoxShape(const glm::vec3& size, bool trigger = false) {
  return {{"type", "BoxCollider"}, {"size", V(size)}, {"isTrigger", trigger}};
}

inline json Body(bool kinematic, float mass, bool frozen = false) {
  json b = {{"type", "RigidBody"}, {"isKinematic", kinematic}, {"mass", mass}};
  if (frozen) {
    b["constraints"] = {{"freezePositionX", true}, {"freezePositionY", true},
                        {"freezePositionZ", true}, {"freezeRotationX", true},
                        {"freezeRotationY", true}, {"freezeRotationZ", true}};
  }
  return b;
}

class RunTest : public GameTest {
 protected:
  // The bull starts well behind everything, at z = -50.
  static constexpr glm::vec3 kParked{0.0f, 0.5f, -50.0f};

  RunTest() {
    hub_ = std::make_unique<ServiceHub>(engine(), Settings{"https://example.com/horndash", "t"});
    engine().AddSystem(&physics_);
    engine().AddSystem(hub_.get());
    profile().SetInt(key::Vibrate, 1);
    profile().SetInt(key::Sound, 1);
  }
  ~RunTest() override {
    engine().RemoveSystem(hub_.get());
    engine_.reset();  // before the physics world
  }

  // Loads the course with `objects` added and runs the first frame; the run is on.
  void Load(std::vector<json> objects, float power = 20.0f) {
    std::vector<json> all = {
        Obj("Audio", {}, {{{"type", "AudioManager"}, {"sounds", Sounds()}}}),
        Obj("GM", {}, {{{"type", "GameManager"}}}),
        Obj("Rig", {0, 3, -56}, {{{"type", "CameraFollow"}, {"Object", "Bull"}}}),
        BullObject(power),
    };
    for (auto& o : objects) all.push_back(std::move(o));
    engine().LoadSceneFromJson({{"objects", json(all)}}, "run test scene");
    engine().Step();
    bull = BullControl::inst.Get();
    ASSERT_NE(bull, nullptr);
    GameManager::_startlevel = true;
  }

  // Puts the bull at `p` and runs one physics step, so what it now touches reacts.
  void BullTo(const glm::vec3& p) {
    Bull().transform().SetPosition(p);
    StepPhysics(1);
  }
  void StepPhysics(int count) {
    const std::int64_t target = physics_.stepCount() + count;
    while (physics_.stepCount() < target) engine().Step();
  }
  void RunFor(double seconds) {
    const double end = engine().time() + seconds;
    while (engine().time() < end) engine().Step();
  }

  GameObject& Bull() { return bull->gameObject(); }
  GameObject* At(const std::string& path) { return engine().FindByPath(path); }
  Animator& BullAnim() { return *bull->anim; }
  Outline& HornOutline() { return *At("Bull/Horns/Glow")->GetComponent<Outline>(); }
  CameraFollow& Rig() { return *CameraFollow::inst; }
  int Haptics() { return hub_->controller_haptics()->soft_impacts(); }
  bool Playing(const char* sound) {
    Sound* s = AudioManager::instance ? AudioManager::instance->Find(sound) : nullptr;
    return s && s->source && s->source->isPlaying();
  }
  // The game manager has taken the run's end.
  bool RunEnded() const { return !GameManager::_startlevel; }

  BullControl* bull = nullptr;
  PhysicsWorld physics_;
  std::unique_ptr<ServiceHub> hub_;

 private:
  static json Sounds() {
    json out = json::array();
    for (const char* s : {sound::Wood, sound::Box, sound::BigHit, sound::Death, sound::Win})
      out.push_back({{"SoundName", s}, {"clip", s}});
    return out;
  }
  static json BullObject(float power) {
    json bullc = {{"type", "BullControl"},
                  {"anim", "Bull"},
                  {"_horns", "Bull/Horns"},
                  {"_bullPower", power},
                  {"hitparticle", "Bull/Hit"}};
    json horns =
        Obj("Horns", {0, 0.5f, 1.0f}, json::array(),
            {{"children", {Obj("Glow", {}, {{{"type", "Outline"}, {"enabled", false}}})}}});
    json hit = Obj("Hit", {}, {{{"type", "ParticleSystem"}}});
    return Obj("Bull", kParked,
               {Body(true, 1.0f), BoxShape({1, 1, 2}), {{"type", "Animator"}}, bullc},
               {{"tag", tag::Player}, {"children", {horns, hit}}});
  }
};

}  // namespace hd::game::testing
