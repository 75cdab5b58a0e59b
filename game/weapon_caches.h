#pragma once
// The weapon caches: the cash shop of the bull's looks. Six slots, slot 0 free; the progress
// bar releases the others one by one (removing their covers) and each then costs its price in
// "Cash". Slot n pictures and prices the skin table's entry n when there is a table.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace hd::game {

class WeaponCaches : public Behaviour {
 public:
  static inline Ref<WeaponCaches> inst;
  static constexpr int kSlots = 6;
  static constexpr float kAlertTime = 1.5f;
  static constexpr int kCountdownSteps = 40;
  static constexpr double kCountdownWait = 0.0001;
  static constexpr const char* kBought = "Buy Successfully!";
  static constexpr const char* kNoCash = "Not Enough Cash!";

  Ref<Text> buyAlert;
  std::vector<Ref<Image>> unlockbtnImg;   // per slot: the preview picture
  std::vector<Ref<GameObject>> blackbtn;  // per slot: the cover until released
  std::vector<Ref<GameObject>> lockbtn;   // per slot: the lock mark until owned
  std::vector<Ref<Text>> WeaponText;      // per slot: the price label, empty once owned
  std::vector<std::int32_t> WeaponPrice;  // per slot: the price in cash, from the skin table
  std::int32_t tempcash = 0;

  static void Describe(TypeBuilder<WeaponCaches>& t);
  void OnCreate() override;
  void OnFirstFrame() override;

  void PurchaseWeapons(int WeaponIndex);
  void HideAlert();
  void cashanim();
  Sequence cashtextanim();

 private:
  void ShowAlert(const char* message);
  // Colours the pictures and sets the prices from the skin table, if the scene has one.
  void TakeSkins();
};

}  // namespace hd::game
