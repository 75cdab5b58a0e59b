#pragma once
// The desktop's drivers of the frame: the windowed game loop, an offscreen screenshot, and
// the frame benchmark, each on an SDL window. SDL and GL stay inside the .cpp files.
#include <atomic>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input/input_script.h"
#include "platform/render/render_scale.h"

namespace hd {

class Engine;

struct WindowOptions {
  glm::ivec2 size{540, 960};
  std::string title = "Horn Dash";
  bool vsync = true;
  int multisample = 4;  // samples per pixel for smooth edges; 0 is fastest on software GL
  int frames = 0;       // stop after this many frames; 0 runs until the window is closed
  std::optional<InputScript> script;  // played between frames when set
  RenderScale render_scale;           // the scene's share of the window's pixels
  // Set from a signal handler: the loop ends at the end of its frame, as if closed.
  const std::atomic<bool>* stop = nullptr;
};

// Opens the window and runs until it is closed or `stop` turns true. Frames use real time;
// the clock and the audio stand still while the window is minimised or loses focus. Returns
// the exit status: 0 when closed or stopped, 1 when the window cannot open or the engine
// fails, 2 when the script fails or there is no display to show the window on.
int RunWindowed(Engine& engine, const WindowOptions& options);

// Runs `frames` frames (playing `script` if given) and gives the last one as RGBA rows, top
// row first. Works with or without a display (a hidden window or SDL's offscreen driver).
bool RenderOffscreen(Engine& engine, int frames, glm::ivec2 size, std::vector<unsigned char>* rgba,
                     std::string* error, const InputScript* script = nullptr,
                     const RenderScale& scale = {});

// The same, written as a PNG.
bool RenderOffscreenScreenshot(Engine& engine, int frames, const std::filesystem::path& png,
                               std::string* error, const InputScript* script = nullptr,
                               glm::ivec2 size = {540, 960}, const RenderScale& scale = {});

// Renders `frames` frames of the engine's scene and as many clear-only frames, alternating
// in blocks, without vsync, and prints the frame times, their ratio (the median of the
// blocks' ratios and its spread), the framebuffer's real sample count, the render scale and
// the draws and triangles of a game frame. Returns the exit status. Uses the window
// settings of `options` (size, multisampling, render scale); vsync is always off. A script
// is played out in untimed frames first; one that fails returns 2.
int RunFrameBenchmark(Engine& engine, int frames, std::ostream& out,
                      const WindowOptions& options = {});

}  // namespace hd
