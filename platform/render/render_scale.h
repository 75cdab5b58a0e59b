#pragma once
// The render scale: the 3D scene is drawn at this fraction of the window's pixels and scaled
// up to it, while the interface stays at full resolution. Fixed, or chosen by a rule that
// watches how long frames take.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace hd {

inline constexpr float kMinRenderScale = 0.5f;
inline constexpr float kMaxRenderScale = 1.0f;

struct RenderScale {
  bool automatic = false;
  float fixed = 1.0f;  // used when not automatic, within [kMinRenderScale, kMaxRenderScale]

  friend bool operator==(const RenderScale&, const RenderScale&) = default;
};

// "auto" or a number from 0.5 to 1.0; empty with `error` saying why otherwise.
std::optional<RenderScale> ParseRenderScale(std::string_view text, std::string* error);
std::string RenderScaleName(const RenderScale& s);

// The automatic rule. Frames whose typical wall time runs past the budget lower the scale a
// step; it rises again a step only when the frames would still fit with room to spare at
// the larger scale (a scene's cost grows with the pixels, the square of the scale). A
// display that paces frames hides that room, so after a long calm stretch at a lowered
// scale the rule tries one step up, and backs off longer each time the try runs long.
class AutoRenderScale {
 public:
  static constexpr std::array<float, 5> kSteps{0.5f, 0.625f, 0.75f, 0.875f, 1.0f};
  static constexpr int kWindow = 24;         // frames judged together (their median)
  static constexpr double kRunsLong = 1.15;  // of the budget: lower
  static constexpr double kRoomLeft = 0.8;   // of the budget, predicted at the larger scale
  static constexpr int kFirstTryAfter = 240;
  static constexpr int kLongestTryAfter = 3840;
  // Intervals longer than this are a pause or a load, not a frame.
  static constexpr double kGap = 0.25;

  // budget: the wall time a frame may take, in seconds (1/60 by default).
  explicit AutoRenderScale(double budget = 1.0 / 60.0);

  float scale() const { return kSteps[static_cast<std::size_t>(step_)]; }
  // One frame's wall time in seconds; the scale for the next frame.
  float Note(double frame_seconds);

 private:
  void Move(int delta);

  double budget_;
  int step_ = static_cast<int>(kSteps.size()) - 1;
  std::array<double, kWindow> window_{};
  int filled_ = 0;
  int calm_ = 0;  // frames since the last change that did not run long
  int try_after_ = kFirstTryAfter;
  bool trying_ = false;  // the last step up was a try under a paced display
};

}  // namespace hd
