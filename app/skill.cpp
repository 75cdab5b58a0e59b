/*
 * Maps a skill to the bot's playing figures, and to and from its command-line name. Each function
 * holds its own list, so a new skill must be added to all three, or it plays and prints as
 * average.
 */
#include "app/skill.h"

namespace hd::app {

SkillTraits TraitsOf(Skill skill) {
  switch (skill) {
    case Skill::Careless:
      return {.sight_min = 6.0f,
              .sight_max = 12.0f,
              .daze_chance = 0.05,
              .reaction = 0.45,
              .steer_noise = 0.8f,
              .overlook = 0.5,
              .tap_form_min = 0.6,
              .tap_form_max = 1.2};
    case Skill::Careful:
      // Fields left out keep the struct's defaults, which are the average player's.
      return {.daze_chance = 0.003, .tap_form_min = 0.95, .tap_form_max = 1.05};
    case Skill::Average:
      break;
  }
  return {};
}

std::optional<Skill> ParseSkill(std::string_view name) {
  if (name == "careless") return Skill::Careless;
  if (name == "average") return Skill::Average;
  if (name == "careful") return Skill::Careful;
  return std::nullopt;
}

const char* SkillName(Skill skill) {
  switch (skill) {
    case Skill::Careless:
      return "careless";
    case Skill::Careful:
      return "careful";
    case Skill::Average:
      break;
  }
  return "average";
}

}  // namespace hd::app
