#pragma once

namespace hd::scenery {

// Registers SpawnByOctree, BackgroundObject and Fogchange with the type registry.
void RegisterSceneryTypes();

}  // namespace hd::scenery
