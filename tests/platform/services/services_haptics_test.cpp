// Haptics: every request is counted; rumble goes to the controllers SDL has open, and never
// starts SDL itself.
#include <SDL2/SDL.h>

#include <vector>

#include <gtest/gtest.h>

#include "platform/services/haptics.h"

namespace hd {
namespace {

class FakeRumbler : public ControllerRumbler {
 public:
  explicit FakeRumbler(int connected) : connected_(connected) {}
  int Rumble(int controller, const RumblePulse& pulse) override {
    calls.push_back(controller);
    last = pulse;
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
const HapticRequest kNoRumble{HapticType::kSoftImpact, false, false, -1};
const HapticRequest kFallback{HapticType::kSoftImpact, true, true, -1};
const HapticRequest kSecond{HapticType::kSoftImpact, false, true, 1};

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

TEST(SdlControllerRumbler, DoesNothingAndStartsNothingWhileSdlIsDown) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
  SdlControllerRumbler rumbler;
  EXPECT_EQ(rumbler.Rumble(-1, PulseFor(HapticType::kSoftImpact)), 0);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

// A virtual controller stands in for a real one.
struct VirtualPad {
  int rumbles = 0;
  Uint16 low = 0;
  static int OnRumble(void* self, Uint16 low_frequency, Uint16) {
    auto* pad = static_cast<VirtualPad*>(self);
    if (low_frequency != 0) {  // SDL sends 0, 0 to stop an earlier pulse
      ++pad->rumbles;
      pad->low = low_frequency;
    }
    return 0;
  }
};

TEST(SdlControllerRumbler, RumblesOnlyControllersThatAreOpen) {
  SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  VirtualPad first;
  VirtualPad second;
  std::vector<int> devices;
  for (VirtualPad* pad : {&first, &second}) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    desc.userdata = pad;
    desc.Rumble = &VirtualPad::OnRumble;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    devices.push_back(index);
  }
  ASSERT_TRUE(SDL_IsGameController(devices[0]));
  SdlControllerRumbler rumbler;
  const RumblePulse pulse = PulseFor(HapticType::kSoftImpact);
  EXPECT_EQ(rumbler.Rumble(-1, pulse), 0) << "nothing is open yet";

  SDL_GameController* pad = SDL_GameControllerOpen(devices[0]);
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  EXPECT_EQ(rumbler.Rumble(-1, pulse), 1);
  EXPECT_EQ(first.rumbles, 1);
  EXPECT_EQ(first.low, pulse.low_frequency);
  EXPECT_EQ(second.rumbles, 0);
  EXPECT_EQ(rumbler.Rumble(devices[1], pulse), 0) << "the second pad is not open";
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);

  SDL_GameControllerClose(pad);
  // Detaching renumbers the devices after it: last first.
  for (auto it = devices.rbegin(); it != devices.rend(); ++it) SDL_JoystickDetachVirtual(*it);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
}  // namespace hd
