// Haptics: every request is counted, and rumble goes to the backend's rumbler.
#include <vector>

#include <gtest/gtest.h>

#include "platform/services/haptics.h"

namespace hd {
namespace {

// Plays haptic requests through ControllerHaptics against a fake rumbler and compares the counters
// with what the fake received. The fake records the controller index of each call and the last
// pulse, and answers with the number of controllers that rumbled.
class FakeRumbler : public ControllerRumbler {
 public:
  explicit FakeRumbler(int connected) : connected_(connected) {}
  int Rumble(int controller, const RumblePulse& pulse) override {
    calls.push_back(controller);
    last = pulse;
    // Indexes start at 0, so asking for controller 1 with one connected rumbles nothing. A
    // negative index means all connected controllers.
    if (controller >= 0) return controller < connected_ ? 1 : 0;
    return connected_;
  }
  std::vector<int> calls;
  RumblePulse last;

 private:
  int connected_;
};

struct HapticCase {
  const char* label;
  int connected;
  std::vector<HapticRequest> requests;
  // Calls that reach the rumbler, even those that find no controller; the next field adds up the
  // controllers that rumbled.
  int rumble_calls;
  int rumbles;
};

class HapticCounting : public ::testing::TestWithParam<HapticCase> {};

TEST_P(HapticCounting, CountsEveryRequestAndRumblesWhatIsConnected) {
  const HapticCase& c = GetParam();
  FakeRumbler rumbler(c.connected);
  ControllerHaptics haptics(&rumbler);
  for (const HapticRequest& r : c.requests) haptics.Play(r);
  EXPECT_EQ(haptics.requests(), static_cast<int>(c.requests.size()));
  EXPECT_EQ(haptics.soft_impacts(), static_cast<int>(c.requests.size()));
  EXPECT_EQ(static_cast<int>(rumbler.calls.size()), c.rumble_calls);
  EXPECT_EQ(haptics.rumbles(), c.rumbles);
}

const HapticRequest kAny{};
// The false third value keeps the request away from the rumbler, though it still counts as a
// request.
const HapticRequest kNoRumble{HapticType::kSoftImpact, false, false, -1};
const HapticRequest kFallback{HapticType::kSoftImpact, true, true, -1};
const HapticRequest kSecond{HapticType::kSoftImpact, false, true, 1};

// With two controllers, two requests for all of them give 2 + 2 = 4 rumbles. With the chosen one
// absent, the calls return 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Requests, HapticCounting,
    ::testing::Values(HapticCase{"NoController", 0, {kAny, kAny, kAny}, 3, 0},
                      HapticCase{"OneController", 1, {kAny, kAny}, 2, 2},
                      HapticCase{"TwoControllers", 2, {kAny, kFallback}, 2, 4},
                      HapticCase{"RumbleSwitchedOff", 2, {kNoRumble, kNoRumble}, 0, 0},
                      HapticCase{"ChosenController", 2, {kSecond}, 1, 1},
                      HapticCase{"ChosenControllerAbsent", 1, {kSecond, kAny}, 2, 1},
                      HapticCase{"None", 3, {}, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ControllerHaptics, WithoutARumblerRequestsAreOnlyCounted) {
  // A null rumbler is allowed.
  ControllerHaptics haptics(nullptr);
  haptics.Play({});
  haptics.Play(kSecond);
  EXPECT_EQ(haptics.requests(), 2);
  EXPECT_EQ(haptics.rumbles(), 0);
}

TEST(ControllerHaptics, SoftImpactIsABriefPulse) {
  FakeRumbler rumbler(1);
  ControllerHaptics haptics(&rumbler);
  haptics.Play({});
  EXPECT_GT(rumbler.last.low_frequency, 0);
  EXPECT_GT(rumbler.last.duration_ms, 0u);
  EXPECT_LE(rumbler.last.duration_ms, 150u);
}

}  // namespace
}  // namespace hd
