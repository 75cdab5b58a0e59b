/*
 * Charges the bull for running into the fence, then either breaks the fence or ends the run.
 */
#include "game/fence_detection.h"

#include "game/bull_control.h"
#include "game/run_steps.h"
#include "game/ui_helpers.h"
#include "game/vocab.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"

namespace hd::game {

void Fencedetection::OnTriggerEntry(Collider& other) {
  if (!run::IsPlayer(&other.gameObject())) return;
  BullControl* bull = BullControl::inst.Get();
  run::CameraKick();
  run::SoftImpactHaptic(*this);
  run::HitFlash();
  if (!bull) return;
  bull->_bullPower -= _hurdlePower;
  Transform* broken = transform().GetChild(0);
  // The comparison is strict and follows the deduction: with a _hurdlePower of 10, 16 power leaves
  // 6 and breaks the fence, but 15 leaves 5 and loses.
  if (bull->_bullPower > kKeepGoing) {
    run::HitAndRun();
    if (broken) broken->gameObject().SetActive(true);
    ui::PlayOnCall(sound::Wood);
    engine().Destroy(&gameObject());
  } else {
    run::EndRun();
  }
  // The broken fence outlives the fence; after a lost run it simply stays hidden.
  if (broken) broken->SetParent(nullptr, true);
}

}  // namespace hd::game
