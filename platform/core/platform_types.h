#pragma once

namespace hd {
// Makes the engine's own component types known to the scene loader. Safe to call again.
void RegisterPlatformTypes();
}  // namespace hd
