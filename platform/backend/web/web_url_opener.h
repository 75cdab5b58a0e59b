#pragma once
// Browser build: the store page opens in a new tab (window.open with noopener). Popup blockers
// let a page open one only while a tap is fresh: the game handles a tap in the frame after it,
// which is still within the browser's activation window; where it is not (the activation has
// run out), the address waits for the player's next tap and opens from that tap's handler.
#include "platform/services/store_page.h"

namespace hd {

// StorePage has already refused anything but http and https before this is called.
UrlOpener WebUrlOpener();

}  // namespace hd
