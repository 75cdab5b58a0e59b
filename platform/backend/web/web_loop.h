#pragma once
// Browser build: runs the game's frame once per animation frame. The browser owns the loop,
// so this returns at once and the frames run after main has returned.
#include <string>

namespace hd {

class Engine;

// Opens the canvas, sets up drawing with the font at `font_path` and hands the frame to the
// browser; the engine must outlive the page. False with a message when WebGL2 or the font
// cannot be set up.
bool StartWebFrames(Engine& engine, const std::string& font_path, std::string* error);

}  // namespace hd
