/*
 * Holds the device-independent half of voices and outputs: setters store the value as given, then
 * call a hook through which the backend applies it, reading clamped gain and pitch.
 */
#include "platform/audio/audio_output.h"

#include <algorithm>
#include <cmath>

namespace hd {

AudioVoice::~AudioVoice() = default;

void AudioVoice::SetClip(std::shared_ptr<const AudioClip> clip) {
  // Halting comes first, while the old clip is still held, because ClipChanged relies on a stopped
  // voice.
  Halt();
  clip_ = std::move(clip);
  ClipChanged();
}

void AudioVoice::SetVolume(float volume) {
  volume_ = volume;
  SettingsChanged();
}

void AudioVoice::SetPitch(float pitch) {
  pitch_ = pitch;
  SettingsChanged();
}

void AudioVoice::SetLoop(bool loop) {
  loop_ = loop;
  SettingsChanged();
}

void AudioVoice::SetMute(bool mute) {
  mute_ = mute;
  SettingsChanged();
}

void AudioVoice::Play() {
  if (clip_ && !clip_->samples.empty()) StartFromBeginning();
}

void AudioVoice::Stop() {
  Halt();
}

bool AudioVoice::IsPlaying() const {
  return clip_ && Playing();
}

double AudioVoice::Time() const {
  return IsPlaying() ? Position() : 0.0;
}

float AudioVoice::DeviceGain() const {
  if (mute_ || !(volume_ > 0.0f)) return 0.0f;  // also NaN
  return std::min(volume_, 1.0f);
}

float AudioVoice::DevicePitch() const {
  if (!(pitch_ > kMinDevicePitch)) return kMinDevicePitch;  // also NaN
  return std::min(pitch_, kMaxDevicePitch);
}

AudioOutput::~AudioOutput() = default;

void AudioOutput::SetPaused(bool paused) {
  // Repeating the current state returns early, so PausedChanged runs only on real transitions.
  if (paused == paused_) return;
  paused_ = paused;
  PausedChanged();
}

}  // namespace hd
