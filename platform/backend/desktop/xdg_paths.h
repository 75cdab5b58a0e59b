#pragma once
// The desktop's data folder, after the XDG base directory rules.
#include <filesystem>

namespace hd {

// $XDG_DATA_HOME/horndash, else $HOME/.local/share/horndash (HOME from the account when the
// environment lacks it), else the relative "horndash". An empty or relative XDG_DATA_HOME is
// ignored.
std::filesystem::path XdgDataFolder();

}  // namespace hd
