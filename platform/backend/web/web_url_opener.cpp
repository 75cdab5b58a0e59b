#include "platform/backend/web/web_url_opener.h"

#include <emscripten.h>

namespace {

// 1 when the address was opened or waits for the next tap; 0 where the page cannot open one.
// clang-format off
EM_JS(int, hd_web_open_url, (const char* address), {
  var url = UTF8ToString(address);
  if (typeof window === "undefined" || typeof window.open !== "function") return 0;
  var state = Module.horndashUrlOpener;
  if (!state) {
    state = Module.horndashUrlOpener = { pending: "", since: 0, last: "", lastAt: 0 };
    var open = function (u) {
      // A second tap on the same button while the first new tab comes up opens no other.
      var now = Date.now();
      if (u === state.last && now - state.lastAt < 1000) return;
      state.last = u;
      state.lastAt = now;
      window.open(u, "_blank", "noopener");
    };
    state.open = open;
    var fromGesture = function () {
      if (!state.pending) return;
      var u = state.pending;
      state.pending = "";
      // A tap long after the one that asked is about something else.
      if (Date.now() - state.since < 10000) open(u);
    };
    ["pointerup", "touchend", "click", "keyup"].forEach(function (type) {
      window.addEventListener(type, fromGesture, true);
    });
  }
  var activation = navigator.userActivation;
  if (!activation || activation.isActive) {
    state.pending = "";
    state.open(url);
  } else {
    state.pending = url;
    state.since = Date.now();
  }
  return 1;
});
// clang-format on

}  // namespace

namespace hd {

UrlOpener WebUrlOpener() {
  return [](const std::string& url) -> std::string {
    if (!hd_web_open_url(url.c_str())) return "this page cannot open windows";
    return {};
  };
}

}  // namespace hd
