#pragma once
// A wall of loose pieces that always gives way: when the bull runs into it the pieces are set
// free where they stand and the wall object itself goes.
#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd::game {

class Barrier : public Behaviour {
 public:
  static void Describe(TypeBuilder<Barrier>&) {}
  void OnContactStart(const Contact& contact) override;

 private:
  bool broken_ = false;  // the pieces are gone after the first hit
};

}  // namespace hd::game
