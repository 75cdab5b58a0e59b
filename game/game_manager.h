#pragma once
// The game manager: panels, labels and button commands. This holds its instance slot, the
// class-wide flags and the fields other behaviours reach.
#include "game/fighter.h"
#include "platform/component.h"
#include "platform/reflect.h"

namespace hd::game {

class GameManager : public Behaviour {
 public:
  static inline Ref<GameManager> Inst;
  // Class-wide flags: they live for the whole process and survive scene reloads.
  static inline bool _startlevel = false;
  static inline bool overlevel = false;
  static inline bool completelevel = false;

  Ref<Fighter> fight_instance;  // set by the level set-up on fight levels

  static void Describe(TypeBuilder<GameManager>&) {}
  void OnCreate() override {
    if (!Inst) Inst = this;
  }
  void OnFirstFrame() override { _startlevel = false; }

 private:
  static inline bool initializeOnce = false;
};

}  // namespace hd::game
