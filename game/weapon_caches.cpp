/*
 * Sells and equips looks against the profile store, which keeps the balance, the owned flags and
 * the chosen slot. Start-up takes the prices from the skin table, then sets covers, labels and
 * lock marks from the stored flags. A purchase changes the profile at once; the alert and the
 * balance countdown that follow only display the outcome, one ended by a timer, the other run as a
 * sequence.
 */
#include "game/weapon_caches.h"

#include <string>

#include "game/bull_control.h"
#include "game/game_manager.h"
#include "game/skin_table.h"
#include "game/ui_helpers.h"
#include "game/vocab.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/profile/profile_store.h"

namespace hd::game {

namespace {
// An index past the end gives null, so a list shorter than kSlots is not read out of range.
template <class T>
T* At(const std::vector<Ref<T>>& list, std::size_t i) {
  return i < list.size() ? list[i].Get() : nullptr;
}
}  // namespace

void WeaponCaches::Describe(TypeBuilder<WeaponCaches>& t) {
  t.Field("buyAlert", &WeaponCaches::buyAlert)
      .Field("unlockbtnImg", &WeaponCaches::unlockbtnImg)
      .Field("blackbtn", &WeaponCaches::blackbtn)
      .Field("lockbtn", &WeaponCaches::lockbtn)
      .Field("WeaponText", &WeaponCaches::WeaponText)
      .Field("WeaponPrice", &WeaponCaches::WeaponPrice)
      .Operation("PurchaseWeapons", &WeaponCaches::PurchaseWeapons)
      .Operation("HideAlert", &WeaponCaches::HideAlert)
      .Operation("cashanim", &WeaponCaches::cashanim);
}

void WeaponCaches::OnCreate() {
  if (!inst) inst = this;
  ProfileStore& p = engine().profile();
  // Written only when absent, so a value stored earlier survives the next start.
  if (!p.HasKey(key::Black)) p.SetInt(key::Black, 0);
}

void WeaponCaches::TakeSkins() {
  const SkinTable* table = SkinTable::inst.Get();
  // Without a table the prices already in WeaponPrice stay; with one the list is rebuilt to
  // exactly kSlots entries.
  if (!table) return;
  WeaponPrice.clear();
  for (std::int32_t n = 0; n < kSlots; ++n) {
    const Skin* skin = table->At(n);
    // A missing skin still pushes a value, so index n keeps meaning slot n.
    WeaponPrice.push_back(skin ? skin->cashPrice : Skin::kNotForCash);
    glm::vec4 colour;
    if (Image* picture = At(unlockbtnImg, static_cast<std::size_t>(n));
        picture && table->ColourOf(n, colour))
      picture->SetColor(colour);
  }
}

void WeaponCaches::OnFirstFrame() {
  // Must come first: the label loop below reads the prices it sets.
  TakeSkins();
  const ProfileStore& p = engine().profile();
  // A released slot loses its cover; an unreleased one keeps whatever the scene gave it.
  for (std::size_t n = 0; n < blackbtn.size(); ++n) {
    if (n == 0 || p.GetInt(key::CacheUnlocked(static_cast<std::int32_t>(n))) == 1)
      ui::Show(blackbtn[n], false);
  }
  for (std::size_t n = 0; n < WeaponText.size(); ++n) {
    if (n == 0 || p.GetInt(key::CachePurchased(static_cast<std::int32_t>(n))) == 1) {
      ui::SetLabel(WeaponText[n], "");
      ui::Show(At(lockbtn, n), false);
    } else if (n < WeaponPrice.size() && WeaponPrice[n] >= 0) {
      ui::SetLabel(WeaponText[n], std::to_string(WeaponPrice[n]));
    }
  }
}

void WeaponCaches::ShowAlert(const char* message) {
  if (!buyAlert) return;
  buyAlert->gameObject().SetActive(true);
  buyAlert->SetText(message);
}

void WeaponCaches::PurchaseWeapons(int WeaponIndex) {
  ui::Play(sound::Btn);
  if (WeaponIndex < 0 || WeaponIndex >= kSlots) return;
  ProfileStore& p = engine().profile();
  const auto n = static_cast<std::size_t>(WeaponIndex);
  // Any non-zero ownership value counts here; the game itself only ever stores 1.
  if (WeaponIndex == 0 || p.GetInt(key::CachePurchased(WeaponIndex)) != 0) {
    p.SetInt(key::Item, WeaponIndex);
    if (BullControl* bull = BullControl::inst.Get()) bull->Dress();
    return;
  }
  // Drops the hide pending from an earlier click. Otherwise an alert shown 1 s after the previous
  // one would vanish after 0.5 s.
  CancelScheduled("HideAlert");
  HideAlert();
  // A slot without a price (or with a negative one) is not for sale: never handed out free.
  if (n >= WeaponPrice.size() || WeaponPrice[n] < 0) return;
  const std::int32_t price = WeaponPrice[n];
  // A balance equal to the price is enough: 500 against 500 buys and leaves 0.
  if (p.GetInt(key::Cash) < price) {
    ShowAlert(kNoCash);
  } else {
    // Taken before the deduction, because the countdown starts from the old balance.
    tempcash = p.GetInt(key::Cash);
    p.SetInt(key::Cash, p.GetInt(key::Cash) - price);
    ShowAlert(kBought);
    p.SetInt(key::CachePurchased(WeaponIndex), 1);
    p.SetInt(key::Item, WeaponIndex);
    ui::Show(At(lockbtn, n), false);
    ui::SetLabel(At(WeaponText, n), "");
    StartSequence(cashtextanim());
  }
  Schedule("HideAlert", kAlertTime);
}

void WeaponCaches::HideAlert() {
  if (buyAlert) buyAlert->gameObject().SetActive(false);
}

void WeaponCaches::cashanim() {
  StartSequence(cashtextanim());
}

Sequence WeaponCaches::cashtextanim() {
  // Counts the label down by one per step from the balance before the purchase, then shows
  // the stored balance, whatever the price was.
  for (int i = 0; i <= kCountdownSteps; ++i) {
    co_await Wait(kCountdownWait);
    // Looked up again after each wait, since the manager may change while the sequence is
    // suspended.
    GameManager* gm = GameManager::Inst.Get();
    if (gm) ui::SetLabel(gm->shopcashtext, std::to_string(tempcash - i));
    // With 500 in hand and a price of 200, the label runs from 500 down to 460, then jumps to 300.
    if (i == kCountdownSteps && gm) {
      const std::string cash = std::to_string(engine().profile().GetInt(key::Cash));
      ui::SetLabel(gm->totalcashtxt, cash);
      ui::SetLabel(gm->shopcashtext, cash);
    }
  }
}

}  // namespace hd::game
