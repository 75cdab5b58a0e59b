/*
 * Runs a frame as a chain of early exits: Advance either returns the reason why no frame ran or
 * steps the engine, and Frame goes on to Draw, Present and the frame count only after kRan. A
 * driver that calls the halves itself must keep that order, and frames_ then stays unchanged.
 */
#include "platform/window/frame_loop.h"

#include "platform/audio/audio_output.h"
#include "platform/core/engine.h"
#include "platform/render/frame_capture.h"
#include "platform/render/gl.h"
#include "platform/render/renderer.h"
#include "platform/window/gl_window.h"

namespace hd {

namespace {
// How long a paused window sleeps between looks at its events.
constexpr int kPausedWaitMs = 100;
}  // namespace

FrameLoop::FrameLoop(Engine& engine, FrameLoopParts parts)
    : engine_(engine), parts_(std::move(parts)), ui_(engine), size_(parts_.size) {
  if (parts_.script) player_.emplace(std::move(*parts_.script));
  // Advance sets the screen only when there is a window, so without one this is the single place
  // that does; a zero size sets none.
  if (!parts_.window && size_ != glm::ivec2(0)) ui_.SetScreen(glm::vec2(size_));
  if (parts_.clock) last_ = parts_.clock();
}

FrameStatus FrameLoop::Frame() {
  const FrameStatus status = Advance();
  if (status != FrameStatus::kRan) return status;
  Draw();
  Present();
  ++frames_;
  return status;
}

FrameStatus FrameLoop::Advance() {
  if (GlWindow* window = parts_.window) {
    const bool was_paused = paused_;
    if (!window->PumpEvents(ui_, paused_)) return FrameStatus::kQuit;
    if (paused_ != was_paused) engine_.audio().SetPaused(paused_);  // sound stops with the game
    if (paused_) {
      window->WaitForEvent(kPausedWaitMs);
      // Without this, a pause from 10 s to 25 s on the clock would come out as one 15 s frame.
      if (parts_.clock) last_ = parts_.clock();  // the pause does not count as game time
      return FrameStatus::kPaused;
    }
    size_ = window->DrawableSize();
    ui_.SetScreen(glm::vec2(size_));
  }
  double dt = Engine::kHeadlessFrame;
  if (parts_.clock) {
    const double now = parts_.clock();
    dt = now - last_;
    last_ = now;
  }
  if (player_) {
    player_->ApplyDue(engine_, ui_);
    if (player_->failed()) {
      error_ = player_->error();
      return FrameStatus::kScriptFailed;
    }
  }
  // A stop here leaves this frame's script inputs applied but the engine not stepped.
  if (parts_.before_step && !parts_.before_step()) return FrameStatus::kStopped;
  if (parts_.clock) ui_.Update(static_cast<float>(dt));
  engine_.Step(dt);
  if (engine_.failed()) {
    error_ = engine_.failure();
    return FrameStatus::kEngineFailed;
  }
  return FrameStatus::kRan;
}

void FrameLoop::Draw() {
  if (!parts_.renderer) return;
  if (parts_.target) {
    parts_.target->Bind();
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  parts_.renderer->Render(engine_, size_, engine_.deltaTime());
}

void FrameLoop::Present() {
  if (parts_.window && !parts_.target) parts_.window->Swap();
}

}  // namespace hd
