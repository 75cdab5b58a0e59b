#pragma once
// The player's bull: its run state, the forward run and the steering toward the slider, the
// horn scale and bars, the walk to the finish's middle point, the horn flash, and what it
// picks up or enters along the course (bull_pickups.cpp).
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

namespace hd::game {

class BullControl : public Behaviour {
 public:
  static inline Ref<BullControl> inst;

  // The power bar is full at this power from the first physics step on; the horns grow with
  // the same ratio.
  static constexpr float kBarPower = 70.0f;
  static constexpr float kHornBase = 0.6f;
  static constexpr float kFinishWalkSpeed = 3.0f;
  static constexpr float kDashSpeed = 14.0f;
  static constexpr float kStandSpeed = 2.0f;
  static constexpr float kDrinkPower = 10.0f;
  static constexpr float kPackPower = 25.0f;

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
  // The rest of the hide (head, ears, legs): it wears the body's skin.
  std::vector<Ref<MeshRenderer>> coat;
  glm::vec4 _hitcolor{1.0f, 0.2f, 0.2f, 1.0f};
  glm::vec4 _pickcolor{0.3f, 1.0f, 0.4f, 1.0f};
  Ref<ParticleSystem> hitparticle;

  // The horn flash: the outline on the horns' first child shows colour c for 0.2 s.
  void HornFlash(const glm::vec4& c);
  // Puts the skin table's entry that the profile's "Item" names on the body and the coat; an
  // item the table does not have (or no table) keeps the current look.
  void Dress();
  // The bull's animator, or null without a bull or without one.
  static Animator* Anim();

  static void Describe(TypeBuilder<BullControl>& t);
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnPhysicsStep(float dt) override;
  void OnTriggerEntry(Collider& other) override;

  // Distance to the level's finish point, measured before the first frame.
  float finishDistance() const { return dis; }
  // The point of the walk after the finish line (empty before it).
  Transform* walkTarget() const { return midpoint.Get(); }

 private:
  void Run(float dt);
  void WalkToMidpoint(float dt);
  void ShowCash();

  // The course triggers, one per kind of entered object (bull_pickups.cpp).
  void TakeDrink(GameObject& o);
  void TakeDrinkPack(GameObject& o);
  void TakeCash(GameObject& o);
  void EnterFinish(GameObject& o);
  void EnterBoxFinish();
  void EnterMidPoint(GameObject& o);

  Ref<Transform> midpoint;
  float dis = 0.0f;
  // The bull's box and its fight capsule each enter the finish volumes, a few steps apart;
  // only the first entry of each counts.
  bool finish_entered_ = false;
  bool midpoint_entered_ = false;
};

}  // namespace hd::game
