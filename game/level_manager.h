#pragma once
// Chooses which hand-built level to show, switches it on, decides how it ends and places the
// matching finish object.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/core/template.h"
#include "platform/core/transform.h"

namespace hd::game {

struct Level {
  bool end_onfight = false;
  Ref<GameObject> levelObj;
  Ref<Transform> finishpoint;
  // The fighter's strength when this level ends in a fight; 0 keeps the finish template's.
  float fighter_manpower = 0.0f;

  static void Describe(TypeBuilder<Level>& t);
};

class LevelManager : public Behaviour {
 public:
  static inline Ref<LevelManager> inst;
  // Set from the command line: play this level as if `testing` were on with `loadlvl` here.
  static inline std::optional<std::int32_t> forced_level;

  bool testing = true;
  std::int32_t loadlvl = 0;
  Template barrier_finish;
  Template onfight_finish;
  std::vector<Level> levels;
  std::int32_t crnt_lvl = 0;  // written at set-up; not scene data

  static void Describe(TypeBuilder<LevelManager>& t);
  void OnCreate() override;
  void OnFirstFrame() override;

  // The level in play, or null when the list has no such entry.
  Level* current();
  // The placed finish object (null before set-up or when no template was given).
  GameObject* finishObject() const { return finish_.Get(); }

 private:
  Ref<GameObject> finish_;
};

}  // namespace hd::game
