/*
 * Emits particles and moves them on the CPU. Play starts a burst and a timed emission, and
 * Simulate advances the emission, ages the particles and removes the dead. New particles are
 * appended at the back and removal keeps the order, so the front of the list holds the oldest,
 * which Emit relies on when it trims.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace hd {

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
  t.Field("color", &ParticleSystem::color)
      .Field("endColor", &ParticleSystem::endColor)
      .Field("lifetime", &ParticleSystem::lifetime)
      .Field("speed", &ParticleSystem::speed)
      .Field("size", &ParticleSystem::size)
      .Field("gravity", &ParticleSystem::gravity)
      .Field("burst", &ParticleSystem::burst)
      .Field("rate", &ParticleSystem::rate)
      .Field("duration", &ParticleSystem::duration)
      .Field("playOnStart", &ParticleSystem::playOnStart);
}

// Hashes the name into the seed, so two systems whose objects share a name get the same stream.
void ParticleSystem::OnAttached() {
  // Each system its own stream, stable for a given object name.
  for (char c : gameObject().name()) seed_ = seed_ * 16777619u ^ static_cast<unsigned char>(c);
}

float ParticleSystem::Rand() {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  // The low 24 bits fit a float exactly, so the result can be 0 but never reaches 1.
  return static_cast<float>(seed_ & 0xffffff) / static_cast<float>(0x1000000);
}

// Playing again restarts the duration and adds a burst; live particles stay.
void ParticleSystem::Play() {
  started_ = true;
  playing_ = true;
  emit_left_ = duration;
  Emit(burst);
}

void ParticleSystem::Stop() {
  playing_ = false;
  emit_left_ = 0.0f;
}

void ParticleSystem::Clear() {
  particles_.clear();
}

void ParticleSystem::Emit(int count) {
  const glm::vec3 origin = transform().position();
  for (int i = 0; i < count; ++i) {
    // Directions spread over the upper hemisphere, speeds 50-100%.
    const float a = Rand() * 6.2831853f;
    const float up = Rand();
    // Makes dir a unit vector: up 0.6 gives r 0.8. Choosing the height evenly spreads directions
    // evenly over the hemisphere's area.
    const float r = std::sqrt(1.0f - up * up);
    const glm::vec3 dir(r * std::cos(a), up, r * std::sin(a));
    const float v = speed * (0.5f + 0.5f * Rand());
    particles_.push_back({origin, dir * v, 0.0f, lifetime * (0.6f + 0.4f * Rand())});
  }
  // Without a renderer nothing ages them out; the oldest go first.
  if (particles_.size() > kMaxParticles)
    particles_.erase(
        particles_.begin(),
        particles_.begin() + static_cast<std::ptrdiff_t>(particles_.size() - kMaxParticles));
}

void ParticleSystem::Simulate(float dt) {
  // started_ limits this to once, and a Play made earlier by hand counts as that one.
  if (playOnStart && !started_) Play();
  if (playing_) {
    if (rate > 0.0f && emit_left_ > 0.0f) {
      // The fraction carries over, so slow rates still emit: 24 per second at 1/60 s adds 0.4 a
      // frame, giving nothing twice, then one particle at 1.2 with 0.2 kept.
      emit_carry_ += rate * dt;
      const int n = static_cast<int>(emit_carry_);
      emit_carry_ -= static_cast<float>(n);
      Emit(n);
    }
    emit_left_ -= dt;
    if (emit_left_ <= 0.0f) playing_ = false;
  }
  for (auto& p : particles_) {
    // Velocity changes before position, and particles emitted in this call already move by dt.
    p.velocity.y -= gravity * dt;
    p.position += p.velocity * dt;
    p.age += dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

}  // namespace hd
