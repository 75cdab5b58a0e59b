// Keyframed curves: linear between keys, held outside them, and read from scene data.
#include <gtest/gtest.h>

#include <string>

#include "platform/time/curve.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace hd {
namespace {

struct EvalCase {
  const char* what;
  std::vector<CurveKey> keys;
  float t;
  float expected;
};

TEST(Curve, EvaluatesLinearlyBetweenKeysAndHoldsOutside) {
  // Rises from 0 to 1 over the first half, then falls to 0.25 over the second, so both slopes are
  // tested.
  const std::vector<CurveKey> ramp{{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.25f}};
  // Halfway through the first segment gives 0.5. At 0.75, halfway through the second, the value is
  // 1 + 0.5 * (0.25 - 1) = 0.625. Two keys may share a time to make a step: at exactly that time
  // the later key wins, and just before it the earlier value still holds. With no keys the result
  // is 0.
  const EvalCase cases[] = {
      {"no keys", {}, 0.3f, 0.0f},
      {"one key before", {{0.5f, 0.7f}}, -3.0f, 0.7f},
      {"one key after", {{0.5f, 0.7f}}, 9.0f, 0.7f},
      {"on first key", ramp, 0.0f, 0.0f},
      {"inside first segment", ramp, 0.25f, 0.5f},
      {"on inner key", ramp, 0.5f, 1.0f},
      {"inside second segment", ramp, 0.75f, 0.625f},
      {"on last key", ramp, 1.0f, 0.25f},
      {"before first key", ramp, -1.0f, 0.0f},
      {"after last key", ramp, 2.0f, 0.25f},
      {"step: two keys at one time",
       {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}},
       0.5f,
       1.0f},
      {"just before a step", {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}}, 0.49f, 0.0f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Curve(c.keys).Evaluate(c.t), c.expected, 1e-6f) << c.what;
  }
}

// A record with a curve field, read through the scene loader.
class CurveHolder : public Component {
 public:
  Curve curve;
  // Ties the scene key "curve" to the member; the loader fills the field through this entry.
  static void Describe(TypeBuilder<CurveHolder>& t) { t.Field("curve", &CurveHolder::curve); }
};

// Wraps any JSON value as the curve of a single holder, so malformed curves can be tried as easily
// as good ones.
nlohmann::json SceneWith(nlohmann::json curve) {
  return {{"objects",
           {{{"name", "Holder"}, {"components", {{{"type", "CurveHolder"}, {"curve", curve}}}}}}}};
}

TEST(Curve, ReadsKeysFromSceneData) {
  // Both scene tests register the type themselves, so either can run alone.
  TypeRegistry::Global().Register<CurveHolder>("CurveHolder");
  Engine engine;
  engine.LoadSceneFromJson(SceneWith({{0, 0.2}, {1, 0.8}}), "curve.json");
  const auto* h = engine.FindByPath("Holder")->GetComponent<CurveHolder>();
  ASSERT_NE(h, nullptr);
  // The keys can be compared exactly because they are stored as read; the interpolated value below
  // needs a tolerance.
  EXPECT_EQ(h->curve.keys(), (std::vector<CurveKey>{{0.0f, 0.2f}, {1.0f, 0.8f}}));
  // Halfway between the keys: 0.2 + 0.5 * (0.8 - 0.2) = 0.5.
  EXPECT_NEAR(h->curve.Evaluate(0.5f), 0.5f, 1e-6f);
}

TEST(Curve, BadSceneDataNamesTheFileAndTheKey) {
  TypeRegistry::Global().Register<CurveHolder>("CurveHolder");
  // The number in "curve/1" is the index of the offending key counted from 0, so it points at the
  // second key. For keys out of time order it is the later entry that is named.
  const struct {
    nlohmann::json curve;
    std::string where;
    std::string says;
  } cases[] = {
      {0.5, "curve", "a curve [[t, v], ...]"},
      {{{0, 0}, {1}}, "curve/1", "a key [t, v] of two numbers"},
      {{{0, 0}, {1, "x"}}, "curve/1", "a key [t, v] of two numbers"},
      {{{0.5, 0}, {0.25, 1}}, "curve/1", "time order"},
  };
  for (const auto& c : cases) {
    // A new engine for each case, so nothing from a failed load carries over to the next.
    Engine engine;
    try {
      engine.LoadSceneFromJson(SceneWith(c.curve), "curve.json");
      // Reached only if the load did not throw, which is a failure for these inputs.
      ADD_FAILURE() << "accepted " << c.curve.dump();
    } catch (const SceneError& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find("curve.json"), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.where), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
    }
  }
}

}  // namespace
}  // namespace hd
