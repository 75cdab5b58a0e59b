#include "game/game_types.h"

#include "game/audio_manager.h"
#include "game/fighter.h"
#include "game/game_manager.h"
#include "game/level_manager.h"
#include "game/start_scene.h"
#include "platform/reflect.h"

namespace hd::game {

void RegisterGameTypes() {
  auto& r = TypeRegistry::Global();
  r.Register<StartScene>("StartScene");
  r.Register<LevelManager>("LevelManager");
  r.Register<AudioManager>("AudioManager");
  r.Register<GameManager>("GameManager");
  r.Register<Fighter>("Fighter");
}

}  // namespace hd::game
