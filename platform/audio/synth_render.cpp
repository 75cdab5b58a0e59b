/*
 * Renders a recipe's notes to samples. Render sizes one mix buffer with FrameCount, lets
 * RenderNote add each note into it, fades the end unless the clip loops, and last scales
 * everything to the wanted peak. Within a note each sample goes from oscillator to filters to
 * envelope; phase, pitch and filter state carry over to the next sample, so the loop has to run in
 * order.
 */
#include "platform/audio/synth_render.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

namespace hd::synth {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Deterministic noise so a recipe always renders the same clip.
class Noise {
 public:
  // Xorshift never leaves 0, so a zero seed is replaced.
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x1234567u) {}
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483647.5 - 1.0;
  }

 private:
  std::uint32_t state_;
};

// Softens the step of a square or saw wave at phase 0 (t = phase, dt = phase step).
double PolyBlep(double t, double dt) {
  // Right at the step a square's 1 plus this -1 gives 0, the middle of the jump; one phase step
  // later the correction has faded to 0.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// The release starts from the level reached at len: attack 0.1 and len 0.05 fade from 0.5. A zero
// attack or decay skips its branch and so its division.
double EnvelopeAt(const Envelope& e, double t, double len) {
  auto gate = [&e](double u) {
    if (u < e.attack) return u / e.attack;
    u -= e.attack;
    if (u < e.decay) {
      const double k = 1.0 - u / e.decay;
      return e.sustain + (1.0 - e.sustain) * k * k;
    }
    return e.sustain;
  };
  if (t < len) return gate(t);
  if (e.release <= 0) return 0.0;
  const double k = 1.0 - (t - len) / e.release;
  return k > 0 ? gate(len) * k * k : 0.0;
}

class OnePole {
 public:
  OnePole(double cutoff, double rate) : a_(1.0 - std::exp(-kTwoPi * cutoff / rate)) {}
  double operator()(double x) { return y_ += a_ * (x - y_); }

 private:
  double a_;
  double y_ = 0.0;
};

void RenderNote(const Note& n, int rate, std::uint32_t seed, std::vector<double>& mix, bool loop) {
  const Voicing& v = n.voicing;
  const double sr = rate;
  const auto begin = static_cast<std::int64_t>(std::llround(n.at * sr));
  const auto count = static_cast<std::int64_t>(std::ceil((n.len + v.envelope.release) * sr));
  const auto size = static_cast<std::int64_t>(mix.size());
  if (size == 0) return;
  // Multiplying freq by this once per sample adds up to the whole slide: 12 semitones over 0.5
  // seconds at 44100 Hz double the pitch in 22050 steps. The release then holds the last pitch.
  const double slide_step = n.len > 0 ? std::exp2(v.slide / 12.0 / (n.len * sr)) : 1.0;
  const auto slide_samples = static_cast<std::int64_t>(n.len * sr);
  const double nyquist = sr * 0.49;
  OnePole low1(std::min(v.lowpass, nyquist), sr), low2(std::min(v.lowpass, nyquist), sr);
  OnePole high(std::min(v.highpass, nyquist), sr);
  Noise noise(seed);
  double held = noise.Next();
  double phase = 0.0;
  double freq = n.freq;

  for (std::int64_t i = 0; i < count; ++i) {
    std::int64_t at = begin + i;
    if (at >= size) {
      if (!loop) break;
      at %= size;
    }
    const double t = static_cast<double>(i) / sr;
    double f = freq;
    if (v.vibrato.depth > 0 && v.vibrato.rate > 0) {
      f *= std::exp2(v.vibrato.depth / 12.0 * std::sin(kTwoPi * v.vibrato.rate * t));
    }
    // At most half a period per sample, so the single subtraction below is enough to keep phase
    // under 1.
    const double dt = std::min(f / sr, 0.5);
    double x = 0.0;
    switch (v.wave) {
      case Wave::Sine:
        x = std::sin(kTwoPi * phase);
        break;
      case Wave::Square: {
        x = phase < v.duty ? 1.0 : -1.0;
        x += PolyBlep(phase, dt);
        // Phase counted from the falling edge, so the same correction serves both steps.
        double fall = phase - v.duty;
        if (fall < 0) fall += 1.0;
        x -= PolyBlep(fall, dt);
        break;
      }
      case Wave::Triangle:
        x = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
        break;
      case Wave::Saw:
        x = 2.0 * phase - 1.0 - PolyBlep(phase, dt);
        break;
      case Wave::Noise:
        if (n.freq <= 0) {
          x = noise.Next();
        } else {
          x = held;
          // Draws the next value just as the phase is about to wrap, so each one is held for a
          // period.
          if (phase + dt >= 1.0) held = noise.Next();
        }
        break;
    }
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
    if (i < slide_samples) freq *= slide_step;

    if (v.lowpass > 0) x = low2(low1(x));
    if (v.highpass > 0) x -= high(x);
    mix[static_cast<std::size_t>(at)] += x * v.volume * EnvelopeAt(v.envelope, t, n.len);
  }
}

}  // namespace

std::size_t FrameCount(const Recipe& recipe) {
  double seconds = recipe.length;
  if (seconds <= 0) {
    for (const Note& n : recipe.notes) seconds = std::max(seconds, n.End());
  }
  return static_cast<std::size_t>(std::ceil(seconds * recipe.sample_rate));
}

std::vector<float> Render(const Recipe& recipe) {
  const std::size_t size = FrameCount(recipe);
  std::vector<double> mix(size, 0.0);
  std::uint32_t index = 0;
  for (const Note& n : recipe.notes) {
    // Both multipliers are odd, so the notes of one recipe get different seeds, while the same
    // recipe gives the same ones again.
    const std::uint32_t seed = recipe.seed * 0x9E3779B9u ^ (++index) * 0x85EBCA6Bu;
    RenderNote(n, recipe.sample_rate, seed, mix, recipe.loop);
  }

  // A clip cut short ends on a short fade instead of a click.
  if (!recipe.loop) {
    // At 44100 Hz this is 220 samples, 5 ms, with the very last one scaled to 0.
    const std::size_t fade = std::min<std::size_t>(size, recipe.sample_rate / 200);
    for (std::size_t i = 0; i < fade; ++i) {
      mix[size - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
    }
  }

  double peak = 0.0;
  for (double s : mix) peak = std::max(peak, std::abs(s));
  // Volumes matter only relative to each other: a lone note at volume 0.2 ends at the same peak as
  // one at 1. A silent mix keeps scale 1 to avoid dividing by zero.
  const double scale = peak > 0 ? recipe.peak / peak : 1.0;
  std::vector<float> out(size);
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<float>(mix[i] * scale);
  return out;
}

}  // namespace hd::synth
