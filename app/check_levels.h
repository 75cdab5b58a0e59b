#pragma once
// Checks the shipped levels and finish templates for what the run relies on: each level's
// finish point ahead of the bull, the first children of pickups and finish volumes, the
// fighter under an active "MidPoint", tags and names from the game's vocabulary, and a skin
// material for every selectable skin, and no two props or enemies standing in one another.
#include <iosfwd>
#include <string>
#include <vector>

namespace hd {
class Engine;
}

namespace hd::app {

// The engine holds the assets, a profile (an in-memory one will do) and the game's types.
// Returns one line per problem, each naming the level index (or template) and object path.
std::vector<std::string> CheckLevels(Engine& engine);

// Prints the problems to err and a short verdict to out; 0 when all is well, 2 otherwise.
int RunLevelCheck(Engine& engine, std::ostream& out, std::ostream& err);

}  // namespace hd::app
