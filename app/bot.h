#pragma once
// A player that goes through the game's own interface: it presses "Play", steers with the
// slider toward what helps and away from what hurts, taps during a fight, and presses
// "Next" or "Restart" on the outcome panels. It prints one JSON line per level end.
#include <cstdint>
#include <glm/glm.hpp>
#include <iosfwd>
#include <optional>
#include <random>
#include <vector>

#include "app/skill.h"
#include "platform/core/bounds.h"
#include "platform/core/object.h"

namespace hd {
class Engine;
class UiInput;
class GameObject;
class Collider;
}  // namespace hd

namespace hd::game {
class BullControl;
}  // namespace hd::game

namespace hd::app {

struct BotOptions {
  std::int32_t levels = 1;  // level ends to play
  double tap_rate = 8.0;    // taps per second during a fight
  std::uint64_t seed = 0;
  Skill skill = Skill::Average;
  // Each line also names the skill and whether the level reached its fight.
  bool detail = false;
};

class Bot {
 public:
  Bot(Engine& engine, UiInput& ui, BotOptions options, std::ostream& out);

  // Looks at the screen and acts; called before every frame.
  void BeforeFrame();
  // All level ends are played and the last outcome has settled.
  bool done() const { return done_; }
  std::int32_t levelEnds() const { return ends_; }
  std::int32_t wins() const { return wins_; }

 private:
  // What lies on the course, with what running into it costs as its own component says:
  // the power it takes and the power the bull needs left to run on (hazards only).
  struct Thing {
    Ref<GameObject> object;
    Ref<Collider> collider;
    enum class Kind { Drink, Pack, Cash, Box, Fence, Enemy } kind;
    float cost = 0.0f;
    float keep_going = 0.0f;
    // The collider's box as last worked out, kept while neither its object's world pose nor
    // its centre and size fields have changed since (most things on the course stand still).
    bool has_box = false;
    std::uint64_t box_version = 0;
    glm::vec3 box_center{0.0f};
    glm::vec4 box_fields{0.0f};
    Bounds box{};
  };

  // A thing within sight this decision, with its box as it stands now.
  struct Seen {
    Bounds box{};
    Thing::Kind kind;
    float cost;
    float keep_going;
    // What does not depend on the target: how fast the bull's path closes in on it by the
    // time it gets there, and how much the thing counts for its distance.
    float decay = 0.0f;
    float weight = 0.0f;
  };

  void NewScene();
  void Survey();
  bool Shown(const Ref<GameObject>& o) const;
  // Where the interface shows `o` on screen (x, y, w, h), as the input's own layout places it.
  std::optional<glm::vec4> ScreenRect(const GameObject& o) const;
  bool Click(const Ref<GameObject>& o);
  void Steer();
  // Drags the slider's handle to `x`, where the thumb lands as this skill places it.
  void MoveSlider(float x);
  void LookAhead(float bull_z);
  // Fills in the seen things' decay and weight for the bull as it moves now.
  void Weigh(const game::BullControl& bull);
  // `total`: the profile's total power, read once per decision.
  float Score(const game::BullControl& bull, float total, float target, float bull_x) const;
  void ReportEnd(bool complete);

  Engine& engine_;
  UiInput& ui_;
  BotOptions options_;
  std::ostream& out_;
  std::mt19937_64 rng_;
  SkillTraits traits_;
  // The skill's own draws come from here, so the average bot's choices stay as they were.
  std::mt19937_64 skill_rng_;
  struct Move {
    double due;
    float x;
  };
  std::vector<Move> pending_;  // decisions the thumb has not acted on yet, oldest first
  bool fought_ = false;        // the fight's tap button showed this level

  Ref<GameObject> canvas_, play_, steer_, tap_, complete_, next_, fail_, restart_, rate_close_;
  std::vector<Thing> things_;
  std::vector<Seen> seen_;
  bool surveyed_ = false;
  bool reported_ = false;
  bool done_ = false;
  double scene_start_ = 0.0;
  double wait_until_ = 0.0;  // a person's pause before pressing a button
  double next_tap_ = 0.0;
  double fight_rate_ = 0.0;  // this fight's taps per second; 0 until the contest shows
  double dazed_until_ = 0.0;
  float lookahead_ = 20.0f;
  // The bull's box across the road and ahead of its position, from its collider.
  float bull_half_width_ = 0.0f;
  float bull_nose_ = 0.0f;
  float look_z_ = 0.0f;  // the bull's z when seen_ was filled
  float target_ = 0.0f;
  std::int64_t frame_ = 0;
  std::int32_t ends_ = 0;
  std::int32_t wins_ = 0;
};

}  // namespace hd::app
