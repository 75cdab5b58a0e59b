#pragma once
// A sound source on a game object: clip, volume, pitch, loop and mute, on the engine's audio
// output (a device, or the silent output that keeps the same time).
#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_output.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd {

class AudioSource : public Component {
 public:
  static void Describe(TypeBuilder<AudioSource>& t);

  void SetClip(std::shared_ptr<const AudioClip> clip) { voice().SetClip(std::move(clip)); }
  std::shared_ptr<const AudioClip> clip() { return voice().Clip(); }
  void SetVolume(float v) { voice().SetVolume(v); }
  float volume() { return voice().Volume(); }
  void SetPitch(float p) { voice().SetPitch(p); }
  float pitch() { return voice().Pitch(); }
  void SetLoop(bool on) { voice().SetLoop(on); }
  bool loop() { return voice().Loop(); }
  void SetMute(bool on) { voice().SetMute(on); }
  bool mute() { return voice().Mute(); }

  void Play() { voice().Play(); }
  void Stop() { voice().Stop(); }
  bool isPlaying() { return voice().IsPlaying(); }
  double time() { return voice().Time(); }

 private:
  AudioVoice& voice();
  std::unique_ptr<AudioVoice> voice_;
};

// Clips in scene data are recipe names, rendered through the engine's clip library.
template <>
struct FieldCodec<std::shared_ptr<const AudioClip>> {
  static void Read(const nlohmann::json& v, std::shared_ptr<const AudioClip>& out, LoadContext& ctx,
                   const std::string& p);
};

}  // namespace hd
