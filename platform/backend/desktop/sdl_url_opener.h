#pragma once
// The desktop's URL opener: SDL_OpenURL starts the desktop's opener (xdg-open and the like)
// directly, never through a shell.
#include "platform/services/store_page.h"

namespace hd {

UrlOpener SdlUrlOpener();

}  // namespace hd
