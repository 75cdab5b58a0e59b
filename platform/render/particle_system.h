#pragma once
// A simple CPU particle system: bursts of round particles that fly out, fall and fade.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd {

class ParticleSystem : public Component {
 public:
  glm::vec4 color{1.0f, 0.9f, 0.3f, 1.0f};
  glm::vec4 endColor{1.0f, 0.5f, 0.1f, 0.0f};
  float lifetime = 0.8f;
  float speed = 4.0f;
  float size = 0.25f;
  float gravity = 6.0f;
  std::int32_t burst = 24;  // particles per Play
  float rate = 0.0f;        // particles per second while playing (0: bursts only)
  float duration = 1.0f;    // seconds a Play keeps emitting at `rate`
  bool playOnStart = false;

  static constexpr std::size_t kMaxParticles = 2000;

  struct Particle {
    glm::vec3 position;
    glm::vec3 velocity;
    float age;
    float life;
  };

  static void Describe(TypeBuilder<ParticleSystem>& t);

  void Play();  // a burst now, then `rate` for `duration`
  void Stop();  // no more emission; live particles fade out
  void Clear();
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  // Moves the particles on; called once per drawn frame.
  void Simulate(float dt);
  const std::vector<Particle>& particles() const { return particles_; }

 protected:
  void OnAttached() override;

 private:
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool started_ = false;
  float emit_left_ = 0.0f;
  float emit_carry_ = 0.0f;
  std::uint32_t seed_ = 0x9e3779b9u;
  float Rand();  // 0..1, private stream: particles never draw from the game's random source
};

}  // namespace hd
