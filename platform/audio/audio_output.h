#pragma once
// Where sounds go: the audio device a backend opens (OpenAL on the desktop), or the silent
// output (silent_output.h) that keeps the same time without one.
//
// Lifetime: the output must outlive its voices (the engine owns it for the whole run). Voices
// may be destroyed in any order relative to each other. Everything runs on the main thread.
#include <memory>

#include "platform/audio/audio_clip.h"

namespace hd {

// The pitch range a device is given; the silent output advances at the same clamped rate.
inline constexpr float kMinDevicePitch = 0.01f;
inline constexpr float kMaxDevicePitch = 8.0f;

// One playing source. The base keeps the settings, so they read back exactly as set.
class AudioVoice {
 public:
  virtual ~AudioVoice();
  AudioVoice(const AudioVoice&) = delete;
  AudioVoice& operator=(const AudioVoice&) = delete;

  // Changing the clip stops the voice.
  void SetClip(std::shared_ptr<const AudioClip> clip);
  std::shared_ptr<const AudioClip> Clip() const { return clip_; }
  void SetVolume(float volume);  // 0..1; the device gets it clamped
  float Volume() const { return volume_; }
  void SetPitch(float pitch);  // > 0; the device gets it clamped to kMin/MaxDevicePitch
  float Pitch() const { return pitch_; }
  void SetLoop(bool loop);
  bool Loop() const { return loop_; }
  void SetMute(bool mute);  // a muted voice keeps playing, inaudibly
  bool Mute() const { return mute_; }

  void Play();  // from the beginning, also when playing; nothing without a (non-empty) clip
  void Stop();  // position back to 0
  bool IsPlaying() const;
  double Time() const;  // seconds into the clip; 0 when not playing

 protected:
  AudioVoice() = default;

  float DeviceGain() const;   // 0 when muted
  float DevicePitch() const;  // clamped

  virtual void ClipChanged() = 0;      // the voice is stopped already
  virtual void SettingsChanged() = 0;  // gain, pitch or loop
  virtual void StartFromBeginning() = 0;
  virtual void Halt() = 0;
  virtual bool Playing() const = 0;
  virtual double Position() const = 0;

 private:
  std::shared_ptr<const AudioClip> clip_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  bool mute_ = false;
};

class AudioOutput {
 public:
  virtual ~AudioOutput();
  virtual bool IsSilent() const = 0;
  virtual std::unique_ptr<AudioVoice> CreateVoice() = 0;
  // Once per engine frame with its duration. The silent output moves every playing voice on
  // by seconds * pitch; a device keeps its own time.
  virtual void Advance(double seconds) = 0;

  // While the game is away (the window lost focus or was minimised) every voice holds where
  // it is and nothing is heard; resuming carries on from there.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }

 protected:
  virtual void PausedChanged() {}

 private:
  bool paused_ = false;
};

}  // namespace hd
