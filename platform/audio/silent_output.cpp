/*
 * Plays clips without sound by counting time. SilentOutput's Advance passes each time step to the
 * voices listed in SilentCore, and a playing voice moves its own position, wrapping or stopping at
 * the clip's end. Voices join the list when built and leave it when destroyed, so the raw pointers
 * in it do not dangle.
 */
#include "platform/audio/silent_output.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace hd {
namespace {

class SilentVoice;

// Shared by the output and its voices so either may go first.
struct SilentCore {
  std::vector<SilentVoice*> voices;
};

class SilentVoice final : public AudioVoice {
 public:
  explicit SilentVoice(std::shared_ptr<SilentCore> core) : core_(std::move(core)) {
    core_->voices.push_back(this);
  }
  ~SilentVoice() override { std::erase(core_->voices, this); }

  void Advance(double seconds) {
    if (!playing_) return;
    const double duration = Clip()->Duration();
    position_ += seconds * DevicePitch();
    if (position_ < duration) return;
    if (Loop() && duration > 0) {
      // fmod also covers a step longer than the clip: 5.5 seconds into a 2 second loop lands at
      // 1.5. A zero duration would give NaN, hence the test above.
      position_ = std::fmod(position_, duration);
    } else {
      playing_ = false;
      position_ = 0.0;
    }
  }

 private:
  void ClipChanged() override {}
  void SettingsChanged() override {}
  void StartFromBeginning() override {
    playing_ = true;
    position_ = 0.0;
  }
  void Halt() override {
    playing_ = false;
    position_ = 0.0;
  }
  bool Playing() const override { return playing_; }
  double Position() const override { return position_; }

  std::shared_ptr<SilentCore> core_;
  bool playing_ = false;
  double position_ = 0.0;
};

class SilentOutput final : public AudioOutput {
 public:
  bool IsSilent() const override { return true; }
  std::unique_ptr<AudioVoice> CreateVoice() override {
    return std::make_unique<SilentVoice>(core_);
  }
  void Advance(double seconds) override {
    // Written this way round so that NaN is dropped along with zero and negative steps.
    if (!(seconds > 0) || Paused()) return;
    for (SilentVoice* v : core_->voices) v->Advance(seconds);
  }

 private:
  std::shared_ptr<SilentCore> core_ = std::make_shared<SilentCore>();
};

}  // namespace

std::unique_ptr<AudioOutput> MakeSilentOutput() {
  return std::make_unique<SilentOutput>();
}

}  // namespace hd
