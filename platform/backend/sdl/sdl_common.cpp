/*
 * Sets SDL's GL attributes and maps keycodes to interface keys, keeping no state of its own.
 */
#include "platform/backend/sdl/sdl_common.h"

namespace hd {

// Call this before creating the window: SDL reads the attributes while it makes the window and
// context, and later changes leave an existing one as it was.
void RequestGlEsContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // ground shadows darken each pixel once
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

std::optional<UiKey> UiKeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT:
    case SDLK_a:
      return UiKey::Left;
    case SDLK_RIGHT:
    case SDLK_d:
      return UiKey::Right;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
      return UiKey::Enter;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return UiKey::Escape;
    default:
      return std::nullopt;
  }
}

}  // namespace hd
