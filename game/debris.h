#pragma once
// A box or barrel the bull can knock loose. Once knocked, if it comes to rest where the bottom
// fifth of the view shows it (over the steering slider), it shrinks away and is removed.
#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd::game {

class Debris : public Behaviour {
 public:
  static void Describe(TypeBuilder<Debris>&) {}
  void OnPhysicsStep(float dt) override;
  void OnFrame(float dt) override;

  // The bull has sent it flying. Until then it stays whatever moves it (settling on the road
  // at the start, a neighbour's knock).
  void Knock() {
    knocked_ = true;
    still_ = 0.0f;
  }

  bool knocked() const { return knocked_; }
  // True while it shrinks towards its removal.
  bool clearing() const { return clearing_ > 0.0f; }

  static constexpr float kRestSpeed = 0.3f;     // slower than this: it is still
  static constexpr float kRestTime = 0.2f;      // still this long: it has come to rest
  static constexpr float kLowestFifth = -0.6f;  // view height (-1 bottom, 1 top) of the band
  static constexpr float kShrinkTime = 0.25f;

 private:
  bool InBottomBand() const;
  bool knocked_ = false;
  float still_ = 0.0f;
  float clearing_ = 0.0f;  // seconds of shrinking left
  glm::vec3 scale_{1.0f};
};

}  // namespace hd::game
