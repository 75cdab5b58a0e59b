#pragma once
// Lets a panel's own buttons close it: nothing in the game flow hides the rate panel.
#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd::game {

class PanelCloser : public Behaviour {
 public:
  static void Describe(TypeBuilder<PanelCloser>& t);
  // Hides the object this sits on.
  void Close();
};

}  // namespace hd::game
