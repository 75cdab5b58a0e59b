/*
 * Enters the game's component types in the global type registry, each under a string equal to its
 * class name. The template argument supplies the type, so this one function needs the headers of
 * all the classes it names. A new type needs both its include here and its own Register line.
 */
#include "game/game_types.h"

#include "game/audio_manager.h"
#include "game/barrier.h"
#include "game/box.h"
#include "game/bull_control.h"
#include "game/camera_follow.h"
#include "game/camera_shake.h"
#include "game/debris.h"
#include "game/destroy_particle.h"
#include "game/enemy.h"
#include "game/fence_detection.h"
#include "game/fighter.h"
#include "game/game_manager.h"
#include "game/level_manager.h"
#include "game/props_force.h"
#include "game/shop.h"
#include "game/skin_table.h"
#include "game/outline_blink.h"
#include "game/start_scene.h"
#include "game/ui_close.h"
#include "game/weapon_caches.h"
#include "platform/core/reflect.h"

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
  r.Register<PanelCloser>("PanelCloser");
  // Obstacles and roadside enemies.
  r.Register<Barrier>("Barrier");
  // The string is separate from the C++ name: renaming a class leaves the registered name as it
  // was until the string is edited too.
  r.Register<Box>("Box");
  r.Register<Fencedetection>("Fencedetection");
  r.Register<Propsforce>("Propsforce");
  r.Register<Debris>("Debris");
  r.Register<Destroy_particle>("Destroy_particle");
  r.Register<Enemy>("Enemy");
  r.Register<Shop>("Shop");
  r.Register<SkinTable>("SkinTable");
  // The bull and its finishes.
  r.Register<OutlineBlink>("OutlineBlink");
}

}  // namespace hd::game
