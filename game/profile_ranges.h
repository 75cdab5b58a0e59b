#pragma once
// Profile values the game counts with, brought into the range where they mean something: a
// hand-edited or newer profile may hold anything.
#include <cstdint>

namespace hd {
class ProfileStore;
}

namespace hd::game {

// "Level" into the level list (else the first level), "bull_img" into 0..100, the counters
// ("LevelText", "Cash", "Coin", "Black") not below 0, "power" and "Totalpower" finite and not
// negative (else their defaults). Writes back what it changed, with one
// warning naming every key. Returns whether anything changed.
bool BringIntoRange(ProfileStore& profile, std::int32_t level_count);

}  // namespace hd::game
