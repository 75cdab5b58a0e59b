// The level end and its payout: GameManager's part from lvlcomplete_fail on.
#include "game/level_end.h"

#include <string>

#include "game/bull_control.h"
#include "game/camera_follow.h"
#include "game/camera_shake.h"
#include "game/game_manager.h"
#include "game/level_manager.h"
#include "game/skin_table.h"
#include "game/ui_helpers.h"
#include "game/vocab.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/profile/profile_store.h"
#include "platform/services/service_hub.h"

namespace hd::game {

using namespace level_end;

namespace {

// The win effect rides on the main camera as its first child.
void ShowWinEffect(Engine& engine) {
  if (GameObject* cam = engine.FindActiveByName(name::MainCamera)) {
    if (Transform* effect = cam->transform().GetChild(0)) effect->gameObject().SetActive(true);
  }
}

const Level* CurrentLevel() {
  return LevelManager::inst ? LevelManager::inst->current() : nullptr;
}

}  // namespace

// Asked twice per level, by lvlcomplete_fail and again by Panaldelay after its wait, so the values
// it reads should not change in between. A fight compares the bull's power with the manpower the
// taps have left: 8 power loses to 10, but wins once two taps have brought it to 0. A missing
// bull, level or fighter counts as a loss.
bool GameManager::Won() const {
  BullControl* bull = BullControl::inst.Get();
  const Level* level = CurrentLevel();
  if (!bull || !level) return false;
  if (level->end_onfight) {
    const Fighter* f = fight_instance.Get();
    return f && bull->_bullPower >= f->manpower;
  }
  return bull->CheckBarrier_finish;
}

void GameManager::lvlcomplete_fail() {
  // Two hits can exhaust the bull in the same step; a level ends once, or its payout and bar
  // fill would run twice and the profile would count the level twice.
  if (level_ended_) return;
  level_ended_ = true;
  if (CameraFollow* cam = CameraFollow::inst.Get()) {
    if (auto* shake = cam->gameObject().GetComponent<CameraShake>()) shake->SetEnabled(true);
  }
  _startlevel = false;
  ui::Stop(sound::Crowd);
  BullControl* bull = BullControl::inst.Get();
  if (bull) bull->_speed_forward = 0.0f;
  ui::Stop(sound::Run);

  const Level* level = CurrentLevel();
  const bool fight = level && level->end_onfight;
  const Fighter* fighter = fight_instance.Get();
  // stopped() turns true at the first touch of the bull. A bull worn out on the road of a fight
  // level therefore gets the crash hint, not the fight hint.
  lost_in_fight_ = fight && fighter && fighter->stopped();
  Animator* anim = BullControl::Anim();
  if (fight && Won()) {
    // A fight won on power: the win effects came with the beating tap, if any.
  } else {
    ProgressionStatus status = ProgressionStatus::kFail;
    if (fight) {
      if (bull) ui::ShowParent(bull->healthbar, false);
      ui::PlayOnCall(sound::Death);
      if (anim) {
        anim->SetBool(anim::Fight, false);
        anim->SetTrigger(anim::Death2);
        anim->SetBool(anim::Run, false);
      }
    } else if (bull && bull->CheckBarrier_finish) {
      ShowWinEffect(engine());
      if (anim) {
        anim->SetBool(anim::Idle, true);
        anim->SetBool(anim::Run, false);
      }
      ui::PlayOnCall(sound::Win);
      status = ProgressionStatus::kComplete;
    } else {
      ui::PlayOnCall(sound::Death);
      if (anim) {
        anim->SetTrigger(anim::Death2);
        anim->SetBool(anim::Run, false);
      }
    }
    Report(status);
  }
  // Every outcome goes on through this sequence, which decides between the two panels.
  StartSequence(Panaldelay());
}

void GameManager::Mananimdelay() {
  if (Fighter* f = fight_instance.Get()) {
    if (f->anim) f->anim->SetEnabled(false);
    // With the capsule disabled, the fighter's OnContactStay returns early, so a late contact can
    // no longer drain the bull or declare it beaten.
    if (auto* capsule = f->gameObject().GetComponent<CapsuleCollider>()) capsule->SetEnabled(false);
  }
  ShowWinEffect(engine());
  ui::PlayOnCall(sound::Win);
  ui::PlayOnCall(sound::BigHit);
  lvlcomplete_fail();
}

Sequence GameManager::Panaldelay() {
  co_await Wait(kPanelDelay);
  ProfileStore& p = engine().profile();
  const std::string caption = "Level " + std::to_string(p.GetInt(key::LevelText));
  if (Won()) {
    ui::Show(complete_ui, true);
    ui::SetLabel(endcointxt, "+" + std::to_string(kCoinPerWin));
    // This may start before temp_imgPos is set below: the count waits at least one step before it
    // can reach the bar animation that reads the value.
    cashanim();
    ui::SetLabel(completelvltext, caption);
    temp_imgPos = p.GetInt(key::BullImg);
    const Level* level = CurrentLevel();
    if (!(level && level->end_onfight)) completelevel = true;
  } else {
    ui::SetLabel(faillvltext, caption);
    const std::string& hint = lost_in_fight_ ? fighthint : crashhint;
    // An empty hint leaves the label's present text in place.
    if (!hint.empty()) ui::SetLabel(failhinttxt, hint);
    ui::Show(over_ui, true);
    overlevel = true;
    StartSequence(ShowAdWhenReady());
  }
}

// Tries again every frame until an advert is ready, shows one and ends. There is no time limit,
// and a missing hub also just means another try.
Sequence GameManager::ShowAdWhenReady() {
  for (;;) {
    ServiceHub* hub = engine().FindSystem<ServiceHub>();
    if (hub && hub->ads().IsReady(kInterstitialPlacement)) {
      hub->ads().Show(kInterstitialPlacement);
      co_return;
    }
    co_await NextFrame();
  }
}

void GameManager::cashanim() {
  StartSequence(cashtextanim());
}

Sequence GameManager::cashtextanim() {
  BullControl* bull = BullControl::inst.Get();
  const std::int32_t n = bull ? bull->collectcash : 0;
  ui::Play(sound::CoinAd);
  // The bound is inclusive, so a run that collected nothing still makes one pass and gets its
  // coins and bar. With n at 2 the label reads +0, +1, +2 and then plain 2.
  for (std::int32_t count = 0; count <= n; ++count) {
    co_await Wait(kCashCountStep);
    std::string shown = "+";
    shown += std::to_string(count);
    ui::SetLabel(endcashtxt, shown);
    if (count == n) {
      ui::Stop(sound::CoinAd);
      ui::SetLabel(endcashtxt, std::to_string(count));
      // The profile is credited only on the last pass; leaving the scene during the count pays
      // nothing.
      ProfileStore& p = engine().profile();
      p.AddInt(key::Cash, n);
      p.AddInt(key::Coin, kCoinPerWin);
      // Black counts the unlocks the bar has given. Once it has given them all, the bar is skipped
      // and the Next button appears at once.
      if (p.GetInt(key::Black) < kCachesReleasedByBar) {
        Bull_imganim();
      } else {
        ui::Show(next_btn, true);
        StartSequence(ShowAdWhenReady());
      }
    }
  }
}

void GameManager::Bull_imganim() {
  StartSequence(Bull_animdelay());
}

Sequence GameManager::Bull_animdelay() {
  ui::Play(sound::BarFill);
  for (int step = 1; step <= kBarGainPerWin; ++step) {
    co_await Wait(kBarFillStep);
    // The picture advances from the value read before the win, while the profile changes only on
    // the last step. With 40 stored, the first step draws 41 and the second 42.
    if (bull_img) bull_img->SetFillAmount(BarFill(temp_imgPos + step));
    if (step == kBarGainPerWin) {
      ProfileStore& p = engine().profile();
      // At or past full: a value that skipped kBarFull must still unlock.
      if (p.AddInt(key::BullImg, kBarGainPerWin) >= kBarFull) Unlock();
      ui::Stop(sound::BarFill);
      // Next loads the scene again, so the button is shown only after the gain and a possible
      // unlock are saved.
      ui::Show(next_btn, true);
      StartSequence(ShowAdWhenReady());
    }
  }
}

void GameManager::Unlock() {
  ProfileStore& p = engine().profile();
  // The raised count is also the index of the item to unlock: going from 2 to 3 unlocks item 3.
  const std::int32_t k = p.AddInt(key::Black, 1);
  p.SetInt(key::CacheUnlocked(k), 1);
  glm::vec4 colour;
  // colour has no value of its own until ColourOf succeeds, so it is used in this branch alone.
  // Otherwise the colour comes from the matching unlock button.
  if (const SkinTable* table = SkinTable::inst.Get(); table && table->ColourOf(k, colour)) {
    if (finalbull_img) finalbull_img->SetColor(colour);
  } else if (WeaponCaches* caches = WeaponCaches::inst.Get(); caches && finalbull_img) {
    // The index comes from the profile, so it is checked against the list before use; outside it,
    // the image keeps its colour.
    if (k >= 0 && k < static_cast<std::int32_t>(caches->unlockbtnImg.size()) &&
        caches->unlockbtnImg[static_cast<std::size_t>(k)])
      finalbull_img->SetColor(caches->unlockbtnImg[static_cast<std::size_t>(k)]->color());
  }
  if (finalbull_img) ui::ShowParent(finalbull_img, true);
  // The bar restarts from zero, and points beyond full are not carried over. This has to follow
  // the caller's AddInt, which would otherwise leave the gain in the new bar.
  p.SetInt(key::BullImg, 0);
  ui::PlayOnCall(sound::BullUnlock);
}

}  // namespace hd::game
