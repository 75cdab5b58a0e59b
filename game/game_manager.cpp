#include "game/game_manager.h"

#include <algorithm>

#include "game/audio_manager.h"
#include "game/bull_control.h"
#include "game/camera_follow.h"
#include "game/camera_shake.h"
#include "game/level_manager.h"
#include "game/vocab.h"
#include "game/weapon_caches.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/profile/profile_store.h"
#include "platform/services/service_hub.h"

namespace hd::game {

namespace {

void Show(const Ref<GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

void ShowParent(const Ref<Image>& image, bool on) {
  if (!image) return;
  if (Transform* p = image->transform().parent()) p->gameObject().SetActive(on);
}

void Write(const Ref<Text>& label, const std::string& text) {
  if (label) label->SetText(text);
}

AudioManager* Audio() {
  return AudioManager::instance.Get();
}

Animator* BullAnim() {
  BullControl* bull = BullControl::inst.Get();
  return bull ? bull->anim.Get() : nullptr;
}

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
    hub->analytics().RecordProgression(status, "World" + std::to_string(p.GetInt(key::Level)),
                                       "Level" + std::to_string(p.GetInt(key::LevelText)));
  }
}

void GameManager::OnFirstFrame() {
  ProfileStore& p = engine().profile();
  ServiceHub* hub = engine().FindSystem<ServiceHub>();
  if (!initializeOnce) {
    if (hub) hub->analytics().Initialize();
    initializeOnce = true;
  }
  _startlevel = false;
  leveltime = false;
  const std::int32_t level_text = p.GetInt(key::LevelText);
  Write(currentlvltext, std::to_string(level_text));
  Write(nextlvltext, std::to_string(level_text + 1));
  Write(totalcashtxt, std::to_string(p.GetInt(key::Cash)));
  if (bull_img) bull_img->SetFillAmount(static_cast<float>(p.GetInt(key::BullImg)) / 100.0f);
  const bool sound = p.GetInt(key::Sound) == 1;
  Show(s_offbtn, !sound);
  Show(s_onbtn, sound);
  const bool vibrate = p.GetInt(key::Vibrate) == 1;
  Show(v_offbtn, !vibrate);
  Show(v_onbtn, vibrate);
  if (AudioManager* a = Audio()) a->Play(sound::Bg);
  Report(ProgressionStatus::kStart);
  if (level_text == 3 && p.GetInt(key::Rate) == 0) {
    Show(rete_ui, true);
    p.SetInt(key::Rate, 1);
  }
  if (hub) hub->ads().Initialize(hub->settings().ad_game_id, /*test_mode=*/false);
}

void GameManager::Btn(const std::string& name) {
  ProfileStore& p = engine().profile();
  if (name == "Play") {
    if (AudioManager* a = Audio()) a->PlayOnCall(sound::Run);
    Show(main_ui, false);
    Show(game_ui, true);
    if (Animator* anim = BullAnim()) {
      anim->SetBool(anim::Idle, false);
      anim->SetBool(anim::Run, true);
    }
    if (BullControl* bull = BullControl::inst.Get())
      Write(collectcashtxt, std::to_string(bull->collectcash));
    _startlevel = true;
    leveltime = true;
  } else if (name == "Shop") {
    Show(main_ui, false);
    Show(shop_ui, true);
    Write(shopcashtext, std::to_string(p.GetInt(key::Cash)));
  } else if (name == "Back") {
    Show(main_ui, true);
    Show(shop_ui, false);
  } else if (name == "Restart") {
    engine().LoadScene(engine().activeSceneIndex());
  } else if (name == "Next") {
    const auto n =
        LevelManager::inst ? static_cast<std::int32_t>(LevelManager::inst->levels.size()) : 0;
    const std::int32_t level = std::clamp(p.GetInt(key::Level), 0, std::max(n - 1, 0));
    if (level < n - 1) {
      p.SetInt(key::Level, level + 1);
    } else {
      p.SetInt(key::Level, engine().random().Range(0, std::max(n, 1)));
    }
    p.AddInt(key::LevelText, 1);
    engine().LoadScene(engine().activeSceneIndex());
  } else if (name == "Rate") {
    if (ServiceHub* hub = engine().FindSystem<ServiceHub>())
      hub->store_page().Open(hub->settings().store_page_url);
  } else if (name == "SoundOff") {
    Show(s_offbtn, false);
    Show(s_onbtn, true);
    p.SetInt(key::Sound, 1);
    if (AudioManager* a = Audio()) a->Play(sound::Bg);
  } else if (name == "SoundOn") {
    Show(s_offbtn, true);
    Show(s_onbtn, false);
    if (AudioManager* a = Audio()) a->Stop(sound::Bg);
    p.SetInt(key::Sound, 0);
  } else if (name == "VibrateOff") {
    Show(v_offbtn, false);
    Show(v_onbtn, true);
    p.SetInt(key::Vibrate, 1);
  } else if (name == "VibrateOn") {
    Show(v_offbtn, true);
    Show(v_onbtn, false);
    p.SetInt(key::Vibrate, 0);
  } else if (name == "TapTap") {
    TapTap();
  }
  if (AudioManager* a = Audio()) a->Play(sound::Btn);
}

void GameManager::TapTap() {
  Fighter* fighter = fight_instance.Get();
  if (!fighter) return;
  if (fighter->manpower > 1.0f) {
    fighter->manpower -= 5.0f;
    if (fighter->_Hslider) fighter->_Hslider->SetFillAmount(fighter->manpower / 100.0f);
  } else {
    Show(taptap_ui, false);
    if (Animator* anim = BullAnim()) {
      anim->SetBool(anim::Fight, false);
      anim->SetBool(anim::IdleOnlast, true);
    }
    Schedule("Mananimdelay", 0.5f);
    if (BullControl* bull = BullControl::inst.Get()) ShowParent(bull->fighting_bar, false);
    ShowParent(fighter->_Hslider, false);
    completelevel = true;
  }
  if (engine().profile().GetInt(key::Vibrate) == 1) {
    if (ServiceHub* hub = engine().FindSystem<ServiceHub>())
      hub->haptics().Play(HapticRequest{});  // soft impact, rumble, any controller
  }
}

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

// ---------------------------------------------------------------- level end

bool GameManager::Won() const {
  BullControl* bull = BullControl::inst.Get();
  const Level* level = LevelManager::inst ? LevelManager::inst->current() : nullptr;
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
  if (AudioManager* a = Audio()) a->Stop(sound::Crowd);
  BullControl* bull = BullControl::inst.Get();
  if (bull) bull->_speed_forward = 0.0f;
  if (AudioManager* a = Audio()) a->Stop(sound::Run);

  const Level* level = LevelManager::inst ? LevelManager::inst->current() : nullptr;
  const bool fight = level && level->end_onfight;
  Animator* anim = BullAnim();
  if (fight && Won()) {
    // A fight won on power: the win effects came with the beating tap, if any.
  } else {
    ProgressionStatus status = ProgressionStatus::kFail;
    if (fight) {
      if (bull) ShowParent(bull->healthbar, false);
      if (AudioManager* a = Audio()) a->PlayOnCall(sound::Death);
      if (anim) {
        anim->SetBool(anim::Fight, false);
        anim->SetTrigger(anim::Death2);
        anim->SetBool(anim::Run, false);
      }
    } else if (bull && bull->CheckBarrier_finish) {
      if (GameObject* cam = engine().FindActiveByName(name::MainCamera)) {
        if (Transform* effect = cam->transform().GetChild(0)) effect->gameObject().SetActive(true);
      }
      if (anim) {
        anim->SetBool(anim::Idle, true);
        anim->SetBool(anim::Run, false);
      }
      if (AudioManager* a = Audio()) a->PlayOnCall(sound::Win);
      status = ProgressionStatus::kComplete;
    } else {
      if (AudioManager* a = Audio()) a->PlayOnCall(sound::Death);
      if (anim) {
        anim->SetTrigger(anim::Death2);
        anim->SetBool(anim::Run, false);
      }
    }
    Report(status);
  }
  StartSequence(Panaldelay());
}

void GameManager::Mananimdelay() {
  if (Fighter* f = fight_instance.Get()) {
    if (f->anim) f->anim->SetEnabled(false);
    if (auto* capsule = f->gameObject().GetComponent<CapsuleCollider>()) capsule->SetEnabled(false);
  }
  if (GameObject* cam = engine().FindActiveByName(name::MainCamera)) {
    if (Transform* effect = cam->transform().GetChild(0)) effect->gameObject().SetActive(true);
  }
  if (AudioManager* a = Audio()) {
    a->PlayOnCall(sound::Win);
    a->PlayOnCall(sound::BigHit);
  }
  lvlcomplete_fail();
}

Sequence GameManager::Panaldelay() {
  co_await Wait(3.0);
  ProfileStore& p = engine().profile();
  const std::string caption = "Level " + std::to_string(p.GetInt(key::LevelText));
  if (Won()) {
    Show(complete_ui, true);
    cashanim();
    Write(completelvltext, caption);
    temp_imgPos = p.GetInt(key::BullImg);
    const Level* level = LevelManager::inst ? LevelManager::inst->current() : nullptr;
    if (!(level && level->end_onfight)) completelevel = true;
  } else {
    Write(faillvltext, caption);
    Show(over_ui, true);
    overlevel = true;
    StartSequence(ShowAdWhenReady());
  }
}

void GameManager::cashanim() {
  StartSequence(cashtextanim());
}

Sequence GameManager::cashtextanim() {
  BullControl* bull = BullControl::inst.Get();
  const std::int32_t n = bull ? bull->collectcash : 0;
  if (AudioManager* a = Audio()) a->Play(sound::CoinAd);
  for (std::int32_t count = 0; count <= n; ++count) {
    co_await Wait(0.08);
    std::string shown = "+";
    shown += std::to_string(count);
    Write(endcashtxt, shown);
    if (count == n) {
      if (AudioManager* a = Audio()) a->Stop(sound::CoinAd);
      Write(endcashtxt, std::to_string(count));
      ProfileStore& p = engine().profile();
      p.AddInt(key::Cash, n);
      p.AddInt(key::Coin, 100);
      if (p.GetInt(key::Black) < 5) {
        Bull_imganim();
      } else {
        Show(next_btn, true);
        StartSequence(ShowAdWhenReady());
      }
    }
  }
}

void GameManager::Bull_imganim() {
  StartSequence(Bull_animdelay());
}

Sequence GameManager::Bull_animdelay() {
  if (AudioManager* a = Audio()) a->Play(sound::BarFill);
  for (int step = 1; step <= 25; ++step) {
    co_await Wait(0.08);
    if (bull_img) bull_img->SetFillAmount(static_cast<float>(temp_imgPos + step) / 100.0f);
    if (step == 25) {
      ProfileStore& p = engine().profile();
      // At or past full: a value that skipped 100 must still unlock.
      if (p.AddInt(key::BullImg, 25) >= 100) Unlock();
      if (AudioManager* a = Audio()) a->Stop(sound::BarFill);
      Show(next_btn, true);
      StartSequence(ShowAdWhenReady());
    }
  }
}

void GameManager::Unlock() {
  ProfileStore& p = engine().profile();
  const std::int32_t k = p.AddInt(key::Black, 1);
  p.SetInt(key::CacheUnlocked(k), 1);
  if (WeaponCaches* caches = WeaponCaches::inst.Get(); caches && finalbull_img) {
    if (k >= 0 && k < static_cast<std::int32_t>(caches->unlockbtnImg.size()) &&
        caches->unlockbtnImg[static_cast<std::size_t>(k)])
      finalbull_img->SetColor(caches->unlockbtnImg[static_cast<std::size_t>(k)]->color());
  }
  if (finalbull_img) ShowParent(finalbull_img, true);
  p.SetInt(key::BullImg, 0);
  if (AudioManager* a = Audio()) a->PlayOnCall(sound::BullUnlock);
}

}  // namespace hd::game
