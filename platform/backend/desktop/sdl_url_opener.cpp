/*
 * Opens a URL through SDL and reports the outcome as text: empty on success, else a reason.
 */
#include "platform/backend/desktop/sdl_url_opener.h"

#include <SDL.h>

namespace hd {

UrlOpener SdlUrlOpener() {
  return [](const std::string& url) -> std::string {
    if (SDL_OpenURL(url.c_str()) == 0) return {};
    const char* why = SDL_GetError();
    return why && *why ? why : "the system could not open it";
  };
}

}  // namespace hd
