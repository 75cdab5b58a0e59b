#include "game/level_manager.h"

#include "game/fighter.h"
#include "game/game_manager.h"
#include "game/profile_ranges.h"
#include "game/vocab.h"
#include "platform/core/engine.h"
#include "platform/profile/profile_store.h"

namespace hd::game {

void Level::Describe(TypeBuilder<Level>& t) {
  t.Field("end_onfight", &Level::end_onfight)
      .Field("levelObj", &Level::levelObj)
      .Field("finishpoint", &Level::finishpoint)
      .Field("fighter_manpower", &Level::fighter_manpower);
}

void LevelManager::Describe(TypeBuilder<LevelManager>& t) {
  t.Field("testing", &LevelManager::testing)
      .Field("loadlvl", &LevelManager::loadlvl)
      .Field("barrier_finish", &LevelManager::barrier_finish)
      .Field("onfight_finish", &LevelManager::onfight_finish)
      .Field("levels", &LevelManager::levels);
}

void LevelManager::OnCreate() {
  if (!inst) inst = this;
  if (forced_level) {
    testing = true;
    loadlvl = *forced_level;
  }
}

Level* LevelManager::current() {
  if (crnt_lvl < 0 || crnt_lvl >= static_cast<std::int32_t>(levels.size())) return nullptr;
  return &levels[static_cast<std::size_t>(crnt_lvl)];
}

void LevelManager::OnFirstFrame() {
  ProfileStore& profile = engine().profile();
  BringIntoRange(profile, static_cast<std::int32_t>(levels.size()));
  crnt_lvl = testing ? loadlvl : profile.GetInt(key::Level);
  // A profile from a longer level list (or a bad --level) starts over at the first level
  // rather than showing nothing.
  if (!current()) crnt_lvl = 0;
  Level* level = current();
  if (!level) return;

  if (level->levelObj) level->levelObj->SetActive(true);
  if ((profile.GetInt(key::LevelText) & 1) == 0) level->end_onfight = true;

  const Template& finish = level->end_onfight ? onfight_finish : barrier_finish;
  // The finish point's local position is used as a world position, on purpose: levels are
  // authored at the origin, where the two agree.
  const glm::vec3 at = level->finishpoint ? level->finishpoint->localPosition() : glm::vec3(0.0f);
  if (level->finishpoint) finish_ = engine().Instantiate(finish, at, glm::quat(1, 0, 0, 0));

  if (!level->end_onfight) return;
  GameObject* mid = engine().FindActiveByName(name::MidPoint);
  Transform* first = mid ? mid->transform().GetChild(0) : nullptr;
  Fighter* fighter = first ? first->gameObject().GetComponent<Fighter>() : nullptr;
  if (fighter && level->fighter_manpower > 0.0f) fighter->manpower = level->fighter_manpower;
  if (fighter && GameManager::Inst) GameManager::Inst->fight_instance = fighter;
}

}  // namespace hd::game
