#pragma once
// The player's bull. This declares its instance slot and the run state that other behaviours
// read and write; movement, steering and pickups come with the run.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

namespace hd::game {

class BullControl : public Behaviour {
 public:
  static inline Ref<BullControl> inst;

  Ref<Animator> anim;
  Ref<GameObject> _horns;
  Ref<Slider> _sliderPos;
  Ref<Image> healthbar;
  Ref<Image> fighting_bar;
  float _speed_leftright = 0.0f;
  float _bullPower = 0.0f;
  float _fightingPower = 0.0f;
  float _speed_forward = 0.0f;
  bool checkfinish = false;
  bool CheckBarrier_finish = false;
  std::int32_t collectcash = 0;
  Ref<MeshRenderer> bullmesh;
  std::vector<Ref<Material>> bull_mat;
  glm::vec4 _hitcolor{1.0f, 0.2f, 0.2f, 1.0f};
  glm::vec4 _pickcolor{0.3f, 1.0f, 0.4f, 1.0f};
  Ref<ParticleSystem> hitparticle;

  // The horn flash: the outline on the horns' first child shows colour c for 0.2 s.
  void HornFlash(const glm::vec4& c);

  static void Describe(TypeBuilder<BullControl>& t);
  void OnCreate() override;
};

}  // namespace hd::game
