#pragma once
// Animation controller: named boolean and trigger parameters, and a procedural pose of the
// character's parts derived from them (idle, walk, run, push, a hit flinch, a death fall).
// Which parameter names drive which pose is the controller's data, as each character's game
// code names its states its own way; names match exactly, and a name the data does not list
// poses nothing.
// Parts are found by child name (Body, Head, Tail, LegFL/LegFR/LegBL/LegBR, LegL/LegR,
// ArmL/ArmR); anything else is left alone, and the object itself is never moved.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace hd {

enum class Gait { Idle, Walk, Run, Push, Dead };

class Animator : public Component {
 public:
  float speed = 1.0f;  // playback rate of the cycles
  // Booleans that hold a pose while on; push wins over run, run over walk, else idle.
  std::vector<std::string> run_states;
  std::vector<std::string> walk_states;
  std::vector<std::string> push_states;
  // Triggers: a walk that lasts until any boolean is switched on, a flinch, the death fall.
  std::vector<std::string> walk_triggers;
  std::vector<std::string> hit_triggers;
  std::vector<std::string> death_triggers;

  static void Describe(TypeBuilder<Animator>& t);

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  // True once for a fired trigger, which it then clears.
  bool ConsumeTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  // Advances the pose by dt (the renderer calls it each drawn frame while enabled; a
  // disabled controller keeps its last pose).
  void Advance(float dt);
  Gait gait() const { return gait_; }
  float hitTime() const { return hit_left_; }

 private:
  struct Part {
    Ref<Transform> transform;
    std::string role;
    glm::vec3 rest_position{0.0f};
    glm::quat rest_rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  void FindParts();
  void DecideGait();
  void Pose();

  std::map<std::string, bool, std::less<>> bools_;
  std::set<std::string, std::less<>> triggers_;
  std::vector<Part> parts_;
  bool parts_found_ = false;
  bool walk_latched_ = false;
  Gait gait_ = Gait::Idle;
  float phase_ = 0.0f;
  float hit_left_ = 0.0f;
  float death_ = 0.0f;  // 0..1 progress of the fall
  float blend_ = 0.0f;  // 0 idle .. 1 moving, eased
};

}  // namespace hd
