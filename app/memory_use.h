#pragma once
// Resident memory of this process, for the soak figures in the bot's summary.
#include <cstdint>

namespace hd::app {

// Kilobytes resident now, or -1 where the system does not say.
std::int64_t ResidentKilobytes();

}  // namespace hd::app
