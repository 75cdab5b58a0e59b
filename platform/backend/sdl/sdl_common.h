#pragma once
// What every SDL-based backend (the desktop window and the browser canvas) does the same way:
// the GL ES 3.0 context it asks for and the keys the interface answers to.
#include <SDL.h>

#include <optional>

#include "platform/ui/ui_input.h"

namespace hd {

// An OpenGL ES 3.0 context with depth, a stencil for the ground shadows, double-buffered.
// Multisampling is the caller's to set.
void RequestGlEsContext();

// The interface key a keyboard key stands for, if any.
std::optional<UiKey> UiKeyOf(SDL_Keycode key);

}  // namespace hd
