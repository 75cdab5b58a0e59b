// Children of a switched-off object may wait as descriptions until it is switched on: a scene
// built that way must behave exactly as one built whole (creation order of objects and
// components, child order, hook order, references), while building less up front.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace hd {
namespace {

std::vector<std::string> g_hooks;

class Marker : public Behaviour {
 public:
  std::string label;
  Ref<GameObject> target;
  static void Describe(TypeBuilder<Marker>& t) {
    t.Field("label", &Marker::label).Field("target", &Marker::target);
  }
  void OnCreate() override { g_hooks.push_back("create " + label); }
  void OnActivate() override { g_hooks.push_back("activate " + label); }
  void OnFirstFrame() override { g_hooks.push_back("first " + label); }
  void OnFrame(float) override { g_hooks.push_back("frame " + label); }
};

class Plain : public Component {
 public:
  static void Describe(TypeBuilder<Plain>&) {}
};

nlohmann::json Marked(const std::string& name, nlohmann::json extra = nlohmann::json::object()) {
  nlohmann::json o = {{"name", name}, {"components", {{{"type", "Marker"}, {"label", name}}}}};
  o.update(extra);
  return o;
}

// A level switched off between two objects that are on, with a nested switched-off part, a
// copy of a template, and a reference from outside into the level.
nlohmann::json LevelScene() {
  nlohmann::json course = {
      {"name", "Course"},
      {"components", {{{"type", "Plain"}}}},
      {"children",
       {Marked("Box"),
        {{"template", "crate"}, {"name", "Crate"}},
        Marked("Broken", {{"active", false}, {"children", {Marked("Shard")}}})}}};
  nlohmann::json level = {{"name", "Level"},
                          {"active", false},
                          {"children", {Marked("Ground"), course, {{"name", "Finish"}}}}};
  nlohmann::json late = {
      {"name", "Late"},
      {"components", {{{"type", "Marker"}, {"label", "Late"}, {"target", "Level/Finish"}}}}};
  return {{"objects", {Marked("Early"), level, late}}};
}

std::string PathOf(const GameObject& o) {
  std::string path = o.name();
  for (const Transform* p = o.transform().parent(); p; p = p->parent())
    path = p->gameObject().name() + "/" + path;
  return path;
}

// Objects in the engine's list order; components in creation order; each object's children.
struct Shape {
  std::vector<std::string> objects;
  std::vector<std::string> components;
  std::vector<std::string> children;
  bool operator==(const Shape&) const = default;
  friend void PrintTo(const Shape& s, std::ostream* os) {
    for (const auto* list : {&s.objects, &s.components, &s.children}) {
      *os << "\n ";
      for (const auto& e : *list) *os << " [" << e << "]";
    }
  }
};

Shape ShapeOf(const Engine& engine) {
  Shape s;
  std::vector<std::pair<std::uint64_t, std::string>> comps;
  for (const auto& o : engine.objects()) {
    if (o->destroyPending()) continue;
    s.objects.push_back(PathOf(*o));
    for (std::size_t i = 0; i < o->components().size(); ++i)
      comps.emplace_back(o->components()[i]->creationOrder(),
                         PathOf(*o) + "#" + o->components()[i]->type()->name);
    std::string kids = PathOf(*o) + ":";
    for (const Transform* c : o->transform().children()) kids += " " + c->gameObject().name();
    s.children.push_back(kids);
  }
  EXPECT_TRUE(std::is_sorted(engine.objects().begin(), engine.objects().end(),
                             [](const auto& a, const auto& b) { return a->seq() < b->seq(); }));
  std::sort(comps.begin(), comps.end());
  for (auto& [order, name] : comps) s.components.push_back(name);
  return s;
}

class WaitingChildrenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TypeRegistry::Global().Register<Marker>("Marker");
    TypeRegistry::Global().Register<Plain>("Plain");
    g_hooks.clear();
    for (Engine* e : {&whole, &waiting}) {
      e->assets().AddTemplate(
          "crate", {{"name", "CrateRoot"},
                    {"components", {{{"type", "Plain"}}}},
                    {"children", {Marked("Lid"), Marked("Hidden", {{"active", false}})}}});
    }
    waiting.SetDeferSwitchedOff(true);
  }
  // Loads the scene in both engines, runs `steps` on each, and returns the hooks each saw.
  template <class F>
  std::pair<std::vector<std::string>, std::vector<std::string>> InBoth(F&& steps) {
    std::vector<std::string> seen[2];
    int i = 0;
    for (Engine* e : {&whole, &waiting}) {
      g_hooks.clear();
      e->LoadSceneFromJson(LevelScene(), "level scene");
      steps(*e);
      seen[i++] = g_hooks;
    }
    return {seen[0], seen[1]};
  }
  Engine whole;
  Engine waiting;
};

TEST_F(WaitingChildrenTest, ASwitchedOffLevelBuildsOnlyWhatIsReferencedUntilSwitchedOn) {
  InBoth([](Engine&) {});
  EXPECT_GT(whole.objects().size(), waiting.objects().size());
  // The referenced child is built, its waiting siblings are not.
  GameObject* level = waiting.FindByPath("Level");
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->transform().children().size(), 1u);
  EXPECT_EQ(level->transform().children()[0]->gameObject().name(), "Finish");
  EXPECT_TRUE(level->hasWaitingChildren());
  auto* late = waiting.FindByPath("Late")->GetComponent<Marker>();
  EXPECT_EQ(late->target.Get(), waiting.FindByPath("Level/Finish"));

  level->SetActive(true);
  whole.FindByPath("Level")->SetActive(true);
  EXPECT_FALSE(level->hasWaitingChildren());
  // A switched-off part inside the level still waits, and lines up when it is built last.
  GameObject* broken = waiting.FindByPath("Level/Course/Broken");
  EXPECT_TRUE(broken->hasWaitingChildren());
  EXPECT_EQ(broken->transform().childCount(), 1u);
  EXPECT_EQ(ShapeOf(waiting), ShapeOf(whole));
}

TEST_F(WaitingChildrenTest, SwitchingOnRunsTheSameHooksInTheSameOrderAsAWholeBuild) {
  const auto [whole_hooks, waiting_hooks] = InBoth([](Engine& e) {
    e.Step();
    e.FindByPath("Level")->SetActive(true);
    e.Step();
    e.Step();
    e.FindByPath("Level/Course/Broken")->SetActive(true);  // a nested waiting part
    e.Step();
  });
  EXPECT_EQ(waiting_hooks, whole_hooks);
  EXPECT_NE(std::find(whole_hooks.begin(), whole_hooks.end(), "first Shard"), whole_hooks.end());
  EXPECT_EQ(ShapeOf(waiting), ShapeOf(whole));
}

TEST_F(WaitingChildrenTest, LookupsBuildWhatTheyReach) {
  InBoth([](Engine&) {});
  // Each lookup sees what a whole build shows; once all is built, the child order is too.
  struct Case {
    const char* what;
    std::string (*look)(Engine&);
  };
  const Case cases[] = {
      {"Find into a nested template copy",
       [](Engine& e) {
         Transform* t = e.FindByPath("Level")->transform().Find("Course/Crate/Lid");
         return t ? PathOf(t->gameObject()) : std::string("none");
       }},
      {"GetChild",
       [](Engine& e) {
         Transform* t = e.FindByPath("Level")->transform().GetChild(1);
         return t ? t->gameObject().name() : std::string("none");
       }},
      {"childCount",
       [](Engine& e) {
         return std::to_string(e.FindByPath("Level/Course/Broken")->transform().childCount());
       }},
      {"GetComponentInChildren, inactive included",
       [](Engine& e) {
         auto* m = e.FindByPath("Level")->GetComponentInChildren<Marker>(true);
         return m ? m->label : std::string("none");
       }},
      {"a name that is not there", [](Engine& e) {
         return std::string(e.FindByPath("Level")->transform().Find("Nowhere") ? "found" : "none");
       }}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.look(waiting), c.look(whole)) << c.what;
  }
  EXPECT_EQ(ShapeOf(waiting), ShapeOf(whole));
}

TEST_F(WaitingChildrenTest, ObjectsMadeAfterTheLoadStillComeAfterTheLevel) {
  InBoth([](Engine& e) {
    GameObject* later = e.CreateObject("Later");
    later->AddComponent<Marker>()->label = "Later";
    e.FindByPath("Level")->SetActive(true);
    e.Step();
    e.FindByPath("Level/Course/Broken")->transform().childCount();
  });
  const Shape shape = ShapeOf(waiting);
  EXPECT_EQ(shape, ShapeOf(whole));
  EXPECT_EQ(shape.objects.back(), "Later");
}

TEST_F(WaitingChildrenTest, ValidationStillBuildsAndChecksEveryWaitingChild) {
  nlohmann::json scene = LevelScene();
  scene["objects"][1]["children"][1]["children"][0]["components"][0]["nosuch"] = 1;
  waiting.assets().AddScene(3, scene, "broken scene");
  try {
    waiting.ValidateScene(3);
    FAIL() << "a bad field inside a switched-off level must be found";
  } catch (const SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("broken scene: /objects/1/children/1/children/0/"
                                         "components/0/nosuch"),
              std::string::npos)
        << e.what();
  }
  // Played anyway, the fault shows when the level is built: logged, and the rest still runs.
  waiting.LoadSceneFromJson(scene, "broken scene", 3);
  waiting.FindByPath("Level")->SetActive(true);
  EXPECT_NE(waiting.FindByPath("Level/Ground"), nullptr);
  EXPECT_EQ(waiting.FindByPath("Level/Course/Box"), nullptr);
  waiting.Step();
  EXPECT_FALSE(waiting.failed());
}

TEST_F(WaitingChildrenTest, DestroyingALevelWithWaitingChildrenBuildsNothing) {
  InBoth([](Engine&) {});
  const std::size_t before = waiting.objects().size();
  waiting.Destroy(waiting.FindByPath("Level"));
  waiting.Step();
  EXPECT_EQ(waiting.objects().size(), before - 2);  // the level and its referenced Finish
}

}  // namespace
}  // namespace hd
