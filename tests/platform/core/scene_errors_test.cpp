// Broken scene data stops the load with a message naming the file, the JSON path and what was
// expected, and leaves the running scene as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace hd {
namespace {

// Has a field for each kind of value the cases below break: integer, float, vector, object and
// component references, array and template. It needs no hooks, since the failing loads are judged
// by their message.
struct Holder : Behaviour {
  std::int32_t count = 0;
  float speed = 0;
  glm::vec3 offset{0};
  Ref<GameObject> target;
  // Written in JSON as an object's path, like target, but the object must also carry a Holder. The
  // case with "Plain" finds the object and fails on the component.
  Ref<Holder> peer;
  std::vector<std::int32_t> prices;
  Template spawn;
  std::vector<Ref<GameObject>> targets;
  static void Describe(TypeBuilder<Holder>& t) {
    t.Field("count", &Holder::count)
        .Field("speed", &Holder::speed)
        .Field("offset", &Holder::offset);
    t.Field("target", &Holder::target)
        .Field("peer", &Holder::peer)
        .Field("prices", &Holder::prices);
    t.Field("spawn", &Holder::spawn).Field("targets", &Holder::targets);
  }
};

// Places the given fields in the first component of the first object, so messages about them start
// with /objects/0/components/0. Kid and Plain have no components, which gives references something
// to find that lacks a Holder.
nlohmann::json SceneWith(nlohmann::json fields) {
  fields["type"] = "Holder";
  return {{"objects",
           {{{"name", "A"}, {"components", {fields}}, {"children", {{{"name", "Kid"}}}}},
            {{"name", "Plain"}}}}};
}

struct BadCase {
  const char* what;
  nlohmann::json scene;
  // Compared as a substring, so a case may give the full path or just the expectation.
  const char* message;  // must appear in the error
};

class SceneErrors : public ::testing::TestWithParam<BadCase> {
 protected:
  // Without this, "Holder" itself would be the unknown type and the field cases would stop before
  // reaching their fields.
  void SetUp() override { TypeRegistry::Global().Register<Holder>("Holder"); }
};

TEST_P(SceneErrors, NameTheFileThePathAndTheExpectation) {
  Engine engine;
  // Needed by the last case alone, which overrides components in a copy of this template.
  engine.assets().AddTemplate("box", {{"name", "Box"}});
  // Stands for the running scene; its single root is what the checks after the failed load look
  // for.
  engine.LoadSceneFromJson({{"objects", {{{"name", "Before"}}}}}, "good.json");
  try {
    engine.LoadSceneFromJson(GetParam().scene, "bad.json", 1);
    FAIL() << "loaded";
  } catch (const SceneError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    // A search from the back limited to position 0 succeeds only if the text starts with the file
    // name.
    EXPECT_EQ(std::string(e.what()).rfind("bad.json: ", 0), 0u) << e.what();
  }
  EXPECT_NE(engine.FindByPath("Before"), nullptr) << "the running scene stays";
  // The failed scenes would add roots such as A and Plain, so a count of one shows that none of
  // them stayed behind.
  EXPECT_EQ(engine.RootObjects().size(), 1u) << "nothing half-built is left";
}

// Paths count from zero: in prices {1, true} the first element is fine and the error names
// /prices/1. Values are not converted to fit, so the string "3" and 1.5 are both refused for an
// integer, and 4294967296 is 2^32, beyond 32 bits. Misspelled keys are errors rather than being
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneErrors,
    ::testing::Values(
        BadCase{"not a scene", nlohmann::json::array(), "/: expected a scene object"},
        BadCase{"unknown type",
                {{"objects", {{{"components", {{{"type", "Nope"}}}}}}}},
                "/objects/0/components/0/type: unknown component type 'Nope'"},
        BadCase{"unknown field", SceneWith({{"cuont", 1}}),
                "/objects/0/components/0/cuont: unknown field of Holder"},
        BadCase{"string for an integer", SceneWith({{"count", "3"}}),
                "/objects/0/components/0/count: expected a 32-bit integer, got the string \"3\""},
        BadCase{"fraction for an integer", SceneWith({{"count", 1.5}}),
                "expected a 32-bit integer"},
        BadCase{"integer too big", SceneWith({{"count", 4294967296LL}}),
                "expected a 32-bit integer"},
        BadCase{"short vector", SceneWith({{"offset", {1, 2}}}),
                "/objects/0/components/0/offset: expected an array of 3 numbers"},
        BadCase{"bad array element", SceneWith({{"prices", {1, true}}}),
                "/objects/0/components/0/prices/1: expected a 32-bit integer"},
        BadCase{"missing object", SceneWith({{"target", "A/Nobody"}}),
                "/objects/0/components/0/target: no object at path 'A/Nobody'"},
        BadCase{"object without the component", SceneWith({{"peer", "Plain"}}),
                "object 'Plain' has no Holder component"},
        BadCase{"missing template", SceneWith({{"spawn", "ghost"}}),
                "/objects/0/components/0/spawn: template 'ghost' cannot be used"},
        BadCase{
            "unknown object key", {{"objects", {{{"nmae", "x"}}}}}, "/objects/0/nmae: unknown key"},
        BadCase{"wrong active",
                {{"objects", {{{"active", 1}}}}},
                "/objects/0/active: expected true or false"},
        // The second listing used to refill the array under references still waiting to be
        // resolved (a use after free).
        BadCase{"one component overridden twice in a copy",
                {{"objects",
                  {{{"name", "F"}},
                   {{"template", "box"},
                    {"components",
                     {{{"type", "Holder"}, {"targets", {"F"}}},
                      {{"type", "Holder"}, {"targets", {"F", "F", "F"}}}}}}}}},
                "/objects/1/components/1/type: component type 'Holder' is listed twice"}));

TEST(SceneFiles, ASyntaxErrorNamesTheFile) {
  // The process id in the folder name keeps test processes running at the same time out of each
  // other's files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("hd_scene_errors_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "scenes");
  // The index lists scenes by name without extension, and the position in that list is the number
  // given to LoadSceneNow. The stream is a temporary, so the file is written and closed by the end
  // of the statement.
  std::ofstream(dir / "scenes" / "index.json") << R"({"scenes": ["broken"]})";
  std::ofstream(dir / "scenes" / "broken.json") << R"({"objects": [ {"name": "A",, } ]})";
  Engine engine;
  engine.SetAssets(std::make_shared<AssetLibrary>(dir));
  try {
    // Loads at once and throws to the caller, unlike LoadScene, which waits for the end of a
    // frame.
    engine.LoadSceneNow(0);
    FAIL();
  } catch (const SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("broken.json: not valid JSON"), std::string::npos)
        << e.what();
  }
  // The index holds one scene, so 5 is out of range; that is reported with the same exception type
  // as broken data.
  EXPECT_THROW(engine.LoadSceneNow(5), SceneError);
  std::filesystem::remove_all(dir);
}

// Objects nested 100,000 deep used to overflow the stack (the copy of the JSON, then the
// loader), in memory and from a file alike.
std::string DeepScene() {
  constexpr int kDepth = 100000;
  std::string text = R"({"objects": [)";
  // Each round opens an object and an array, two levels. With the outer object and its array that
  // makes 200,002 levels against a limit of 256. The text is built in a flat loop, so making it
  // needs no deep stack.
  for (int i = 0; i < kDepth; ++i) text += R"({"children": [)";
  for (int i = 0; i < kDepth; ++i) text += "]}";
  return text + "]}";
}

TEST(SceneFiles, NestingTooDeepIsRefused) {
  const std::string deep = DeepScene();
  Engine engine;
  engine.LoadSceneFromJson({{"objects", {{{"name", "Before"}}}}}, "good.json");
  try {
    // Handed over as a temporary so that the test makes no copy of its own: copying such a value
    // recurses once per level.
    engine.LoadSceneFromJson(nlohmann::json::parse(deep), "deep.json", 1);
    FAIL() << "loaded";
  } catch (const SceneError& e) {
    // Compared whole, which also fixes that this message gives the file and the limit but no JSON
    // path.
    EXPECT_EQ(std::string(e.what()),
              "deep.json: nests arrays and objects more than 256 levels deep");
  }
  EXPECT_NE(engine.FindByPath("Before"), nullptr);

  const auto dir =
      std::filesystem::temp_directory_path() / ("hd_scene_deep_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes" / "index.json") << R"({"scenes": ["deep"]})";
  std::ofstream(dir / "scenes" / "deep.json") << deep;
  // The same engine now reads from the folder, sending the same text through the file route.
  engine.SetAssets(std::make_shared<AssetLibrary>(dir));
  try {
    engine.LoadSceneNow(0);
    FAIL() << "loaded";
  } catch (const SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("deep.json: nests arrays and objects more than 256"),
              std::string::npos)
        << e.what();
  }
  std::filesystem::remove_all(dir);
}

TEST(SceneFiles, TemplateNamesCannotLeaveTheTemplateFolder) {
  AssetLibrary assets(std::filesystem::temp_directory_path());
  // Covers a step up, a separator within the name, the bare parent folder and no name at all. All
  // of them must end in SceneError.
  for (const char* name : {"../secret", "a/b", "..", ""}) {
    EXPECT_THROW(assets.GetTemplate(name), SceneError) << name;
  }
}

TEST(SceneFiles, AFailedLoadAtTheEndOfAFrameStopsTheEngine) {
  TypeRegistry::Global().Register<Holder>("Holder");
  Engine engine;
  // Adding the scene does not check its fields: the string given for count goes unnoticed until
  // the scene is loaded.
  engine.assets().AddScene(1, SceneWith({{"count", "x"}}), "bad.json");
  engine.LoadSceneFromJson({{"objects", {{{"name", "Before"}}}}}, "good.json");
  // The load happens inside Step, where no caller is waiting for its exception. Step therefore
  // returns normally and the error is kept for failed() and failure().
  engine.LoadScene(1);
  engine.Step();
  EXPECT_TRUE(engine.failed());
  EXPECT_NE(engine.failure().find("bad.json"), std::string::npos);
}

}  // namespace
}  // namespace hd
