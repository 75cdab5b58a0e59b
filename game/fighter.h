#pragma once
// The final fighter: stands in the ring in view of the coming bull, walks up to it once it
// stands at the finish, starts the tap contest on touching it, drains the bull's fighting
// power while they touch, and carries out the bull's defeat or his own knockdown. The
// player's half of the contest is the game manager's "TapTap" command.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/core/transform.h"
#include "platform/ui/image.h"

namespace hd::game {

class Fighter : public Behaviour {
 public:
  static inline Ref<Fighter> inst;
  static constexpr float kApproachSpeed = 7.0f;  // units per second
  static constexpr float kDrainRate = 10.0f;     // fighting power per second of contact
  static constexpr float kFullBar = 100.0f;      // both sides' bars are full at this power
  static constexpr float kSpent = 1.0f;          // a side with no more than this has lost
  static constexpr float kFallTime = 0.5f;       // seconds the knockdown takes
  static constexpr float kFallBack = 0.4f;       // how far the blow shoves him from the bull

  Ref<Animator> anim;
  Ref<Transform> targetpos;
  Ref<Image> _Hslider;
  float manpower = 0.0f;

  static void Describe(TypeBuilder<Fighter>& t) {
    t.Field("anim", &Fighter::anim)
        .Field("targetpos", &Fighter::targetpos)
        .Field("_Hslider", &Fighter::_Hslider)
        .Field("manpower", &Fighter::manpower);
  }
  void OnCreate() override {
    if (!inst) inst = this;
  }
  void OnFrame(float dt) override;
  void OnContactStart(const Contact& contact) override;
  void OnContactStay(const Contact& contact) override;

  // The bull stands at the finish: the approach may begin.
  void Call() { called_ = true; }
  // Thrown onto his back, away from the bull; from the beating tap on.
  void KnockDown();
  bool knockedDown() const { return down_; }

  // The approach is over (the first touch of the bull ends it for good).
  bool stopped() const { return checkstop; }
  // The fighter's bar is full at the strength it brought to the fight, so every tap shows.
  float barFull() const { return full_manpower_ > kSpent ? full_manpower_ : kFullBar; }

 private:
  void BullLoses();
  bool checkstop = false;
  float full_manpower_ = 0.0f;  // manpower when the contest began
  bool at_mark_ = false;        // reached targetpos without touching the bull
  bool called_ = false;
  bool down_ = false;
  float fall_ = 0.0f;  // 0 standing .. 1 lying
  glm::vec3 away_{0.0f, 0.0f, 1.0f};
  glm::vec3 fall_from_{0.0f};
  glm::quat stood_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace hd::game
