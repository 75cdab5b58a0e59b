#pragma once
// Browser build: the frame benchmark (the page's ?bench-frames=N). Times N frames of the
// engine's scene, then N clear-only frames, one per animation frame and each waited for with
// glFinish, so the wait for the display stays out of the figures; prints the lines the
// desktop's benchmark prints.
#include <functional>
#include <iosfwd>
#include <string>

namespace hd {

class Engine;

// Sets up the canvas and starts the frames; false with a message when WebGL2 or the font
// cannot be set up. `on_end` gets the exit status once the figures are printed.
bool StartWebFrameBench(Engine& engine, int frames, const std::string& font_path, std::ostream& out,
                        std::function<void(int)> on_end, std::string* error);

}  // namespace hd
