#pragma once
// The horn outline that switches itself off: every switch-on shows it for 0.2 s. A flash
// that arrives while it is still on only changes the colour; it does not extend the time.
#include "platform/core/reflect.h"
#include "platform/render/outline.h"

namespace hd::game {

class OutlineBlink : public Outline {
 public:
  static constexpr double kShowSeconds = 0.2;

  static void Describe(TypeBuilder<OutlineBlink>& t) { t.Inherit<Outline>(); }
  void OnActivate() override;

 private:
  Sequence objecthide();
};

}  // namespace hd::game
