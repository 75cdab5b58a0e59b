#pragma once
// A rendered sound: mono float samples at one sample rate.
#include <filesystem>
#include <string>
#include <vector>

namespace hd {

struct AudioClip {
  std::string name;
  int sample_rate = 44100;
  std::vector<float> samples;  // mono, -1..1

  float Duration() const {
    return sample_rate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sample_rate)
                           : 0.0f;
  }
};

// Writes the clip as a 16-bit PCM mono WAV file, for listening to recipes outside the game.
// Throws std::runtime_error naming the path when the file cannot be written.
void WriteWav(const AudioClip& clip, const std::filesystem::path& path);

}  // namespace hd
