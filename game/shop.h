#pragma once
// The skin shop: numbered skin slots with a dark cover while locked and a border on the chosen
// one. The unlock spends "Coin", runs a light over the borders and then owns and selects a
// random locked slot; owned slots are chosen with the slot buttons. Slot n pictures the skin
// table's entry n, and the bull wears a choice at once.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace hd::game {

class Shop : public Behaviour {
 public:
  static inline Ref<Shop> Instance;
  static constexpr std::int32_t kUnlockPrice = 400;
  static constexpr float kLightStep = 0.2f;
  static constexpr std::int32_t kLastSelectable = 8;

  std::vector<Ref<Image>> Blackbtn;   // per slot: the cover, shown by enabling the image
  std::vector<Ref<Image>> Borderbtn;  // per slot: the border, shown by activating its object
  std::vector<Ref<GameObject>> Lock;  // cover objects of the still locked slots, slot order
  std::vector<Ref<Image>> Picture;    // per slot: the tile's picture, coloured from the table
  Ref<Button> UnlockUiBtn;
  Ref<Text> cointext;  // optional: shows the "Coin" balance

  static void Describe(TypeBuilder<Shop>& t);
  void OnCreate() override;
  void OnActivate() override;

  void UnlockBtn();
  void SelectCar(int car);
  Sequence randomBorder();

 private:
  bool Owned(std::size_t slot) const;
  void ShowBorder(std::size_t slot, bool on);
  // Empties Lock and fills it again from the profile, showing or hiding each cover.
  void RebuildLock(bool hide_locked_borders);
  void ShowCoin();
  // The bull on screen wears a pick at once, as it does from the bulls shop.
  void DressBull();
};

}  // namespace hd::game
