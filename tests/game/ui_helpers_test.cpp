// The shared UI steps: which object an element's ancestors name, and that every step skips
// a missing object instead of failing.
#include "game/ui_helpers.h"
#include "game_fixture.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace hd::game {
namespace {

using nlohmann::json;

// Fill sits three levels below the root object, so a fourth step up leaves the tree.
class UiHelpersTest : public testing::GameTest {
 protected:
  void SetUp() override {
    const json scene = json::parse(R"({"objects": [
      {"name": "Hud", "children": [
        {"name": "Panel", "children": [
          {"name": "Bar", "children": [
            {"name": "Fill", "components": [{"type": "Image"}]},
            {"name": "Label", "components": [{"type": "Text"}]}]}]}]}]})");
    engine().LoadSceneFromJson(scene, "ui_helpers.json");
  }
  GameObject* At(const char* path) { return engine().FindByPath(path); }
  // Dereferences the lookup at once, so call it only while the loaded scene has this path.
  Image* Fill() { return At("Hud/Panel/Bar/Fill")->GetComponent<Image>(); }
};

TEST_F(UiHelpersTest, AboveCountsUpFromTheElementsOwnObject) {
  const std::pair<int, const char*> cases[] = {
      {0, "Hud/Panel/Bar/Fill"}, {1, "Hud/Panel/Bar"}, {3, "Hud"}, {4, nullptr}};
  // The row without a path is compared with nullptr directly, since At must be given a real path.
  // Level 3 lands on the root Hud, and level 4 finds nothing above it.
  for (const auto& [levels, path] : cases) {
    EXPECT_EQ(ui::Above(Fill(), levels), path ? At(path) : nullptr) << levels;
  }
  EXPECT_EQ(ui::Above(nullptr, 1), nullptr);
}

TEST_F(UiHelpersTest, EachStepActsOnWhatIsThereAndSkipsWhatIsNot) {
  // Hides Bar, one level above the image. Fill's own flag stays set because activeSelf does not
  // reflect a hidden ancestor.
  ui::ShowParent(Fill(), false);
  EXPECT_FALSE(At("Hud/Panel/Bar")->activeSelf());
  EXPECT_TRUE(At("Hud/Panel/Bar/Fill")->activeSelf()) << "the element itself keeps its flag";
  ui::Show(Ref<GameObject>(At("Hud/Panel/Bar")), true);
  EXPECT_TRUE(At("Hud/Panel/Bar")->activeSelf());
  Text* label = At("Hud/Panel/Bar/Label")->GetComponent<Text>();
  ui::SetLabel(label, "42");
  EXPECT_EQ(label->text, "42");

  // Nothing there, and no audio manager in this scene: each call does nothing.
  ui::Show(Ref<GameObject>(), true);
  ui::ShowParent(Ref<Image>(), true);
  ui::SetLabel(Ref<Text>(), "lost");
  ui::Play("bg");
  ui::PlayOnCall("btn");
  ui::Stop("bg");
  // Confirms the precondition of the three sound calls above: they really ran without a manager.
  EXPECT_EQ(ui::Audio(), nullptr);
  EXPECT_FALSE(engine().failed());
}

}  // namespace
}  // namespace hd::game
