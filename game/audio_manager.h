#pragma once
// Plays the game's sounds by name. One manager lives for the whole run: the first one created
// survives scene loads and every later copy removes itself. Starting a sound is gated by the
// profile's "Sound" switch.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd::game {

struct Sound {
  std::string SoundName;
  std::shared_ptr<const AudioClip> clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  Ref<AudioSource> source;  // made on creation of the manager; not scene data

  static void Describe(TypeBuilder<Sound>& t);
};

class AudioManager : public Behaviour {
 public:
  static inline Ref<AudioManager> instance;

  std::vector<Sound> sounds;

  static void Describe(TypeBuilder<AudioManager>& t);
  void OnCreate() override;

  void Play(const std::string& name);        // unless already playing
  void PlayOnCall(const std::string& name);  // from the beginning, always
  void Stop(const std::string& name);
  void ChangePitch(const std::string& name, float pitchVal);
  void ChangeVolume(const std::string& name, float VolumeVal);
  void Pause(const std::string& name);   // mutes; playback goes on silently
  void Remuse(const std::string& name);  // unmutes

  // The first entry with exactly this name, or null.
  Sound* Find(const std::string& name);

 private:
  bool SoundOn();
};

}  // namespace hd::game
