/*
 * Builds a full-screen advert out of ordinary interface objects and takes it down again. Open
 * replaces an advert already showing, creates a canvas with its widgets, and adds a behaviour to
 * the root that reveals the close button when its time comes. The close button carries no code of
 * its own: it is bound by type and operation name to that behaviour, which must therefore be
 * registered first. The screen keeps only a reference to the root, and destroying the root is how
 * an advert ends.
 */
#include "platform/window/ad_screen.h"

#include <string>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/core/transform.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace hd {

namespace {

// Used both to register the type and to bind the button; the two must agree or the press finds
// nothing to call.
constexpr const char* kCloserType = "AdScreenCloser";
// Above every canvas a scene is likely to use, so the advert covers the game and takes input.
constexpr int kAdCanvasOrder = 1000;

// Shows the close button once its time has come, and closes the advert when pressed.
class AdScreenCloser : public Behaviour {
 public:
  double show_close_at = 0.0;
  Ref<GameObject> close_button;

  static void Describe(TypeBuilder<AdScreenCloser>& t) {
    t.Operation("Close", &AdScreenCloser::Close);
  }
  void OnFrame(float) override {
    // Runs from the root, as the button itself is still inactive. Once the button is active the
    // test fails, so it is switched on just once.
    if (close_button && !close_button->activeSelf() && engine().time() >= show_close_at)
      close_button->SetActive(true);
  }
  void Close() { engine().Destroy(&gameObject()); }
};

// Placement of a fixed-size widget. One anchor serves both corners, and since UiRect's origin
// defaults to the middle, position locates the widget's centre relative to that anchor.
struct Box {
  glm::vec2 anchor{0.5f, 0.5f};
  glm::vec2 position{0.0f};
  glm::vec2 size{100.0f};
};

GameObject* Widget(Engine& e, const std::string& name, GameObject& parent, const Box& b) {
  GameObject* o = e.CreateObject(name, &parent.transform());
  auto* r = o->AddComponent<UiRect>();
  r->anchorTopLeft = r->anchorBottomRight = b.anchor;
  r->position = b.position;
  r->size = b.size;
  return o;
}

void Fill(GameObject& o, const glm::vec4& color, float radius = 0.0f) {
  auto* img = o.AddComponent<Image>();
  img->SetColor(color);
  img->radius = radius;
}

void Label(GameObject& o, const std::string& text, float size, const glm::vec4& color) {
  auto* t = o.AddComponent<Text>();
  t->SetText(text);
  t->fontSize = size;
  t->SetColor(color);
}

// Fills the parent exactly: the anchors span it and a zero size adds nothing. Objects made without
// Widget have no UiRect yet, so one is added.
void Stretch(GameObject& o) {
  auto* r = o.GetComponent<UiRect>();
  if (!r) r = o.AddComponent<UiRect>();
  r->anchorTopLeft = {0.0f, 0.0f};
  r->anchorBottomRight = {1.0f, 1.0f};
  r->size = {0.0f, 0.0f};
}

// The target is the root because the behaviour with the Close operation sits there, not on the
// button.
void BindClose(Button& b, GameObject& root) {
  b.target = &root;
  b.component = kCloserType;
  b.operation = "Close";
}

}  // namespace

void RegisterAdScreenTypes() {
  TypeRegistry::Global().Register<AdScreenCloser>(kCloserType);
}

AdScreen::AdScreen(Engine& engine) : engine_(engine) {
  RegisterAdScreenTypes();  // the close button reaches its behaviour by type name
}

AdScreen::~AdScreen() {
  // Uses the engine to remove an advert still open, so the engine must be alive at this point.
  Close();
}

bool AdScreen::IsOpen() const {
  // A root already marked for destruction counts as closed, even while the reference still reaches
  // it.
  return root_ && !root_->destroyPending();
}

void AdScreen::Close() {
  if (IsOpen()) engine_.Destroy(root_.Get());
  root_ = nullptr;
}

void AdScreen::Open(const HouseAd& ad) {
  Close();
  Engine& e = engine_;
  GameObject* root = e.CreateObject("AdScreen");
  e.KeepAcrossLoads(*root);
  root->AddComponent<Canvas>()->order = kAdCanvasOrder;
  root_ = root;

  // The cover: an opaque panel that swallows every touch meant for the game behind it.
  GameObject* cover = e.CreateObject("Cover", &root->transform());
  Stretch(*cover);
  // Image blocks input by default, and with alpha 1 the hit test stops here.
  Fill(*cover, {0.15f, 0.09f, 0.32f, 1.0f});

  const glm::vec4 white{1.0f}, gold{1.0f, 0.82f, 0.22f, 1.0f}, orange{1.0f, 0.55f, 0.13f, 1.0f};
  GameObject* sun = Widget(e, "Emblem", *root, {{0.5f, 0.0f}, {0.0f, 700.0f}, {520.0f, 520.0f}});
  // The radius is half of 520, which makes the square a circle; the ring and the close button use
  // the same rule.
  Fill(*sun, orange, 260.0f);
  GameObject* ring = Widget(e, "Ring", *sun, {{0.5f, 0.5f}, {0.0f, 0.0f}, {430.0f, 430.0f}});
  Fill(*ring, {1.0f, 1.0f, 1.0f, 0.2f}, 215.0f);
  Label(*Widget(e, "Horns", *sun, {{0.5f, 0.5f}, {0.0f, 0.0f}, {480.0f, 300.0f}}), "\\ /", 230.0f,
        white);

  Label(*Widget(e, "Title", *root, {{0.5f, 0.0f}, {0.0f, 1120.0f}, {1000.0f, 200.0f}}), ad.title,
        170.0f, white);
  Label(*Widget(e, "Tagline", *root, {{0.5f, 0.0f}, {0.0f, 1260.0f}, {960.0f, 90.0f}}), ad.tagline,
        52.0f, gold);

  // Anchored to the bottom edge with y growing downward, so -330 puts the centre 330 units above
  // it, and the button covers 235 to 425 units from the bottom.
  GameObject* cta = Widget(e, "Action", *root, {{0.5f, 1.0f}, {0.0f, -330.0f}, {700.0f, 190.0f}});
  Fill(*cta, {0.27f, 0.80f, 0.42f, 1.0f}, 95.0f);
  GameObject* cta_label = e.CreateObject("Label", &cta->transform());
  Stretch(*cta_label);
  Label(*cta_label, ad.call_to_action, 90.0f, white);

  Label(*Widget(e, "Tag", *root, {{0.0f, 0.0f}, {130.0f, 90.0f}, {180.0f, 70.0f}}),
        ad.test_mode ? "TEST AD" : "AD", 44.0f, {1.0f, 1.0f, 1.0f, 0.7f});

  // Hangs from the top right corner, its centre 100 units in from both edges, which leaves a gap
  // of 35.
  GameObject* close =
      Widget(e, "Close", *root, {{1.0f, 0.0f}, {-100.0f, 100.0f}, {130.0f, 130.0f}});
  Fill(*close, {1.0f, 1.0f, 1.0f, 0.9f}, 65.0f);
  BindClose(*close->AddComponent<Button>(), *root);
  // Key lookup goes through the layout, which omits inactive objects, so Escape cannot close the
  // advert before the button appears.
  close->GetComponent<Button>()->key = "Escape";
  GameObject* x = e.CreateObject("Label", &close->transform());
  Stretch(*x);
  Label(*x, "X", 72.0f, {0.15f, 0.09f, 0.32f, 1.0f});
  x->GetComponent<Text>()->shadow = false;

  auto* closer = root->AddComponent<AdScreenCloser>();
  closer->close_button = close;
  // Opened at engine time 12 with a delay of 5, the button appears on the first frame at or after
  // 17.
  closer->show_close_at = e.time() + static_cast<double>(ad.close_after_seconds);
  // A delay of zero or less shows the button straight away; otherwise it stays hidden until
  // OnFrame reveals it.
  close->SetActive(ad.close_after_seconds <= 0.0f);
}

}  // namespace hd
