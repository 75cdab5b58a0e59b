#pragma once
// The game's frame as one call: the player's input (window events, then a script's inputs
// that are due), the engine's step (fixed physics steps and their events, behaviours,
// sequences and delayed calls, end-of-frame removal, the profile commit), drawing, and
// presenting. A driver calls Frame() again and again: the desktop in a loop of its own, a
// browser once per animation frame. The loop keeps the frame's state between calls, so it
// must live as long as the driver does.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "platform/input/input_script.h"
#include "platform/ui/ui_input.h"

namespace hd {

class Engine;
class GlWindow;
class OffscreenTarget;
class Renderer;

// Wall-clock seconds from any fixed origin; only differences count.
using FrameClock = std::function<double()>;

enum class FrameStatus {
  kRan,           // a frame ran
  kPaused,        // the window is away; no game time passed and the audio is paused
  kQuit,          // the player closed the window
  kStopped,       // the before-step hook asked to stop
  kScriptFailed,  // an input of the script could not be applied; error() says which
  kEngineFailed,  // the engine stopped; error() says why
};

struct FrameLoopParts {
  GlWindow* window = nullptr;         // input and presentation; null: no window
  Renderer* renderer = nullptr;       // null: nothing is drawn
  OffscreenTarget* target = nullptr;  // drawn into instead of the window's framebuffer
  glm::ivec2 size{0};                 // the drawing size without a window
  // Set: a frame lasts the wall time since the last one, and held keys move the slider by
  // it. Unset: fixed 1/60 s frames.
  FrameClock clock{};
  std::optional<InputScript> script{};  // played between frames
  // Runs after the script's inputs, before the step; false stops the loop (the bot).
  std::function<bool()> before_step{};
};

class FrameLoop {
 public:
  FrameLoop(Engine& engine, FrameLoopParts parts);

  // One whole frame: Advance, then Draw and Present when it ran.
  FrameStatus Frame();
  // The frame's halves, for drivers that time them apart: input and the engine's step;
  // drawing into the window's framebuffer or the target; showing it.
  FrameStatus Advance();
  void Draw();
  void Present();

  UiInput& ui() { return ui_; }
  std::int64_t frames() const { return frames_; }  // whole frames run so far
  // True when there is no script or every input of it has been applied.
  bool scriptDone() const { return !player_ || player_->done(); }
  const std::string& error() const { return error_; }

 private:
  Engine& engine_;
  FrameLoopParts parts_;
  UiInput ui_;
  std::optional<InputScriptPlayer> player_;
  glm::ivec2 size_;
  double last_ = 0.0;
  bool paused_ = false;
  std::int64_t frames_ = 0;
  std::string error_;
};

}  // namespace hd
