// The shipped game scene's interface, driven the way a finger does: scripted clicks go
// through the real layout and hit testing, with the service hub plugged in.
#include <memory>
#include <optional>
#include <string>

#include "game/bull_control.h"
#include "game/fighter.h"
#include "game/vocab.h"
#include "game_fixture.h"
#include "platform/input/input_script.h"
#include "platform/services/service_hub.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_input.h"
#include "platform/window/ad_screen.h"

namespace hd::game {
namespace {

using testing::GameTest;

// Boot() brings the shipped scenes up, Play() and Click() feed scripted input through ui_, and
// At() and Shown() read the outcome back by object path. A test writes its profile values before
// Boot(), because the scene reads them as it starts.
class SceneUiTest : public GameTest {
 protected:
  SceneUiTest() : hub_(engine(), Settings{"https://example.com/horndash", "horndash-test"}) {
    engine().AddSystem(&hub_);
    // The layout is computed for a portrait screen of 540 by 960, and scripted clicks are hit
    // tested against that layout.
    ui_.SetScreen({540.0f, 960.0f});
  }
  // The engine belongs to the base fixture and outlives hub_. The hub is taken out here, before
  // the members are destroyed, so the engine is not left holding a pointer to a dead system.
  ~SceneUiTest() override { engine().RemoveSystem(&hub_); }

  // Boots the shipped scenes with whatever the profile holds now.
  void Boot(std::optional<std::int32_t> level = std::nullopt) {
    UseShippedAssets();
    // Assigned on every boot, even when empty, so that a level forced by an earlier test does not
    // carry over into this one.
    LevelManager::forced_level = level;
    engine().LoadSceneNow(0);
    // Scene 0 is only the entry point. Within these two frames it hands over to scene 1, which
    // holds the menu and the game.
    engine().RunFrames(2);
    ASSERT_EQ(engine().activeSceneIndex(), 1);
    ASSERT_TRUE(GameManager::Inst);
  }
  // Plays a script the way the app does: due inputs, then the frame. Returns the error.
  std::string Play(const std::string& text, int frames = 20) {
    // The second argument is the name that appears in error messages, as in "test.script:1: ...".
    InputScriptPlayer player(InputScript::Parse(text, "test.script"));
    // Input goes in before the step so that the same frame can react to it. The loop ends early on
    // the first script error, and an empty result means that the script met none.
    for (int i = 0; i < frames && !player.failed(); ++i) {
      player.ApplyDue(engine(), ui_);
      engine().Step();
    }
    return player.error();
  }
  // The click lands in the first of the two frames; the second gives its effects a frame to settle
  // before the test looks.
  std::string Click(const std::string& path) { return Play("at 0 click " + path + "\n", 2); }
  GameObject& At(const std::string& path) {
    GameObject* o = engine().FindByPath(path);
    EXPECT_NE(o, nullptr) << path;
    // A missing path is recorded as a failure, and the canvas stands in for it, so the test can go
    // on to its other checks without following a null pointer.
    return o ? *o : *engine().FindByPath("Canvas");
  }
  bool Shown(const std::string& path) { return At(path).activeInHierarchy(); }
  GameManager& gm() { return *GameManager::Inst; }

  ServiceHub hub_;
  UiInput ui_{engine()};
};

TEST_F(SceneUiTest, TheSceneOpensOnTheMainMenuWithTheProfileShown) {
  profile().SetInt(key::Cash, 340);
  profile().SetInt(key::LevelText, 6);
  Boot();
  EXPECT_TRUE(Shown("Canvas/Main"));
  for (const char* hidden : {"Canvas/Game", "Canvas/TapTap", "Canvas/BullFight", "Canvas/Complete",
                             "Canvas/Fail", "Canvas/Shop", "Canvas/Rate"})
    EXPECT_FALSE(Shown(hidden)) << hidden;
  EXPECT_EQ(gm().currentlvltext->GetText(), "6");
  EXPECT_EQ(gm().nextlvltext->GetText(), "7");
  EXPECT_EQ(gm().totalcashtxt->GetText(), "340");
}

TEST_F(SceneUiTest, PlayHidesTheMenuAndStartsTheRun) {
  Boot();
  EXPECT_EQ(Click("Canvas/Main/Play"), "");
  EXPECT_FALSE(Shown("Canvas/Main"));
  EXPECT_TRUE(Shown("Canvas/Game"));
  EXPECT_TRUE(GameManager::_startlevel);
  EXPECT_EQ(gm().collectcashtxt->GetText(), "0");
  // The steering slider spans the track and drags within it.
  Slider* steer = BullControl::inst ? BullControl::inst->_sliderPos.Get() : nullptr;
  ASSERT_NE(steer, nullptr);
  // The bull must hold the very slider the player sees, not another one of the same kind, so the
  // addresses of the two objects are compared.
  EXPECT_EQ(&steer->gameObject(), &At("Canvas/Game/SteerPad/Steer"));
  EXPECT_FLOAT_EQ(steer->minimum, -3.5f);
  EXPECT_FLOAT_EQ(steer->maximum, 3.5f);
  // One frame is enough here, because the value is read directly from the slider and nothing else
  // has to follow it.
  EXPECT_EQ(Play("at 0 slider Canvas/Game/SteerPad/Steer 2.5\n", 1), "");
  EXPECT_NEAR(steer->value(), 2.5f, 0.02f);
}

TEST_F(SceneUiTest, ShopAndBackSwapTheMenuAndTheShop) {
  profile().SetInt(key::Cash, 75);
  Boot();
  EXPECT_EQ(Click("Canvas/Main/Shop"), "");
  EXPECT_FALSE(Shown("Canvas/Main"));
  EXPECT_TRUE(Shown("Canvas/Shop"));
  EXPECT_EQ(At("Canvas/Shop/ShopBody/Cash").GetComponent<Text>()->GetText(), "75");
  EXPECT_EQ(Click("Canvas/Shop/Back"), "");
  EXPECT_TRUE(Shown("Canvas/Main"));
  EXPECT_FALSE(Shown("Canvas/Shop"));
}

TEST_F(SceneUiTest, EachTogglePairFlipsAndStoresItsSwitch) {
  struct Case {
    const char* on;
    const char* off;
    const char* key;
  };
  // Each pair shares one place on the menu: the button shown tells the current state, and pressing
  // it switches to the other. Pressing "on" stores 0 and shows "off"; pressing that stores 1
  // again, which leaves the profile as it was for the next case.
  for (const Case c : {Case{"Canvas/Main/SoundOn", "Canvas/Main/SoundOff", key::Sound},
                       Case{"Canvas/Main/VibrateOn", "Canvas/Main/VibrateOff", key::Vibrate}}) {
    SCOPED_TRACE(c.key);
    Boot();  // a fresh profile has both switched on
    EXPECT_TRUE(Shown(c.on));
    EXPECT_FALSE(Shown(c.off));
    EXPECT_EQ(Click(c.on), "");
    EXPECT_FALSE(Shown(c.on));
    EXPECT_TRUE(Shown(c.off));
    EXPECT_EQ(profile().GetInt(c.key), 0);
    EXPECT_EQ(Click(c.off), "");
    EXPECT_TRUE(Shown(c.on));
    EXPECT_FALSE(Shown(c.off));
    EXPECT_EQ(profile().GetInt(c.key), 1);
  }
}

TEST_F(SceneUiTest, EveryReferenceOfTheManagerAndTheBullIsWired) {
  Boot();
  const GameManager& g = gm();
  // Each reference is reduced to a bool next to its name, so a single run lists all the unwired
  // fields by name. A field added to the manager needs a row here to be covered.
  const std::pair<const char*, bool> refs[] = {
      {"main_ui", bool(g.main_ui)},
      {"game_ui", bool(g.game_ui)},
      {"over_ui", bool(g.over_ui)},
      {"complete_ui", bool(g.complete_ui)},
      {"shop_ui", bool(g.shop_ui)},
      {"next_btn", bool(g.next_btn)},
      {"taptap_ui", bool(g.taptap_ui)},
      {"s_onbtn", bool(g.s_onbtn)},
      {"s_offbtn", bool(g.s_offbtn)},
      {"v_onbtn", bool(g.v_onbtn)},
      {"v_offbtn", bool(g.v_offbtn)},
      {"rete_ui", bool(g.rete_ui)},
      {"currentlvltext", bool(g.currentlvltext)},
      {"nextlvltext", bool(g.nextlvltext)},
      {"totalcashtxt", bool(g.totalcashtxt)},
      {"collectcashtxt", bool(g.collectcashtxt)},
      {"endcashtxt", bool(g.endcashtxt)},
      {"completelvltext", bool(g.completelvltext)},
      {"faillvltext", bool(g.faillvltext)},
      {"shopcashtext", bool(g.shopcashtext)},
      {"P_Bar", bool(g.P_Bar)},
      {"bull_img", bool(g.bull_img)},
      {"finalbull_img", bool(g.finalbull_img)},
  };
  for (const auto& [name, set] : refs) EXPECT_TRUE(set) << name;
  // The unlock notice is the picture's parent, hidden until an unlock.
  ASSERT_TRUE(g.finalbull_img && g.finalbull_img->transform().parent());
  EXPECT_FALSE(g.finalbull_img->transform().parent()->gameObject().activeSelf());
  EXPECT_FALSE(g.next_btn->activeSelf());

  const BullControl* bull = BullControl::inst.Get();
  ASSERT_NE(bull, nullptr);
  EXPECT_TRUE(bull->anim && bull->_horns && bull->_sliderPos && bull->healthbar &&
              bull->fighting_bar);
  ASSERT_NE(engine().FindActiveByName(name::MainCamera), nullptr);
  Transform* win = engine().FindActiveByName(name::MainCamera)->transform().GetChild(0);
  ASSERT_NE(win, nullptr);
  EXPECT_FALSE(win->gameObject().activeSelf()) << "the win effect waits for a win";
}

TEST_F(SceneUiTest, EveryButtonReachesAnOperationOfItsTarget) {
  Boot();
  int buttons = 0;
  // A button names its component and operation as text, so a misspelling would compile and show
  // only when pressed. This resolves each one the long way: the target exists, the type is
  // registered, the type has the operation, and the target carries a component of that type.
  for (const auto& o : engine().objects()) {
    const Button* b = o->GetComponent<Button>();
    if (!b) continue;
    ++buttons;
    const std::string who = ObjectPath(*o);
    ASSERT_TRUE(b->target) << who;
    const TypeInfo* type = TypeRegistry::Global().Find(b->component);
    ASSERT_NE(type, nullptr) << who << ": " << b->component;
    EXPECT_NE(type->FindOperation(b->operation), nullptr) << who << ": " << b->operation;
    bool has = false;
    for (const auto& c : b->target->components()) has |= c->type() == type;
    EXPECT_TRUE(has) << who << ": target lacks " << b->component;
  }
  // Guards against the loop passing because it found few buttons or none.
  EXPECT_GE(buttons, 12);
}

TEST_F(SceneUiTest, ANonInteractableButtonDoesNothing) {
  Boot();
  At("Canvas/Main/Play").GetComponent<Button>()->SetInteractable(false);
  // The script reports no error for a disabled button, since it is on screen and can be clicked.
  // Only the state checked below shows that the press had no effect.
  EXPECT_EQ(Click("Canvas/Main/Play"), "");
  EXPECT_TRUE(Shown("Canvas/Main"));
  EXPECT_FALSE(Shown("Canvas/Game"));
  EXPECT_FALSE(GameManager::_startlevel);
}

TEST_F(SceneUiTest, TheRatePanelClosesWithEitherOfItsButtons) {
  for (const char* closer : {"Canvas/Rate/Card/Later", "Canvas/Rate/Close"}) {
    SCOPED_TRACE(closer);
    // Both entries are written again for each closer, so the second boot opens the panel whatever
    // closing it the first time has stored.
    profile().SetInt(key::LevelText, 3);
    profile().SetInt(key::Rate, 0);
    Boot();
    ASSERT_TRUE(Shown("Canvas/Rate"));
    // The click is aimed at Play but the rate panel lies on top. That is no script error either,
    // so the level flag is what proves the press was stopped.
    EXPECT_EQ(Click("Canvas/Main/Play"), "");
    EXPECT_FALSE(GameManager::_startlevel) << "the open panel covers the menu";
    EXPECT_EQ(Click(closer), "");
    EXPECT_FALSE(Shown("Canvas/Rate"));
    EXPECT_TRUE(Shown("Canvas/Main"));
  }
}

TEST_F(SceneUiTest, TheTapButtonWeakensTheFighter) {
  Boot(/*fight level*/ 1);
  ASSERT_TRUE(gm().fight_instance);
  // The starting power is read from the fighter, not assumed, so the test depends only on the 5
  // that one tap takes off.
  const float before = gm().fight_instance->manpower;
  gm().taptap_ui->SetActive(true);  // the fighter shows it when the contest starts
  EXPECT_EQ(Click("Canvas/TapTap/Tap"), "");
  EXPECT_FLOAT_EQ(gm().fight_instance->manpower, before - 5.0f);
}

TEST_F(SceneUiTest, TheAdScreenCoversTheGameUntilItsCloseButtonIsPressed) {
  Boot();
  AdScreen screen(engine());
  HouseAd ad = HornDashHouseAd(kInterstitialPlacement, false);
  // The wait is cut to one second to keep the frame count below small.
  ad.close_after_seconds = 1.0f;
  screen.Open(ad);
  ASSERT_TRUE(screen.IsOpen());
  EXPECT_EQ(Click("Canvas/Main/Play"), "");
  EXPECT_FALSE(GameManager::_startlevel) << "the advert takes the touch";
  // Just one frame passes here, so the advert is still well short of its second. A close button
  // that is not yet shown makes the script fail with its name and line, unlike a covered button.
  EXPECT_EQ(Play("at 0 click AdScreen/Close\n", 1),
            "test.script:1: 'AdScreen/Close' is not shown on screen")
      << "no close button before its time";
  // With the three frames already played this makes 63, or 1.05 s at 60 Hz, just past the one
  // second set above.
  engine().RunFrames(60);
  // A scene load in the meantime keeps the advert up.
  engine().LoadScene(1);
  engine().RunFrames(2);
  ASSERT_TRUE(screen.IsOpen());
  EXPECT_EQ(Click("AdScreen/Close"), "");
  EXPECT_FALSE(screen.IsOpen());
  EXPECT_EQ(engine().FindByPath("AdScreen"), nullptr);
}

}  // namespace
}  // namespace hd::game
