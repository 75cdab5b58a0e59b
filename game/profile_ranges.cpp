#include "game/profile_ranges.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/vocab.h"
#include "platform/core/log.h"
#include "platform/profile/profile_store.h"

namespace hd::game {

bool BringIntoRange(ProfileStore& profile, std::int32_t level_count) {
  std::string changed;
  // Out of range: to the nearest end, or to low when nearest means nothing (a level index).
  auto fix = [&](const char* key, std::int32_t low, std::int32_t high, bool nearest) {
    if (!profile.HasKey(key)) return;
    const std::int32_t v = profile.GetInt(key);
    if (v >= low && v <= high) return;
    const std::int32_t now = nearest ? std::clamp(v, low, high) : low;
    profile.SetInt(key, now);
    changed += (changed.empty() ? "" : ", ") + std::string(key) + " " + std::to_string(v) + " -> " +
               std::to_string(now);
  };
  constexpr std::int32_t kMax = 0x7fffffff;
  // A level outside the list starts over at the first, as a shorter list would.
  if (level_count > 0) fix(key::Level, 0, level_count - 1, false);
  fix(key::BullImg, 0, 100, true);
  for (const char* counter : {key::LevelText, key::Cash, key::Coin, key::Black})
    fix(counter, 0, kMax, true);
  // The bull's power: a float that is no number, or no sensible maximum, takes the default.
  auto fix_float = [&](const char* key, float fallback) {
    if (!profile.HasKey(key)) return;
    const float v = profile.GetFloat(key);
    if (std::isfinite(v) && v >= 0.0f && v <= 1e6f) return;
    profile.SetFloat(key, fallback);
    changed += (changed.empty() ? "" : ", ") + std::string(key) + " " + std::to_string(v) + " -> " +
               std::to_string(fallback);
  };
  fix_float(key::Power, 5.0f);
  fix_float(key::TotalPower, 100.0f);
  if (changed.empty()) return false;
  LogWarning("profile values out of range, brought into range: " + changed);
  return true;
}

}  // namespace hd::game
