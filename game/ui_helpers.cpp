/*
 * Null-tolerant wrappers for screen code. ShowParent combines Above with Show, and the sound calls
 * fetch the audio manager anew through Audio, so no pointer is held between calls.
 */
#include "game/ui_helpers.h"

#include "game/audio_manager.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/ui/text.h"

namespace hd::game::ui {

void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

// A count of 0 gives the element's own object and 1 its parent; the walk stops at the first
// missing parent.
GameObject* Above(const Component* element, int levels) {
  if (!element) return nullptr;
  Transform* t = &element->transform();
  for (int i = 0; i < levels && t; ++i) t = t->parent();
  return t ? &t->gameObject() : nullptr;
}

void ShowParent(const Component* element, bool on) {
  Show(Above(element, 1), on);
}

void SetLabel(Text* label, const std::string& text) {
  if (label) label->SetText(text);
}

AudioManager* Audio() {
  return AudioManager::instance.Get();
}

void Play(const char* sound) {
  if (AudioManager* a = Audio()) a->Play(sound);
}

void PlayOnCall(const char* sound) {
  if (AudioManager* a = Audio()) a->PlayOnCall(sound);
}

void Stop(const char* sound) {
  if (AudioManager* a = Audio()) a->Stop(sound);
}

}  // namespace hd::game::ui
