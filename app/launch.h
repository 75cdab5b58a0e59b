#pragma once
// Boots Horn Dash from parsed options: checks the assets, opens the profile, runs the loop.
#include <iosfwd>

#include "app/options.h"

namespace hd::app {

// Exit codes: 0 done, 1 the profile cannot be opened, 2 bad command line or bad scene data.
int Launch(const AppOptions& options, std::ostream& out, std::ostream& err);

}  // namespace hd::app
