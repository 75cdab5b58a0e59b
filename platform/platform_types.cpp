/*
 * Adds AudioSource to the global type registry under that same name.
 */
#include "platform/platform_types.h"

#include "platform/audio_source.h"
#include "platform/reflect.h"

namespace hd {

void RegisterPlatformTypes() {
  auto& r = TypeRegistry::Global();
  r.Register<AudioSource>("AudioSource");
}

}  // namespace hd
