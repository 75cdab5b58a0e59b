#include "platform/services/store_page.h"

#include <SDL.h>

#include "platform/core/log.h"
#include "platform/services/web_address.h"

namespace hd {

UrlOpener SdlUrlOpener() {
  return [](const std::string& url) -> std::string {
    if (SDL_OpenURL(url.c_str()) == 0) return {};
    const char* why = SDL_GetError();
    return why && *why ? why : "the system could not open it";
  };
}

bool StorePage::Open(std::string_view url) {
  if (std::string problem = WebAddressProblem(url); !problem.empty()) {
    ++refused_;
    LogWarning("store page: refused to open \"" + PrintableAddress(url) + "\": " + problem);
    return false;
  }
  const std::string address(url);
  opened_.push_back(address);
  if (!opener_) return false;
  if (std::string error = opener_(address); !error.empty()) {
    LogWarning("store page: cannot open \"" + address + "\": " + error);
    return false;
  }
  return true;
}

}  // namespace hd
