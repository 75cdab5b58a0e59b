/*
 * Turns named booleans and triggers into a procedural pose for the child parts. Callers only
 * record parameters; each Advance on an enabled controller then decides the gait, moves the timers
 * and cycle phase on, and writes every part's local position and rotation. That order matters,
 * since Pose reads the gait, phase, blend and timers set just before it. Death is final: nothing
 * here takes the gait back out of Dead.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace hd {

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kHitSeconds = 0.35f;
constexpr float kDeathSeconds = 0.6f;

bool Names(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

glm::quat AxisAngle(float radians, const glm::vec3& axis) {
  return glm::angleAxis(radians, axis);
}
}  // namespace

void Animator::Describe(TypeBuilder<Animator>& t) {
  t.Field("speed", &Animator::speed)
      .Field("runStates", &Animator::run_states)
      .Field("walkStates", &Animator::walk_states)
      .Field("pushStates", &Animator::push_states);
  t.Field("walkTriggers", &Animator::walk_triggers)
      .Field("hitTriggers", &Animator::hit_triggers)
      .Field("deathTriggers", &Animator::death_triggers);
}

void Animator::SetBool(std::string_view name, bool value) {
  bools_[std::string(name)] = value;
  if (value) walk_latched_ = false;  // any state switched on ends a triggered walk
}

bool Animator::GetBool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

// Triggers form a set, so firing one name twice before it is consumed counts once.
void Animator::SetTrigger(std::string_view name) {
  triggers_.insert(std::string(name));
}

void Animator::ResetTrigger(std::string_view name) {
  auto it = triggers_.find(name);
  if (it != triggers_.end()) triggers_.erase(it);
}

// A name in the death, hit or walk lists is also consumed by the next enabled Advance, so ask
// before that or this returns false.
bool Animator::ConsumeTrigger(std::string_view name) {
  auto it = triggers_.find(name);
  if (it == triggers_.end()) return false;
  triggers_.erase(it);
  return true;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  return triggers_.find(name) != triggers_.end();
}

// Walks all descendants with an explicit stack and keeps each match's current local transform as
// its rest pose. The flag makes this a single search on the first enabled Advance, so parts added
// or renamed later are not picked up.
void Animator::FindParts() {
  parts_found_ = true;
  parts_.clear();
  static const char* kRoles[] = {"Body",  "Head", "Tail", "LegFL", "LegFR", "LegBL",
                                 "LegBR", "LegL", "LegR", "ArmL",  "ArmR"};
  std::vector<Transform*> stack(transform().children().begin(), transform().children().end());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    for (const char* role : kRoles) {
      if (t->gameObject().name() == role) {
        parts_.push_back({t, role, t->localPosition(), t->localRotation()});
      }
    }
    for (Transform* c : t->children()) stack.push_back(c);
  }
}

void Animator::DecideGait() {
  // Triggers the pose names are consumed; others stay set for the game.
  for (auto it = triggers_.begin(); it != triggers_.end();) {
    // A name in several lists acts only as the first match: death, then hit, then walk.
    if (Names(death_triggers, *it)) {
      gait_ = Gait::Dead;
      it = triggers_.erase(it);
    } else if (Names(hit_triggers, *it)) {
      hit_left_ = kHitSeconds;
      it = triggers_.erase(it);
    } else if (Names(walk_triggers, *it)) {
      walk_latched_ = true;
      it = triggers_.erase(it);
    } else {
      ++it;
    }
  }
  // Tested after the loop, so listed triggers are still consumed once dead and a hit can still
  // start a flinch.
  if (gait_ == Gait::Dead) return;
  bool push = false, run = false, walk = false;
  for (const auto& [name, on] : bools_) {
    if (!on) continue;
    if (Names(push_states, name)) push = true;
    if (Names(run_states, name)) run = true;
    if (Names(walk_states, name)) walk = true;
  }
  gait_ = push ? Gait::Push : run ? Gait::Run : (walk || walk_latched_) ? Gait::Walk : Gait::Idle;
}

void Animator::Advance(float dt) {
  if (!enabled()) return;
  if (!parts_found_) FindParts();
  DecideGait();
  const float rate = gait_ == Gait::Run    ? 11.0f
                     : gait_ == Gait::Walk ? 6.0f
                     : gait_ == Gait::Push ? 9.0f
                                           : 2.0f;
  // Wrapping at a full turn keeps the phase small, so float steps stay precise over long runs.
  phase_ = std::fmod(phase_ + dt * rate * speed, 2.0f * kPi);
  const float moving =
      (gait_ == Gait::Run || gait_ == Gait::Walk || gait_ == Gait::Push) ? 1.0f : 0.0f;
  // Closes a share of the gap per step: dt 0.05 covers 40% of it. The clamp stops steps above
  // 0.125 s from overshooting.
  blend_ += (moving - blend_) * std::clamp(dt * 8.0f, 0.0f, 1.0f);
  hit_left_ = std::max(0.0f, hit_left_ - dt);
  // The flinch and the fall run on plain dt, unaffected by speed.
  if (gait_ == Gait::Dead) death_ = std::min(1.0f, death_ + dt / kDeathSeconds);
  Pose();
}

// Each part starts from its stored rest pose every time, so offsets never accumulate from frame to
// frame.
void Animator::Pose() {
  const glm::vec3 kX(1, 0, 0), kZ(0, 0, 1);
  const float s = std::sin(phase_);
  const float c = std::cos(phase_);
  const float amp = gait_ == Gait::Run    ? 0.75f
                    : gait_ == Gait::Walk ? 0.4f
                    : gait_ == Gait::Push ? 0.3f
                                          : 0.0f;
  const float swing = amp * blend_;
  // Half a sine wave over the hit time: zero at both ends, full strength when 0.175 s remain.
  const float flinch = hit_left_ > 0.0f ? std::sin(hit_left_ / kHitSeconds * kPi) : 0.0f;
  const float fall = death_ * death_ * (3.0f - 2.0f * death_);  // smoothstep

  for (auto& p : parts_) {
    Transform* t = p.transform.Get();
    // A part whose reference no longer resolves is skipped.
    if (!t) continue;
    glm::vec3 pos = p.rest_position;
    glm::quat rot = p.rest_rotation;
    const std::string& r = p.role;
    if (r == "Body") {
      const float bob = gait_ == Gait::Idle ? 0.02f * s : 0.08f * std::abs(s) * blend_;
      pos.y += bob;
      float pitch = (gait_ == Gait::Push ? 0.25f : 0.0f) + 0.06f * c * blend_ - 0.35f * flinch;
      rot = AxisAngle(pitch, kX) * rot;
      // The death fall: the body rolls onto its side and sinks.
      rot = AxisAngle(fall * kPi * 0.5f, kZ) * rot;
      pos.y -= fall * 0.25f;
    } else if (r == "Head") {
      const float nod = gait_ == Gait::Idle ? 0.05f * s : 0.12f * c * blend_;
      rot = AxisAngle(nod - 0.4f * flinch + (gait_ == Gait::Push ? 0.35f : 0.0f), kX) * rot;
    } else if (r == "Tail") {
      rot = AxisAngle(0.5f * s, glm::vec3(0, 1, 0)) * rot;
    } else {
      // Diagonal legs move together in a gallop/trot; arms swing against the legs.
      const bool front = r == "LegFL" || r == "LegBR" || r == "LegL" || r == "ArmR";
      // With amp 0.75, blend 1 and s 1, LegFL and LegBR turn +0.75 radians while LegFR and LegBL
      // turn -0.75.
      float a = (front ? 1.0f : -1.0f) * swing * s;
      // Pushing replaces the arm swing with a raised hold that wavers between -1.45 and -1.15
      // radians.
      if (gait_ == Gait::Push && (r == "ArmL" || r == "ArmR")) a = -1.3f + 0.15f * s;
      if (gait_ == Gait::Dead) a *= 1.0f - fall;
      rot = AxisAngle(a, kX) * rot;
    }
    t->SetLocalPosition(pos);
    t->SetLocalRotation(rot);
  }
}

}  // namespace hd
