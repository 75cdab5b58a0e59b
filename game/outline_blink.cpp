/*
 * Activation starts a timed sequence that disables the component once it ends.
 */
#include "game/outline_blink.h"

namespace hd::game {

void OutlineBlink::OnActivate() {
  StartSequence(objecthide());
}

Sequence OutlineBlink::objecthide() {
  co_await Wait(kShowSeconds);
  SetEnabled(false);
}

}  // namespace hd::game
