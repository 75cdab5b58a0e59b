#pragma once
// A roadside enemy. A patrolling one walks sideways between "leftright" markers, pausing at
// each before it turns back. When the bull runs into it, it becomes a loose body thrown far
// down the track and the bull loses 10 power; with 5 or less left the run ends.
#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd::game {

class Enemy : public Behaviour {
 public:
  bool Moving_Ai = false;
  float _movespeed = 0.0f;
  float _staytime = 0.0f;
  Ref<Animator> anim;
  bool stopmove = false;
  bool _towardtarget = false;  // walk forward; only level data switches it on

  static void Describe(TypeBuilder<Enemy>& t);
  void OnFirstFrame() override;
  void OnFrame(float dt) override;
  void OnTriggerEntry(Collider& other) override;

  // Starts the pause at a patrol end.
  void staytime();
  bool movingLeft() const { return moveLeft; }

  static constexpr float kBlow = 10.0f;      // power the bull loses on a hit
  static constexpr float kKeepGoing = 5.0f;  // power the bull needs left to run on
  static constexpr float kThrow = 30000.0f;

 private:
  Sequence timecounter();
  void Thrown();
  bool moveLeft = false;
};

}  // namespace hd::game
