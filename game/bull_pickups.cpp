// What the bull does on entering a course trigger: power items, cash and the three finish
// volumes. Each test runs on its own, in a fixed order, so one object may match several.
#include <string>

#include "game/audio_manager.h"
#include "game/bull_control.h"
#include "game/camera_follow.h"
#include "game/fighter.h"
#include "game/game_manager.h"
#include "game/ui_helpers.h"
#include "game/vocab.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/profile/profile_store.h"

namespace hd::game {

namespace {

Transform* FirstChild(GameObject& o) {
  return o.transform().GetChild(0);
}

// Leaves the child where it is in the world while its parent goes.
void Detach(Transform* child) {
  if (child) child->SetParent(nullptr, true);
}

// The item's burst effect (its first child) shows and plays on where it is while the item goes.
void ReleaseBurst(GameObject& item) {
  Transform* burst = FirstChild(item);
  if (burst) burst->gameObject().SetActive(true);
  Detach(burst);
}

GameObject* GameUi() {
  GameManager* gm = GameManager::Inst.Get();
  return gm ? gm->game_ui.Get() : nullptr;
}

}  // namespace

void BullControl::OnTriggerEntry(Collider& other) {
  GameObject& o = other.gameObject();
  // The bull has a second solid collider for the fight; an item the first one has already
  // taken this frame is gone as far as the run is concerned.
  if (o.destroyPending()) return;
  if (o.CompareTag(tag::Drink)) TakeDrink(o);
  if (o.CompareTag(tag::DrinkPack)) TakeDrinkPack(o);
  if (o.CompareTag(tag::Cash)) TakeCash(o);
  if (o.CompareTag(tag::Finish)) EnterFinish(o);
  if (o.CompareTag(tag::BoxFinish)) EnterBoxFinish();
  if (o.name() == name::MidPoint) EnterMidPoint(o);
}

void BullControl::TakeDrink(GameObject& o) {
  HornFlash(_pickcolor);
  Detach(FirstChild(o));
  ui::PlayOnCall(sound::Can);
  if (_bullPower < engine().profile().GetFloat(key::TotalPower)) _bullPower += kDrinkPower;
  engine().Destroy(&o);
}

void BullControl::TakeDrinkPack(GameObject& o) {
  HornFlash(_pickcolor);
  ReleaseBurst(o);
  ui::PlayOnCall(sound::Can);
  if (_bullPower < engine().profile().GetFloat(key::TotalPower)) _bullPower += kPackPower;
  engine().Destroy(&o);
}

void BullControl::TakeCash(GameObject& o) {
  ui::PlayOnCall(sound::Cash);
  ReleaseBurst(o);
  collectcash += 1;
  ShowCash();
  engine().Destroy(&o);
}

void BullControl::EnterFinish(GameObject& o) {
  if (finish_entered_) return;
  finish_entered_ = true;
  ui::Stop(sound::Run);
  ui::Play(sound::Crowd);
  transform().SetEulerAngles(glm::vec3(0.0f));
  GameManager::_startlevel = false;
  midpoint = FirstChild(o);
  _speed_forward = kFinishWalkSpeed;
  checkfinish = true;
  if (anim) {
    anim->SetBool(anim::Run, false);
    anim->SetTrigger(anim::Walk);
  }
  ui::ShowParent(healthbar, false);
}

void BullControl::EnterBoxFinish() {
  _speed_forward = kDashSpeed;
  if (AudioManager* a = ui::Audio()) a->ChangePitch(sound::Run, 1.3f);
  CheckBarrier_finish = true;
  ui::Show(ui::Above(healthbar.Get(), 3), false);
  if (CameraFollow* cam = CameraFollow::inst.Get()) cam->CameraOnFinish = true;
  ui::Show(GameUi(), false);
}

void BullControl::EnterMidPoint(GameObject& o) {
  if (midpoint_entered_) return;
  midpoint_entered_ = true;
  if (Transform* fighter = FirstChild(o)) {
    fighter->gameObject().SetActive(true);
    if (auto* f = fighter->gameObject().GetComponent<Fighter>()) f->Call();
  }
  ui::Show(GameUi(), false);
  if (CameraFollow* cam = CameraFollow::inst.Get()) {
    cam->CameraOnFinish = true;
    cam->Object = &o.transform();
  }
  _speed_forward = kStandSpeed;
  checkfinish = false;
  if (anim) anim->SetBool(anim::IdleOnlast, true);
  transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  if (auto* box = gameObject().GetComponent<BoxCollider>()) box->SetEnabled(false);
}

}  // namespace hd::game
