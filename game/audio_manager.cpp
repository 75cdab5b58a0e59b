/*
 * Gives each listed sound its own audio source on the manager's object and steers it by name
 * afterwards. OnCreate makes the sources; calls then look the entry up with Find and ignore an
 * unknown name or an entry without a source. The profile switch holds back starting a sound, while
 * stopping, muting and retuning work regardless.
 */
#include "game/audio_manager.h"

#include "game/vocab.h"
#include "platform/core/engine.h"
#include "platform/profile/profile_store.h"

namespace hd::game {

void Sound::Describe(TypeBuilder<Sound>& t) {
  t.Field("SoundName", &Sound::SoundName)
      .Field("clip", &Sound::clip)
      .Field("volume", &Sound::volume)
      .Field("pitch", &Sound::pitch)
      .Field("loop", &Sound::loop);
}

void AudioManager::Describe(TypeBuilder<AudioManager>& t) {
  t.Field("sounds", &AudioManager::sounds)
      .Operation("Play", &AudioManager::Play)
      .Operation("PlayOnCall", &AudioManager::PlayOnCall)
      .Operation("Stop", &AudioManager::Stop)
      .Operation("ChangePitch", &AudioManager::ChangePitch)
      .Operation("ChangeVolume", &AudioManager::ChangeVolume)
      .Operation("Pause", &AudioManager::Pause)
      .Operation("Remuse", &AudioManager::Remuse);
}

void AudioManager::OnCreate() {
  // A later copy leaves before making sources, so the surviving manager's instance and playing
  // sounds stay untouched.
  if (instance) {
    engine().Destroy(&gameObject());
    return;
  }
  instance = this;
  engine().KeepAcrossLoads(gameObject());
  for (Sound& s : sounds) {
    AudioSource* src = gameObject().AddComponent<AudioSource>();
    s.source = src;
    src->SetClip(s.clip);
    src->SetVolume(s.volume);
    src->SetPitch(s.pitch);
    src->SetLoop(s.loop);
  }
}

Sound* AudioManager::Find(const std::string& name) {
  for (Sound& s : sounds) {
    // With duplicate names the first entry wins. The pointer leads into the vector, so it does not
    // survive a reallocation of sounds.
    if (s.SoundName == name) return &s;
  }
  return nullptr;
}

bool AudioManager::SoundOn() {
  // A stored value other than 1 counts as off.
  return engine().profile().GetInt(key::Sound) == 1;
}

void AudioManager::Play(const std::string& name) {
  if (!SoundOn()) return;
  Sound* s = Find(name);
  if (s && s->source && !s->source->isPlaying()) s->source->Play();
}

void AudioManager::PlayOnCall(const std::string& name) {
  if (!SoundOn()) return;
  Sound* s = Find(name);
  if (s && s->source) s->source->Play();
}

void AudioManager::Stop(const std::string& name) {
  Sound* s = Find(name);
  if (s && s->source) s->source->Stop();
}

void AudioManager::ChangePitch(const std::string& name, float pitchVal) {
  Sound* s = Find(name);
  // The change goes to the source alone; the entry's pitch field keeps its configured value.
  if (s && s->source) s->source->SetPitch(pitchVal);
}

void AudioManager::ChangeVolume(const std::string& name, float VolumeVal) {
  Sound* s = Find(name);
  if (s && s->source) s->source->SetVolume(VolumeVal);
}

void AudioManager::Pause(const std::string& name) {
  Sound* s = Find(name);
  if (s && s->source) s->source->SetMute(true);
}

void AudioManager::Remuse(const std::string& name) {
  Sound* s = Find(name);
  if (s && s->source) s->source->SetMute(false);
}

}  // namespace hd::game
