#pragma once
// Resident memory of this process, for the soak figures in the bot's summary.
#include <cstdint>

namespace hd::app {

// Kilobytes resident now, or -1 where the system does not say.
std::int64_t ResidentKilobytes();

// Hands the heap's free pages back to the system (where the allocator can): the launch checks
// build every level once, which the run that follows never needs again.
void ReleaseFreeMemory();

}  // namespace hd::app
