#include "platform/backend/sdl/sdl_common.h"

namespace hd {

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

void ApplyFingerOrKey(const SDL_Event& ev, glm::ivec2 drawable, UiInput& ui) {
  switch (ev.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      const glm::vec2 p(ev.tfinger.x * static_cast<float>(drawable.x),
                        ev.tfinger.y * static_cast<float>(drawable.y));
      if (ev.type == SDL_FINGERDOWN) ui.PointerDown(p);
      if (ev.type == SDL_FINGERMOTION) ui.PointerMove(p);
      if (ev.type == SDL_FINGERUP) ui.PointerUp(p);
      break;
    }
    case SDL_KEYDOWN:
      if (auto k = UiKeyOf(ev.key.keysym.sym); k && !ev.key.repeat) ui.KeyDown(*k);
      break;
    case SDL_KEYUP:
      if (auto k = UiKeyOf(ev.key.keysym.sym)) ui.KeyUp(*k);
      break;
    default:
      break;
  }
}

}  // namespace hd
