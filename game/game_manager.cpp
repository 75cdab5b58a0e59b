/*
 * Fills the menu from the saved profile, then turns named button commands into screen changes,
 * profile writes and scene loads. Play raises _startlevel to begin the run; Restart and Next load
 * the active scene again, so OnFirstFrame rebuilds the labels from what the profile then holds. On
 * fight levels TapTap wears down the fighter held in fight_instance, and the beating tap schedules
 * Mananimdelay, which ends the level. The static flags outlast a scene load, unlike the instance
 * fields.
 */
#include "game/game_manager.h"

#include <algorithm>

#include "game/bull_control.h"
#include "game/level_end.h"
#include "game/level_manager.h"
#include "game/ui_helpers.h"
#include "game/vocab.h"
#include "platform/core/engine.h"
#include "platform/profile/profile_store.h"
#include "platform/services/service_hub.h"

namespace hd::game {

namespace {

// The rate panel opens over the menu once, when this level number first shows.
constexpr std::int32_t kRatePromptLevel = 3;
// Fighter power one tap of the contest takes.
constexpr float kTapBlow = 5.0f;
// Seconds from the beating tap to the win, while the fighter falls.
constexpr float kFighterFall = Fighter::kFallTime;

}  // namespace

void GameManager::Describe(TypeBuilder<GameManager>& t) {
  t.Field("main_ui", &GameManager::main_ui)
      .Field("game_ui", &GameManager::game_ui)
      .Field("over_ui", &GameManager::over_ui)
      .Field("complete_ui", &GameManager::complete_ui)
      .Field("shop_ui", &GameManager::shop_ui)
      .Field("next_btn", &GameManager::next_btn)
      .Field("taptap_ui", &GameManager::taptap_ui)
      .Field("s_onbtn", &GameManager::s_onbtn)
      .Field("s_offbtn", &GameManager::s_offbtn)
      .Field("v_onbtn", &GameManager::v_onbtn)
      .Field("v_offbtn", &GameManager::v_offbtn)
      .Field("rete_ui", &GameManager::rete_ui)
      .Field("currentlvltext", &GameManager::currentlvltext)
      .Field("nextlvltext", &GameManager::nextlvltext)
      .Field("totalcashtxt", &GameManager::totalcashtxt)
      .Field("collectcashtxt", &GameManager::collectcashtxt)
      .Field("endcashtxt", &GameManager::endcashtxt)
      .Field("completelvltext", &GameManager::completelvltext)
      .Field("faillvltext", &GameManager::faillvltext)
      .Field("shopcashtext", &GameManager::shopcashtext)
      .Field("P_Bar", &GameManager::P_Bar)
      .Field("bull_img", &GameManager::bull_img)
      .Field("finalbull_img", &GameManager::finalbull_img)
      .Field("endcointxt", &GameManager::endcointxt)
      .Field("failhinttxt", &GameManager::failhinttxt)
      .Field("crashhint", &GameManager::crashhint)
      .Field("fighthint", &GameManager::fighthint)
      .Operation("Btn", &GameManager::Btn)
      .Operation("lvlcomplete_fail", &GameManager::lvlcomplete_fail)
      .Operation("Mananimdelay", &GameManager::Mananimdelay)
      .Operation("cashanim", &GameManager::cashanim)
      .Operation("Bull_imganim", &GameManager::Bull_imganim);
}

void GameManager::OnCreate() {
  if (!Inst) Inst = this;
}

void GameManager::Report(ProgressionStatus status) {
  ProfileStore& p = engine().profile();
  if (ServiceHub* hub = engine().FindSystem<ServiceHub>()) {
    // The two numbers differ in meaning: Level is the index into the level list, LevelText the
    // number shown to the player. They part once Next starts drawing random levels.
    hub->analytics().RecordProgression(status, "World" + std::to_string(p.GetInt(key::Level)),
                                       "Level" + std::to_string(p.GetInt(key::LevelText)));
  }
}

void GameManager::OnFirstFrame() {
  ProfileStore& p = engine().profile();
  ServiceHub* hub = engine().FindSystem<ServiceHub>();
  // The flag is static, so analytics start once per process and not again on each scene load.
  if (!initializeOnce) {
    if (hub) hub->analytics().Initialize();
    initializeOnce = true;
  }
  // A static flag keeps its value across a scene load, so it has to be lowered here for the menu
  // to come up with the run not started.
  _startlevel = false;
  leveltime = false;
  const std::int32_t level_text = p.GetInt(key::LevelText);
  ui::SetLabel(currentlvltext, std::to_string(level_text));
  // LevelText grows by one with each Next, so the sum is made in 64 bits; adding 1 to the largest
  // 32-bit value would be undefined.
  ui::SetLabel(nextlvltext, std::to_string(std::int64_t{level_text} + 1));  // no overflow
  ui::SetLabel(totalcashtxt, std::to_string(p.GetInt(key::Cash)));
  if (bull_img) bull_img->SetFillAmount(level_end::BarFill(p.GetInt(key::BullImg)));
  // Only a stored 1 counts as on; the same holds for Vibrate below. Each pair of buttons shows
  // exactly one of the two.
  const bool sound = p.GetInt(key::Sound) == 1;
  ui::Show(s_offbtn, !sound);
  ui::Show(s_onbtn, sound);
  const bool vibrate = p.GetInt(key::Vibrate) == 1;
  ui::Show(v_offbtn, !vibrate);
  ui::Show(v_onbtn, vibrate);
  ui::Play(sound::Bg);
  Report(ProgressionStatus::kStart);
  if (level_text == kRatePromptLevel && p.GetInt(key::Rate) == 0) {
    ui::Show(rete_ui, true);
    // Saved as soon as the panel opens, whatever the player answers, so restarting this level does
    // not open it again.
    p.SetInt(key::Rate, 1);
  }
  if (hub) hub->ads().Initialize(hub->settings().ad_game_id, /*test_mode=*/false);
}

void GameManager::Btn(const std::string& name) {
  ProfileStore& p = engine().profile();
  if (name == "Play") {
    ui::PlayOnCall(sound::Run);
    ui::Show(main_ui, false);
    ui::Show(game_ui, true);
    if (Animator* anim = BullControl::Anim()) {
      anim->SetBool(anim::Idle, false);
      anim->SetBool(anim::Run, true);
    }
    if (BullControl* bull = BullControl::inst.Get())
      ui::SetLabel(collectcashtxt, std::to_string(bull->collectcash));
    _startlevel = true;
    leveltime = true;
  } else if (name == "Shop") {
    ui::Show(main_ui, false);
    ui::Show(shop_ui, true);
    ui::SetLabel(shopcashtext, std::to_string(p.GetInt(key::Cash)));
  } else if (name == "Back") {
    ui::Show(main_ui, true);
    ui::Show(shop_ui, false);
  } else if (name == "Restart") {
    engine().LoadScene(engine().activeSceneIndex());
  } else if (name == "Next") {
    const auto n =
        LevelManager::inst ? static_cast<std::int32_t>(LevelManager::inst->levels.size()) : 0;
    // The stored index may lie outside the list, for instance after the list has shrunk, so it is
    // clamped first. With no levels n is 0, and the inner max keeps the upper bound at 0, since
    // std::clamp needs low not above high.
    const std::int32_t level = std::clamp(p.GetInt(key::Level), 0, std::max(n - 1, 0));
    // With 5 levels, index 3 moves on to 4. From 4, the last one, the next index is drawn at
    // random, while LevelText below still rises by one.
    if (level < n - 1) {
      p.SetInt(key::Level, level + 1);
    } else {
      p.SetInt(key::Level, engine().random().Range(0, std::max(n, 1)));
    }
    p.AddInt(key::LevelText, 1);
    // The load comes after both profile writes, because the new scene reads them to choose its
    // labels.
    engine().LoadScene(engine().activeSceneIndex());
  } else if (name == "Rate") {
    if (ServiceHub* hub = engine().FindSystem<ServiceHub>())
      hub->store_page().Open(hub->settings().store_page_url);
  } else if (name == "SoundOff") {
    // The command is named after the button pressed, which shows the current state: SoundOff turns
    // the sound on, and SoundOn turns it off. The vibration pair works the same way.
    ui::Show(s_offbtn, false);
    ui::Show(s_onbtn, true);
    p.SetInt(key::Sound, 1);
    ui::Play(sound::Bg);
  } else if (name == "SoundOn") {
    ui::Show(s_offbtn, true);
    ui::Show(s_onbtn, false);
    ui::Stop(sound::Bg);
    p.SetInt(key::Sound, 0);
  } else if (name == "VibrateOff") {
    ui::Show(v_offbtn, false);
    ui::Show(v_onbtn, true);
    p.SetInt(key::Vibrate, 1);
  } else if (name == "VibrateOn") {
    ui::Show(v_offbtn, true);
    ui::Show(v_onbtn, false);
    p.SetInt(key::Vibrate, 0);
  } else if (name == "TapTap") {
    TapTap();
  }
  // Reached by every command, even a name that matched no branch.
  ui::Play(sound::Btn);
}

void GameManager::TapTap() {
  Fighter* fighter = fight_instance.Get();
  if (!fighter) return;
  // The test comes before the blow, so the tap that empties the bar is not the winning one. A
  // manpower of 10 goes to 5, then 0, and the third tap finds it spent and wins.
  if (fighter->manpower > Fighter::kSpent) {
    fighter->manpower -= kTapBlow;
    if (fighter->_Hslider) fighter->_Hslider->SetFillAmount(fighter->manpower / fighter->barFull());
  } else {
    ui::Show(taptap_ui, false);
    if (Animator* anim = BullControl::Anim()) {
      anim->SetBool(anim::Fight, false);
      anim->SetBool(anim::IdleOnlast, true);
    }
    fighter->KnockDown();
    // The level ends only once the fall has played out, as the delay equals the fighter's fall
    // time. The string must match the operation name given in Describe.
    Schedule("Mananimdelay", kFighterFall);
    if (BullControl* bull = BullControl::inst.Get()) ui::ShowParent(bull->fighting_bar, false);
    ui::ShowParent(fighter->_Hslider, false);
    // Raised at the beating tap, ahead of the level end; Panaldelay sets it only for levels
    // without a fight.
    completelevel = true;
  }
  if (engine().profile().GetInt(key::Vibrate) == 1) {
    if (ServiceHub* hub = engine().FindSystem<ServiceHub>())
      hub->haptics().Play(HapticRequest{});  // soft impact, rumble, any controller
  }
}

}  // namespace hd::game
