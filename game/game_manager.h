#pragma once
// The game manager: runs the screens, carries out every button command through Btn, and ends
// every level through lvlcomplete_fail with the payout and progress-bar sequences after it.
#include <cstdint>
#include <string>

#include "game/fighter.h"
#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/services/analytics_client.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace hd::game {

class GameManager : public Behaviour {
 public:
  static inline Ref<GameManager> Inst;
  // Class-wide flags: they live for the whole process and survive scene reloads.
  static inline bool _startlevel = false;
  static inline bool overlevel = false;
  static inline bool completelevel = false;

  Ref<GameObject> main_ui, game_ui, over_ui, complete_ui, shop_ui, next_btn, taptap_ui;
  Ref<GameObject> s_onbtn, s_offbtn, v_onbtn, v_offbtn, rete_ui;
  Ref<Text> currentlvltext, nextlvltext, totalcashtxt, collectcashtxt, endcashtxt;
  Ref<Text> completelvltext, faillvltext, shopcashtext;
  Ref<Image> P_Bar, bull_img, finalbull_img;
  Ref<Text> endcointxt;   // the complete panel's coin payout
  Ref<Text> failhinttxt;  // the fail panel's hint, worded for the cause of the loss
  std::string crashhint;  // the run ended on the course: power spent on obstacles
  std::string fighthint;  // the fight was lost on strength
  bool leveltime = false;
  Ref<Fighter> fight_instance;  // set by the level set-up on fight levels

  static void Describe(TypeBuilder<GameManager>& t);
  void OnCreate() override;
  void OnFirstFrame() override;

  void Btn(const std::string& name);

  // The level end and what follows it (level_end.cpp).
  void lvlcomplete_fail();
  void Mananimdelay();
  void cashanim();
  void Bull_imganim();
  Sequence ShowAdWhenReady();

 private:
  Sequence Panaldelay();
  Sequence cashtextanim();
  Sequence Bull_animdelay();
  bool Won() const;
  void Report(ProgressionStatus status);
  void Unlock();
  void TapTap();

  std::int32_t temp_imgPos = 0;
  bool level_ended_ = false;
  bool lost_in_fight_ = false;  // the level ended with the fighter's contest under way
  static inline bool initializeOnce = false;
};

}  // namespace hd::game
