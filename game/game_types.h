#pragma once

namespace hd::game {
// Makes the game's behaviours and records known to the scene loader. Safe to call again.
void RegisterGameTypes();
}  // namespace hd::game
