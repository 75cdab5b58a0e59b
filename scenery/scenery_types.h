#pragma once

namespace hd::scenery {

// Registers SpawnByOctree, BackgroundObject and Fogchange with the type registry and sends
// the octrees' messages to the engine's log. Safe to call again.
void RegisterSceneryTypes();

}  // namespace hd::scenery
