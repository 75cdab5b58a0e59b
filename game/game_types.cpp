#include "game/game_types.h"

#include "game/audio_manager.h"
#include "game/bull_control.h"
#include "game/camera_follow.h"
#include "game/camera_shake.h"
#include "game/fighter.h"
#include "game/game_manager.h"
#include "game/level_manager.h"
#include "game/outline_blink.h"
#include "game/start_scene.h"
#include "game/weapon_caches.h"
#include "platform/reflect.h"

namespace hd::game {

void RegisterGameTypes() {
  auto& r = TypeRegistry::Global();
  r.Register<StartScene>("StartScene");
  r.Register<LevelManager>("LevelManager");
  r.Register<AudioManager>("AudioManager");
  r.Register<GameManager>("GameManager");
  r.Register<Fighter>("Fighter");
  r.Register<BullControl>("BullControl");
  r.Register<CameraFollow>("CameraFollow");
  r.Register<CameraShake>("CameraShake");
  r.Register<WeaponCaches>("WeaponCaches");
  // The bull and its finishes.
  r.Register<OutlineBlink>("OutlineBlink");
}

}  // namespace hd::game
