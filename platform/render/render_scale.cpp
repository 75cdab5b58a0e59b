/*
 * Parses and names the render scale setting, and moves the automatic scale along a ladder of steps
 * from measured frame times. Note() gathers times until its window is full, judges their median
 * once and leaves any change of step to Move(), which starts a fresh window. Until then it returns
 * the current scale.
 */
#include "platform/render/render_scale.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstdio>

namespace hd {

std::optional<RenderScale> ParseRenderScale(std::string_view text, std::string* error) {
  if (text == "auto") return RenderScale{.automatic = true};
  // strtod, not from_chars: the browser's C++ library parses no floats with the latter.
  const std::string copy(text);
  char* end = nullptr;
  const double parsed = std::strtod(copy.c_str(), &end);
  const auto v = static_cast<float>(parsed);
  // strtod alone would also take leading spaces or a plus sign, so the first character is checked
  // here; the end test below refuses trailing text such as 0.5x.
  const bool plain = !copy.empty() && (std::isdigit(static_cast<unsigned char>(copy[0])) ||
                                       copy[0] == '-' || copy[0] == '.');
  if (!plain || end != copy.c_str() + copy.size() || !std::isfinite(parsed)) {
    if (error) {
      // Built apart and moved in: GCC 12 warns falsely on writing these into *error.
      std::string message(1, '\'');
      message.append(text);
      message.append("' is not \"auto\" or a number");
      error->swap(message);
    }
    return std::nullopt;
  }
  if (v < kMinRenderScale || v > kMaxRenderScale) {
    if (error) *error = std::string(text) + " is outside 0.5 to 1.0";
    return std::nullopt;
  }
  return RenderScale{.automatic = false, .fixed = v};
}

std::string RenderScaleName(const RenderScale& s) {
  if (s.automatic) return "auto";
  char text[16];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(s.fixed));
  return text;
}

AutoRenderScale::AutoRenderScale(double budget) : budget_(budget) {}

void AutoRenderScale::Move(int delta) {
  step_ = std::clamp(step_ + delta, 0, static_cast<int>(kSteps.size()) - 1);
  calm_ = 0;
  filled_ = 0;
}

float AutoRenderScale::Note(double frame_seconds) {
  // Written as a negation so that NaN is dropped along with zero and negative times.
  if (!(frame_seconds > 0.0) || frame_seconds > kGap) return scale();
  window_[static_cast<std::size_t>(filled_++)] = frame_seconds;
  if (filled_ < kWindow) return scale();
  filled_ = 0;
  std::array<double, kWindow> sorted = window_;
  std::nth_element(sorted.begin(), sorted.begin() + kWindow / 2, sorted.end());
  const double typical = sorted[kWindow / 2];

  if (typical > budget_ * kRunsLong) {
    // A failed try doubles the wait for the next: 240 frames, then 480, up to 3840.
    if (trying_) try_after_ = std::min(try_after_ * 2, kLongestTryAfter);
    trying_ = false;
    Move(-1);
    return scale();
  }
  if (trying_) {  // the try held: the display was hiding room
    trying_ = false;
    try_after_ = kFirstTryAfter;
  }
  calm_ += kWindow;
  const auto next = static_cast<std::size_t>(step_ + 1);
  if (next >= kSteps.size()) return scale();
  // From 0.5 to 0.625 grow is 1.25, so the predicted time is 1.5625 times the median; with a 1/60
  // s budget the median must be under about 8.5 ms.
  const double grow = kSteps[next] / scale();
  if (typical * grow * grow < budget_ * kRoomLeft) {
    Move(+1);
  } else if (calm_ >= try_after_) {
    Move(+1);
    trying_ = true;
  }
  return scale();
}

}  // namespace hd
