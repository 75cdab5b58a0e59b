/*
 * Adds AudioSource to the global TypeRegistry; repeating the call replaces the existing entry.
 */
#include "platform/core/platform_types.h"

#include "platform/audio/audio_source.h"
#include "platform/core/reflect.h"

namespace hd {

void RegisterPlatformTypes() {
  auto& r = TypeRegistry::Global();
  r.Register<AudioSource>("AudioSource");
}

}  // namespace hd
