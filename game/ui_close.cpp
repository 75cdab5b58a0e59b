/*
 * Offers Close as a named operation that deactivates the object carrying this behaviour.
 */
#include "game/ui_close.h"

#include "platform/core/game_object.h"

namespace hd::game {

void PanelCloser::Describe(TypeBuilder<PanelCloser>& t) {
  t.Operation("Close", &PanelCloser::Close);
}

void PanelCloser::Close() {
  gameObject().SetActive(false);
}

}  // namespace hd::game
