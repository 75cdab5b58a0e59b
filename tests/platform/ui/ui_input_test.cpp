// Driving the interface the way a finger, a keyboard and an input script do, without a
// window: the same layout and hit testing the windowed game uses.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/input/input_script.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/ui_layout.h"
#include "platform/window/presentation.h"

namespace hd {
namespace {

// Receives the button presses. Its two operations take different argument types, a string and a
// number, so the tests can see that the bound argument arrives as the right type.
class UiProbe : public Behaviour {
 public:
  std::vector<std::string> commands;
  std::vector<float> slots;
  static void Describe(TypeBuilder<UiProbe>& t) {
    // Buttons find operations by these strings, not by the C++ names.
    t.Operation("Btn", &UiProbe::Btn).Operation("Slot", &UiProbe::Slot);
  }
  void Btn(const std::string& name) { commands.push_back(name); }
  void Slot(float n) { slots.push_back(n); }
};

using json = nlohmann::json;

json Rect(json pos, json size) {
  return {{"type", "UiRect"}, {"position", pos}, {"size", size}};
}

// Builds a button of 300 by 120 units. The button JSON is taken by value and completed with
// defaults, so a caller lists only what differs.
json ButtonObject(const std::string& name, json pos, json button, json extra = json::object()) {
  button["type"] = "Button";
  // Filled in only when absent, which is how Buy keeps its own "operation" of Slot while the other
  // buttons get Btn.
  if (!button.contains("target")) button["target"] = "Game";
  if (!button.contains("component")) button["component"] = "UiProbe";
  if (!button.contains("operation")) button["operation"] = "Btn";
  json o = {{"name", name},
            {"components",
             {Rect(pos, {300, 120}), {{"type", "Image"}, {"color", {1, 0.5, 0, 1}}}, button}}};
  // Merges top-level keys into the object; Hidden uses this to add "active": false.
  o.update(extra);
  return o;
}

// A 1080x1920 canvas on a 540x960 screen: half a pixel per reference unit; centre anchors.
json Scene() {
  // Cover comes last among the canvas children and spans the whole canvas, so once active it lies
  // in front of the buttons. It starts inactive to leave the other tests alone. Steer runs from -2
  // to 2 and starts at 0, a range of 4 that the slider numbers below rely on.
  return {
      {"objects",
       {{{"name", "Game"}, {"components", {{{"type", "UiProbe"}}}}},
        {{"name", "Canvas"},
         {"components", {{{"type", "Canvas"}}}},
         {"children",
          {ButtonObject("Play", {0, -400}, {{"argument", "Play"}, {"key", "Enter"}}),
           ButtonObject("Locked", {0, -200}, {{"argument", "Locked"}, {"interactable", false}}),
           ButtonObject("Buy", {0, 0}, {{"operation", "Slot"}, {"argument", 3}}),
           ButtonObject("Back", {0, 200}, {{"argument", "Back"}, {"key", "Escape"}}),
           ButtonObject("Hidden", {300, 200}, {{"argument", "Hidden"}}, {{"active", false}}),
           {{"name", "Steer"},
            {"components",
             {Rect({0, 600}, {800, 100}),
              {{"type", "Slider"}, {"minimum", -2}, {"maximum", 2}, {"value", 0}}}}},
           {{"name", "Cover"},
            {"active", false},
            {"components",
             {Rect({0, 0}, {1080, 1920}), {{"type", "Image"}, {"color", {0, 0, 0, 0.5}}}}}}}}}}}};
}

class UiInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scene refers to component types by name, so they are registered before it is loaded.
    RegisterPresentationTypes();
    TypeRegistry::Global().Register<UiProbe>("UiProbe");
    engine.LoadSceneFromJson(Scene(), "ui scene");
    engine.Step();
    probe = engine.FindBehaviour<UiProbe>();
    ASSERT_NE(probe, nullptr);
  }
  // Plays a script for `frames` frames the way the app's loops do: inputs, then the frame.
  std::string Play(const std::string& text, int frames = 30) {
    InputScriptPlayer player(InputScript::Parse(text, "test.script"));
    // Stops at the first input that cannot be applied, so the returned error belongs to that one.
    // The default of 30 frames is half a second, enough for the times used here.
    for (int i = 0; i < frames && !player.failed(); ++i) {
      player.ApplyDue(engine, ui);
      engine.Step();
    }
    return player.error();
  }
  // The layout is computed anew on each call, so it follows the scene's current state. The rect
  // holds x, y, width and height, hence the halves. An object with no place in the layout gives
  // (-1, -1), a point off the screen.
  glm::vec2 Centre(const std::string& path) {
    const auto layout = LayoutUi(engine, ui.screen());
    const UiElement* e = FindElement(layout, engine.FindByPath(path));
    return e ? glm::vec2(e->rect.x + e->rect.z / 2, e->rect.y + e->rect.w / 2) : glm::vec2(-1);
  }
  Slider& Steer() { return *engine.FindByPath("Canvas/Steer")->GetComponent<Slider>(); }

  Engine engine;
  // Declared after the engine because it is constructed from it; members are initialised in
  // declaration order.
  UiInput ui{engine};
  UiProbe* probe = nullptr;
};

TEST_F(UiInputTest, ScriptedClickReachesTheBoundOperationWithItsArgument) {
  EXPECT_EQ(Play("at 0.1 click Canvas/Play\nat 0.2 click Canvas/Buy\n"), "");
  EXPECT_EQ(probe->commands, std::vector<std::string>{"Play"});
  EXPECT_EQ(probe->slots, std::vector<float>{3.0f});
}

TEST_F(UiInputTest, NonInteractableButtonDoesNothingUntilSwitchedOn) {
  // A click on a disabled button is not a script error: the input is applied and simply has no
  // effect.
  EXPECT_EQ(Play("at 0.1 click Canvas/Locked\n"), "");
  EXPECT_TRUE(probe->commands.empty());
  engine.FindByPath("Canvas/Locked")->GetComponent<Button>()->SetInteractable(true);
  EXPECT_EQ(Play("at 0 click Canvas/Locked\n"), "");
  EXPECT_EQ(probe->commands, std::vector<std::string>{"Locked"});
}

TEST_F(UiInputTest, SliderDragStaysWithinItsLimits) {
  struct Case {
    float asked, expected;
  };
  // 7 and -9 lie beyond the ends and must stop at 2 and -2. The slider is not reset between cases,
  // so each drag must reach its value from wherever the last one ended.
  for (const Case c : {Case{1.0f, 1.0f}, Case{-1.5f, -1.5f}, Case{7.0f, 2.0f}, Case{-9.0f, -2.0f},
                       Case{2.0f, 2.0f}}) {
    EXPECT_EQ(Play("at 0 slider Canvas/Steer " + std::to_string(c.asked) + "\n", 1), "");
    // The rect is 800 units, or 400 pixels, wide for a range of 4, so 0.01 is about one pixel's
    // worth.
    EXPECT_NEAR(Steer().value(), c.expected, 0.01f) << "asked " << c.asked;
  }
}

TEST_F(UiInputTest, APanelInFrontTakesTheClick) {
  // Cover has an image but no button, and its colour is half transparent; it still takes the
  // click, and the script reports no error.
  engine.FindByPath("Canvas/Cover")->SetActive(true);
  EXPECT_EQ(Play("at 0 click Canvas/Play\n"), "");
  EXPECT_TRUE(probe->commands.empty());
}

TEST_F(UiInputTest, ReleasingOffTheButtonCancelsThePress) {
  ui.PointerDown(Centre("Canvas/Play"));
  EXPECT_TRUE(engine.FindByPath("Canvas/Play")->GetComponent<Button>()->held());
  // The release lands on another button, which must not fire either, as that one was never
  // pressed.
  ui.PointerUp(Centre("Canvas/Back"));
  EXPECT_TRUE(probe->commands.empty());
  // The held state has to be cleared even though the pointer came up somewhere else.
  EXPECT_FALSE(engine.FindByPath("Canvas/Play")->GetComponent<Button>()->held());
}

TEST_F(UiInputTest, KeysPressMarkedButtonsAndStepTheSlider) {
  // "Right" and "right" both count, so key names in scripts ignore case.
  EXPECT_EQ(Play("at 0 key Enter\nat 0 key Escape\nat 0 key Right\nat 0 key right\n"), "");
  EXPECT_EQ(probe->commands, (std::vector<std::string>{"Play", "Back"}));
  // One tap moves a tenth of the range, 0.4, so two taps from 0 give 0.8.
  EXPECT_NEAR(Steer().value(), 0.8f, 1e-4f);  // two tenths of the range 4
  // Twenty taps would move 8 units, but just 2.8 remain to the lower end, so the value must stop
  // at -2.
  for (int i = 0; i < 20; ++i) ui.TapKey(UiKey::Left);
  EXPECT_FLOAT_EQ(Steer().value(), -2.0f);
}

TEST_F(UiInputTest, HeldKeysAndTheStickMoveTheSliderOverTime) {
  ui.KeyDown(UiKey::Right);
  // 1.5 * 4 * 0.5 s = 3 units, which from 0 would pass the upper limit, so the slider stops at 2.
  ui.Update(0.5f);  // 1.5 ranges a second
  EXPECT_NEAR(Steer().value(), 2.0f, 1e-4f);
  // A held key keeps acting on later updates, so it is released before the stick is tried on its
  // own.
  ui.KeyUp(UiKey::Right);
  ui.SetStick(-1.0f);
  // Full left for a quarter second moves -1 * 1.5 * 4 * 0.25 = -1.5, from 2 down to 0.5.
  ui.Update(0.25f);
  EXPECT_NEAR(Steer().value(), 0.5f, 1e-4f);
  ui.SetStick(0.1f);  // inside the dead zone
  ui.Update(1.0f);
  EXPECT_NEAR(Steer().value(), 0.5f, 1e-4f);
}

TEST_F(UiInputTest, ScriptInputsWaitForTheirTime) {
  InputScriptPlayer player(InputScript::Parse("at 0.5 click Canvas/Play\n", "t"));
  for (int i = 0; i < 29; ++i) {  // up to 29/60 s
    player.ApplyDue(engine, ui);
    engine.Step();
  }
  EXPECT_TRUE(probe->commands.empty());
  // A few more frames carry the clock past 0.5 s. The count of one then also shows that the click
  // is not repeated on the frames after it.
  for (int i = 0; i < 3; ++i) {
    player.ApplyDue(engine, ui);
    engine.Step();
  }
  EXPECT_EQ(probe->commands.size(), 1u);
  EXPECT_TRUE(player.done());
}

TEST_F(UiInputTest, ScriptStopsWithTheLineOfAnInputThatCannotApply) {
  // Comment lines and blank lines count towards the line number, so the message matches what an
  // editor shows.
  EXPECT_EQ(Play("# menu\nat 0 click Canvas/Nope\n"),
            "test.script:2: no object 'Canvas/Nope' in the scene");
  // The object exists but is inactive, which gets a different message from a path that is not
  // found.
  EXPECT_EQ(Play("at 0 click Canvas/Hidden\n"),
            "test.script:1: 'Canvas/Hidden' is not shown on screen");
  EXPECT_EQ(Play("\nat 0 slider Canvas/Play 3\n"), "test.script:2: 'Canvas/Play' has no slider");
  EXPECT_TRUE(probe->commands.empty());
}

TEST_F(UiInputTest, BrokenBindingWarnsAndDoesNothing) {
  std::vector<std::string> lines;
  // SetLogSink returns the previous sink. It is put back before the assertions below, because a
  // failed ASSERT leaves the test at once and the new sink refers to a local list.
  auto old = SetLogSink([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
  auto* b = engine.FindByPath("Canvas/Play")->GetComponent<Button>();
  b->operation = "Missing";
  EXPECT_FALSE(b->Press());
  // The operation is repaired first, so the next press can fail only on the component type.
  b->operation = "Btn";
  b->component = "NoSuchType";
  EXPECT_FALSE(b->Press());
  // The component is still wrong at this point, yet the message is about the target, so the target
  // is checked first.
  b->target = nullptr;
  EXPECT_FALSE(b->Press());
  SetLogSink(old);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "button 'Canvas/Play': UiProbe has no operation 'Missing'");
  EXPECT_EQ(lines[1], "button 'Canvas/Play': unknown component type 'NoSuchType'");
  EXPECT_EQ(lines[2], "button 'Canvas/Play': no target object; the press does nothing");
  EXPECT_TRUE(probe->commands.empty());
}

TEST_F(UiInputTest, ASwitchedOffTargetTakesNoPresses) {
  // Only the receiving component is disabled; the button itself stays interactable, so it is the
  // target that stops the press and makes it return false.
  probe->SetEnabled(false);
  EXPECT_FALSE(engine.FindByPath("Canvas/Play")->GetComponent<Button>()->Press());
  EXPECT_TRUE(probe->commands.empty());
}

}  // namespace
}  // namespace hd
