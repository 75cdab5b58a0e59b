#pragma once
// The final fighter: walks up to the bull standing at the finish, starts the tap contest on
// touching it, drains the bull's fighting power while they touch, and carries out the bull's
// defeat. The player's half of the contest is the game manager's "TapTap" command.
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

  // The approach is over (the first touch of the bull ends it for good).
  bool stopped() const { return checkstop; }
  // The fighter's bar is full at the strength it brought to the fight, so every tap shows.
  float barFull() const { return full_manpower_ > kSpent ? full_manpower_ : kFullBar; }

 private:
  void BullLoses();
  bool checkstop = false;
  float full_manpower_ = 0.0f;  // manpower when the contest began
  bool at_mark_ = false;        // reached targetpos without touching the bull
};

}  // namespace hd::game
