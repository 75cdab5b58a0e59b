#pragma once
// How well the bot plays: how soon it reacts, how steady its thumb is, what it overlooks.
#include <optional>
#include <string_view>

namespace hd::app {

enum class Skill { Careless, Average, Careful };

struct SkillTraits {
  float sight_min = 14.0f;  // how far ahead it looks, drawn per level from this range
  float sight_max = 30.0f;
  double daze_chance = 0.012;  // per decision, a look away that holds the slider still
  double reaction = 0.0;       // seconds from a decision to the thumb moving
  float steer_noise = 0.0f;    // spread of where the thumb lands, in slider units
  double overlook = 0.0;       // share of the course's things it never notices
  // A fight's taps per second against the asked rate, drawn per fight from this range.
  double tap_form_min = 0.7;
  double tap_form_max = 1.3;
};

SkillTraits TraitsOf(Skill skill);
std::optional<Skill> ParseSkill(std::string_view name);
const char* SkillName(Skill skill);

}  // namespace hd::app
