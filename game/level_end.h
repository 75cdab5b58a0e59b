#pragma once
// The end of a level and its payout, carried out by the game manager (level_end.cpp): the
// outcome effects at once, the outcome panel after a pause, then on a win the cash count-up
// that pays into the profile and the progress bar that releases the weapon caches one by one.
#include <cstdint>

#include "game/weapon_caches.h"

namespace hd::game::level_end {

// Seconds from the end of a level to its outcome panel, while the outcome animation plays.
inline constexpr double kPanelDelay = 3.0;
// Seconds per counted cash on the complete panel.
inline constexpr double kCashCountStep = 0.08;
// "Coin" paid for every won level, beside the picked-up cash.
inline constexpr std::int32_t kCoinPerWin = 100;

// The progress bar ("bull_img") counts in percent; a won level fills it by kBarGainPerWin,
// one percent per kBarFillStep seconds, and a full bar releases the next cache and empties.
inline constexpr std::int32_t kBarFull = 100;
inline constexpr std::int32_t kBarGainPerWin = 25;
inline constexpr double kBarFillStep = 0.08;
// The bar stops filling once it has released every cache but the free first one.
inline constexpr std::int32_t kCachesReleasedByBar = WeaponCaches::kSlots - 1;

// The bar image's fill amount for a percentage.
inline float BarFill(std::int32_t percent) {
  return static_cast<float>(percent) / static_cast<float>(kBarFull);
}

}  // namespace hd::game::level_end
