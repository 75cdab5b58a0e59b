/*
 * Builds a whole WAV file in memory, a 44-byte header followed by 16-bit samples, then writes it
 * in one go.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace hd {
namespace {

// Emits the lowest byte first whatever the host's byte order: 44100 (0xAC44) in 4 bytes becomes 44
// AC 00 00.
void PutLE(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

void WriteWav(const AudioClip& clip, const std::filesystem::path& path) {
  const auto data_bytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
  const auto rate = static_cast<std::uint32_t>(clip.sample_rate);
  std::string out;
  out.reserve(44 + data_bytes);
  out += "RIFF";
  // The RIFF size leaves out its own 8 leading bytes: 1000 samples give 2000 data bytes, 2036 here
  // and a 2044-byte file.
  PutLE(out, 36 + data_bytes, 4);
  out += "WAVEfmt ";
  PutLE(out, 16, 4);        // fmt chunk size
  PutLE(out, 1, 2);         // PCM
  PutLE(out, 1, 2);         // mono
  PutLE(out, rate, 4);      // frames per second
  PutLE(out, rate * 2, 4);  // bytes per second
  PutLE(out, 2, 2);         // bytes per frame
  PutLE(out, 16, 2);        // bits per sample
  out += "data";
  PutLE(out, data_bytes, 4);
  for (float s : clip.samples) {
    // NaN and infinities become silence, because clamp would pass NaN on to lround.
    const float clamped = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    const auto v = static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
    PutLE(out, static_cast<std::uint16_t>(v), 2);
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file || !file.write(out.data(), static_cast<std::streamsize>(out.size()))) {
    throw std::runtime_error(path.string() + ": cannot write the WAV file");
  }
}

}  // namespace hd
