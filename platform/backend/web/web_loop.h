#pragma once
// Browser build: runs the game's frame from the page's animation frames. The browser owns the
// loop, so StartWebFrames returns at once and the frames run after main has returned.
#include <functional>
#include <string>

#include "platform/render/render_scale.h"
#include "platform/window/frame_loop.h"

namespace hd {

class Engine;

struct WebFrameOptions {
  // Drawn frames on the page's canvas with this font; ignored when headless.
  std::string font_path;
  // No canvas, no drawing: fixed 1/60 s frames, as many per animation frame as fit in
  // headless_budget_ms, so the page stays responsive while a bot plays.
  bool headless = false;
  double headless_budget_ms = 12.0;
  // The 3D scene's share of the canvas's pixels.
  RenderScale render_scale{.automatic = true};
  // As FrameLoopParts::before_step: false ends the frames (the bot is done).
  std::function<bool()> before_step{};
  // After every animation frame that ran the engine.
  std::function<void()> after_frame{};
  // Once, when the frames end: the last frame's status.
  std::function<void(FrameStatus)> on_end{};
};

// Sets up the canvas and drawing (unless headless) and hands the frames to the browser; the
// engine must outlive the page. Returns the frame loop, which lives as long as the page (for
// the bot's input), or null with a message when WebGL2 or the font cannot be set up.
FrameLoop* StartWebFrames(Engine& engine, WebFrameOptions options, std::string* error);

}  // namespace hd
