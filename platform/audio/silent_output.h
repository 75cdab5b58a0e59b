#pragma once
// The output without a device: voices keep time as if they were heard.
#include <memory>

#include "platform/audio/audio_output.h"

namespace hd {

std::unique_ptr<AudioOutput> MakeSilentOutput();

}  // namespace hd
