/*
 * Keeps the skin tiles in step with the profile, which holds the coins, the owned slots and the
 * chosen item. OnActivate colours the tiles, rebuilds Lock and marks the chosen border. UnlockBtn
 * takes the price and starts randomBorder, which lights borders in turn, draws a cover from Lock,
 * stores its slot as owned and chosen, and rebuilds Lock. Lock is thus derived from the profile
 * and the covers, and is not saved itself.
 */
#include "game/shop.h"

#include <string>

#include "game/bull_control.h"
#include "game/skin_table.h"
#include "game/ui_helpers.h"
#include "game/vocab.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/profile/profile_store.h"

namespace hd::game {

void Shop::Describe(TypeBuilder<Shop>& t) {
  t.Field("Blackbtn", &Shop::Blackbtn)
      .Field("Borderbtn", &Shop::Borderbtn)
      .Field("Picture", &Shop::Picture)
      .Field("UnlockUiBtn", &Shop::UnlockUiBtn)
      .Field("cointext", &Shop::cointext)
      .Operation("UnlockBtn", &Shop::UnlockBtn)
      .Operation("SelectCar", &Shop::SelectCar);
}

void Shop::OnCreate() {
  if (!Instance) Instance = this;
  ProfileStore& p = engine().profile();
  if (!p.HasKey(key::Item)) p.SetInt(key::Item, 0);
}

bool Shop::Owned(std::size_t slot) const {
  return engine().profile().GetInt(key::SkinPurchased(static_cast<std::int32_t>(slot))) == 1;
}

void Shop::ShowBorder(std::size_t slot, bool on) {
  if (slot < Borderbtn.size() && Borderbtn[slot]) Borderbtn[slot]->gameObject().SetActive(on);
}

// An owned slot keeps its border in either mode. A locked slot without a cover gets no Lock entry,
// so it cannot be drawn.
void Shop::RebuildLock(bool hide_locked_borders) {
  Lock.clear();
  for (std::size_t n = 0; n < Blackbtn.size(); ++n) {
    Image* cover = Blackbtn[n].Get();
    if (Owned(n)) {
      if (cover) cover->SetEnabled(false);
      continue;
    }
    if (hide_locked_borders) ShowBorder(n, false);
    if (!cover) continue;
    cover->SetEnabled(true);
    Lock.emplace_back(&cover->gameObject());
  }
}

void Shop::OnActivate() {
  if (const SkinTable* table = SkinTable::inst.Get()) {
    for (std::size_t n = 0; n < Picture.size(); ++n) {
      glm::vec4 colour;
      if (Picture[n] && table->ColourOf(static_cast<std::int32_t>(n), colour))
        Picture[n]->SetColor(colour);
    }
  }
  // Slot 0 is the free skin: owned before anything is read.
  if (!Blackbtn.empty()) engine().profile().SetInt(key::SkinPurchased(0), 1);
  // No borders need hiding here, since the loop below sets each one.
  RebuildLock(false);
  const std::int32_t item = engine().profile().GetInt(key::Item);
  for (std::size_t n = 0; n < Borderbtn.size(); ++n)
    ShowBorder(n, static_cast<std::int32_t>(n) == item);
  ShowCoin();
}

void Shop::ShowCoin() {
  ui::SetLabel(cointext, std::to_string(engine().profile().GetInt(key::Coin)));
}

void Shop::UnlockBtn() {
  ProfileStore& p = engine().profile();
  // A balance of 400 buys and leaves 0; 399 changes nothing.
  if (p.GetInt(key::Coin) < kUnlockPrice) return;
  if (UnlockUiBtn) UnlockUiBtn->SetInteractable(false);
  StartSequence(randomBorder());
  p.SetInt(key::Coin, p.GetInt(key::Coin) - kUnlockPrice);
  ShowCoin();
}

Sequence Shop::randomBorder() {
  // The light walks over border positions, not over the locked slots; Lock's size is read
  // anew each step, so the pick (which rebuilds Lock) ends the walk.
  for (std::size_t i = 0; !Lock.empty() && i <= Lock.size() - 1; ++i) {
    ShowBorder(i, true);
    co_await Wait(kLightStep);
    ShowBorder(i, false);
    // With three locked slots, borders 0, 1 and 2 light for 0.2 s each and the draw follows after
    // about 0.6 s. The rebuilt Lock then holds two entries, so i = 3 ends the loop.
    if (i != Lock.size() - 1) continue;
    const auto a = static_cast<std::size_t>(
        engine().random().Range(0, static_cast<std::int32_t>(Lock.size())));
    GameObject* picked = Lock[a].Get();
    if (!picked) break;  // the cover went away under us; keep the button locked like a stall
    picked->SetActive(false);
    // Lock carries no slot numbers, so the slot is found by its cover's name. Names must differ
    // between slots, as the first match wins.
    std::size_t j = 0;
    while (j < Blackbtn.size() &&
           !(Blackbtn[j] && Blackbtn[j]->gameObject().name() == picked->name()))
      ++j;
    Lock.clear();
    ProfileStore& p = engine().profile();
    p.SetInt(key::SkinPurchased(static_cast<std::int32_t>(j)), 1);
    p.SetInt(key::Item, static_cast<std::int32_t>(j));
    DressBull();
    // Slot j is already stored as owned, so the rebuild below leaves this border lit.
    ShowBorder(j, true);
    RebuildLock(true);
    if (UnlockUiBtn) UnlockUiBtn->SetInteractable(true);
  }
}

void Shop::SelectCar(int car) {
  if (car < 0 || car > kLastSelectable) return;
  engine().profile().SetInt(key::Item, car);
  DressBull();
}

void Shop::DressBull() {
  if (BullControl* bull = BullControl::inst.Get()) bull->Dress();
}

}  // namespace hd::game
