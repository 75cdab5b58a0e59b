#pragma once
// The player's bull. This declares its instance slot and the run state that other behaviours
// read and write; movement, steering and pickups come with the run.
#include <cstdint>
#include <glm/glm.hpp>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/ui/image.h"

namespace hd::game {

class BullControl : public Behaviour {
 public:
  static inline Ref<BullControl> inst;

  Ref<Animator> anim;
  Ref<Image> healthbar;
  Ref<Image> fighting_bar;
  float _bullPower = 0.0f;
  float _fightingPower = 0.0f;
  float _speed_forward = 0.0f;
  bool checkfinish = false;
  bool CheckBarrier_finish = false;
  std::int32_t collectcash = 0;
  glm::vec4 _hitcolor{1.0f, 0.2f, 0.2f, 1.0f};

  static void Describe(TypeBuilder<BullControl>& t);
  void OnCreate() override;
};

}  // namespace hd::game
