/*
 * Ties each scenery component class to a string name, then points octree logging at the engine.
 */
#include "scenery/scenery_types.h"

#include "platform/core/reflect.h"
#include "scenery/background_object.h"
#include "scenery/fogchange.h"
#include "scenery/octree_seam.h"
#include "scenery/spawn_by_octree.h"

namespace hd::scenery {

void RegisterSceneryTypes() {
  auto& registry = TypeRegistry::Global();
  registry.Register<SpawnByOctree>("SpawnByOctree");
  registry.Register<BackgroundObject>("BackgroundObject");
  registry.Register<Fogchange>("Fogchange");
  // Static, so the pointer handed over below stays valid after this function returns.
  static OctreeLogToEngine octree_log;
  octree::SetLogSink(&octree_log);
}

}  // namespace hd::scenery
