#pragma once
// The small steps the screens and behaviours share: show or hide an object or an element's
// parent, set a label, start or stop a sound. Each skips what is missing, so a scene without
// an optional object or without the audio manager still plays.
#include <string>

#include "platform/core/object.h"

namespace hd {
class Component;
class GameObject;
class Text;
}  // namespace hd

namespace hd::game {

class AudioManager;

namespace ui {

void Show(GameObject* o, bool on);
inline void Show(const Ref<GameObject>& o, bool on) {
  Show(o.Get(), on);
}

// The object `levels` steps above the element's own, or null when the tree is shallower.
GameObject* Above(const Component* element, int levels);

// Shows or hides the object holding the element: a bar's fill sits inside the bar it shows.
void ShowParent(const Component* element, bool on);
template <class T>
void ShowParent(const Ref<T>& element, bool on) {
  ShowParent(element.Get(), on);
}

void SetLabel(Text* label, const std::string& text);
inline void SetLabel(const Ref<Text>& label, const std::string& text) {
  SetLabel(label.Get(), text);
}

// The run's audio manager, or null.
AudioManager* Audio();
void Play(const char* sound);        // unless already playing
void PlayOnCall(const char* sound);  // from the beginning, always
void Stop(const char* sound);

}  // namespace ui
}  // namespace hd::game
