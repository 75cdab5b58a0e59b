#pragma once
// Haptic feedback: the game asks for a pulse; a backend's ControllerRumbler turns it into a
// short rumble (of the connected game controllers on the desktop). Every request is counted,
// controller or not.
#include <cstdint>

namespace hd {

enum class HapticType { kSoftImpact };

struct HapticRequest {
  HapticType type = HapticType::kSoftImpact;
  bool vibrate_fallback = false;  // a plain vibration where the type is unsupported (phones)
  bool controller_rumble = true;
  int controller = -1;  // a device index, or -1 for every controller
};

class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void Play(const HapticRequest& request) = 0;
};

struct RumblePulse {
  std::uint16_t low_frequency = 0;
  std::uint16_t high_frequency = 0;
  std::uint32_t duration_ms = 0;
};

// The pulse a type stands for.
RumblePulse PulseFor(HapticType type);

class ControllerRumbler {
 public:
  virtual ~ControllerRumbler() = default;
  // Returns how many controllers took the pulse.
  virtual int Rumble(int controller, const RumblePulse& pulse) = 0;
};

class ControllerHaptics : public Haptics {
 public:
  // rumbler may be null (headless runs): requests are then only counted.
  explicit ControllerHaptics(ControllerRumbler* rumbler) : rumbler_(rumbler) {}
  void Play(const HapticRequest& request) override;

  int requests() const { return requests_; }
  int soft_impacts() const { return soft_impacts_; }
  // Controllers that took a pulse, summed over all requests.
  int rumbles() const { return rumbles_; }

 private:
  ControllerRumbler* rumbler_;
  int requests_ = 0;
  int soft_impacts_ = 0;
  int rumbles_ = 0;
};

}  // namespace hd
