// Controller rumble on the desktop: it goes to the controllers SDL has open, and never starts
// SDL itself.
#include "platform/backend/desktop/sdl_rumble.h"

#include <SDL2/SDL.h>

#include <vector>

#include <gtest/gtest.h>

namespace hd {
namespace {

TEST(SdlControllerRumbler, DoesNothingAndStartsNothingWhileSdlIsDown) {
  // Needs a process in which no earlier test has left an SDL subsystem running.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
  SdlControllerRumbler rumbler;
  EXPECT_EQ(rumbler.Rumble(-1, PulseFor(HapticType::kSoftImpact)), 0);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

// A virtual controller stands in for a real one.
struct VirtualPad {
  int rumbles = 0;
  Uint16 low = 0;
  // Static because SDL takes a plain C function pointer; the descriptor's userdata comes back as
  // self and leads to the right pad.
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
  // Set before the subsystem starts, since SDL picks its joystick drivers during initialisation.
  SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  VirtualPad first;
  VirtualPad second;
  std::vector<int> devices;
  for (VirtualPad* pad : {&first, &second}) {
    SDL_VirtualJoystickDesc desc;
    // Zeroing leaves the callbacks not set below null.
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    // SDL keeps this pointer to a local pad, so the devices must be detached before the pads go
    // out of scope.
    desc.userdata = pad;
    desc.Rumble = &VirtualPad::OnRumble;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    devices.push_back(index);
  }
  // The controller API opens only joysticks SDL has a mapping for, so this is checked before the
  // open.
  ASSERT_TRUE(SDL_IsGameController(devices[0]));
  SdlControllerRumbler rumbler;
  const RumblePulse pulse = PulseFor(HapticType::kSoftImpact);
  EXPECT_EQ(rumbler.Rumble(-1, pulse), 0) << "nothing is open yet";

  SDL_GameController* pad = SDL_GameControllerOpen(devices[0]);
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  // The result counts the pads reached: both are attached, but only the open one is pulsed.
  EXPECT_EQ(rumbler.Rumble(-1, pulse), 1);
  EXPECT_EQ(first.rumbles, 1);
  EXPECT_EQ(first.low, pulse.low_frequency);
  EXPECT_EQ(second.rumbles, 0);
  EXPECT_EQ(rumbler.Rumble(devices[1], pulse), 0) << "the second pad is not open";
  // Neither opening a pad nor rumbling it may bring up video.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);

  SDL_GameControllerClose(pad);
  // Detaching renumbers the devices after it: last first.
  for (auto it = devices.rbegin(); it != devices.rend(); ++it) SDL_JoystickDetachVirtual(*it);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
}  // namespace hd
