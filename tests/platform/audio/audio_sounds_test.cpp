// The shipped recipes: one per sound name, each renders to a distinct, clean, audible clip.
// Set HORNDASH_WAV_DIR to also write them as WAV files to listen to.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/clip_library.h"
#include "tests/platform/audio/audio_test_util.h"

namespace hd {
namespace {

// The set of recipes expected in assets/sounds, so adding or removing a recipe there means
// changing it too. Several tests look names up with clips_.at(), which throws when a clip is
// absent.
const std::set<std::string> kSoundNames = {"bg",   "btn",    "run",    "crowd",   "death",
                                           "win",  "bighit", "coinad", "barfill", "bullunlock",
                                           "wood", "box",    "cash",   "can"};

// Loading happens once for the whole suite and the results sit in static members, so tests must
// only read them.
class ShippedSounds : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    library_ = new ClipLibrary(std::filesystem::path(HORNDASH_SOURCE_DIR) / "assets" / "sounds");
    library_->LoadAll();
    // A null clip is stored like any other, so that the second test can report it by name.
    for (const std::string& name : library_->Names()) clips_[name] = library_->Get(name);
    if (const char* dir = std::getenv("HORNDASH_WAV_DIR")) {
      std::filesystem::create_directories(dir);
      for (const auto& [name, clip] : clips_)
        WriteWav(*clip, std::filesystem::path(dir) / (name + ".wav"));
    }
  }
  static void TearDownTestSuite() {
    delete library_;
    clips_.clear();
  }
  static inline ClipLibrary* library_ = nullptr;
  static inline std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
};

TEST_F(ShippedSounds, ThereIsOneRecipePerSoundName) {
  const auto names = library_->Names();
  // Comparing whole sets catches a missing name as well as an unexpected one, whatever order the
  // library lists them in.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), kSoundNames);
}

TEST_F(ShippedSounds, EachIsCleanNormalisedAndAudible) {
  for (const auto& [name, clip] : clips_) {
    ASSERT_TRUE(clip) << name;
    EXPECT_EQ(clip->name, name);
    ASSERT_FALSE(clip->samples.empty()) << name;
    // One flag per clip gives a bad clip a single failure instead of one per sample. The check is
    // needed because Peak passes over NaN: std::max(peak, NaN) keeps peak.
    bool finite = true;
    for (float s : clip->samples) finite = finite && std::isfinite(s);
    EXPECT_TRUE(finite) << name;
    const float peak = audio_test::Peak(clip->samples);
    EXPECT_LE(peak, 1.0f) << name;
    EXPECT_NEAR(peak, 0.8f, 0.01f) << name;
    // Peak alone would accept a lone spike: one sample of 0.8 among 22050 zeros peaks at 0.8, but
    // its RMS is only about 0.005.
    EXPECT_GT(audio_test::Rms(clip->samples), 0.02) << name;
  }
}

TEST_F(ShippedSounds, EachSoundsDifferentFromTheOthers) {
  for (auto a = clips_.begin(); a != clips_.end(); ++a) {
    // Starting after a compares each pair once and no clip with itself.
    for (auto b = std::next(a); b != clips_.end(); ++b) {
      const auto& x = a->second->samples;
      const auto& y = b->second->samples;
      // Only the stretch both clips have is compared, sample by sample from the start, with no
      // attempt to shift one against the other.
      const std::size_t n = std::min(x.size(), y.size());
      double xy = 0, xx = 0, yy = 0;
      for (std::size_t i = 0; i < n; ++i) {
        xy += static_cast<double>(x[i]) * y[i];
        xx += static_cast<double>(x[i]) * x[i];
        yy += static_cast<double>(y[i]) * y[i];
      }
      // Dividing by both energies takes loudness out: a copy at half volume still gives 1. The
      // small constant keeps the divisor above zero if a clip is silent over this stretch.
      const double correlation = xy / std::sqrt(xx * yy + 1e-12);
      const double length_ratio =
          static_cast<double>(std::max(x.size(), y.size())) / static_cast<double>(n);
      // Either difference is enough: clips of 8000 and 13000 samples have a ratio of 1.625 and
      // pass even with the same waveform. The absolute value makes an inverted copy count as
      // alike.
      EXPECT_TRUE(std::abs(correlation) < 0.5 || length_ratio > 1.5)
          << a->first << " and " << b->first << " correlate " << correlation;
    }
  }
}

TEST_F(ShippedSounds, EffectsAreShortAndTheMusicIsLong) {
  for (const char* name : {"btn", "wood", "box", "cash", "can", "bighit"}) {
    EXPECT_LT(clips_.at(name)->Duration(), 1.0f) << name;
  }
  EXPECT_LT(clips_.at("btn")->Duration(), 0.2f);
  EXPECT_GE(clips_.at("bg")->Duration(), 8.0f);
}

TEST_F(ShippedSounds, LoopingSoundsJoinWithoutAClick) {
  for (const char* name : {"bg", "run", "coinad", "barfill"}) {
    const auto& s = clips_.at(name)->samples;
    // More than 64 samples keeps the two 32-sample windows below in range and apart.
    ASSERT_GT(s.size(), 64u) << name;
    // Across the seam the wave moves no more than between its neighbouring samples.
    float step = 0;
    // Finds the largest move between neighbours in the first and last 32 samples, as the measure
    // of how steep the wave is near the seam.
    for (std::size_t i = 1; i < 32; ++i) {
      step = std::max(
          {step, std::abs(s[i] - s[i - 1]), std::abs(s[s.size() - i] - s[s.size() - i - 1])});
    }
    // With a largest step of 0.02 the jump from last sample to first may be at most 0.0301. The
    // constant leaves room when both ends are flat.
    EXPECT_LE(std::abs(s.back() - s.front()), 1.5f * step + 1e-4f) << name;
  }
  // The music must also begin and end near zero: a seam that joins smoothly at 0.3 passes the loop
  // above but fails here.
  const auto& bg = clips_.at("bg")->samples;
  EXPECT_LT(std::abs(bg.front()), 0.05f);
  EXPECT_LT(std::abs(bg.back()), 0.05f);
}

TEST(WriteWav, WritesSixteenBitMonoPcm) {
  // The last two samples are the awkward ones, beyond full scale and not a number.
  AudioClip clip{"x", 8000, {0.0f, 0.5f, -1.0f, 2.0f, std::nanf("")}};
  const auto path = std::filesystem::path(testing::TempDir()) / "audio_write_test.wav";
  WriteWav(clip, path);
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A 44-byte header, then five samples of two bytes.
  ASSERT_EQ(bytes.size(), 44u + 10u);
  auto u16 = [&](std::size_t at) {
    // Without the cast to unsigned char, a byte of 0x80 or more could sign-extend and spoil the
    // upper bits.
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
  };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  // The RIFF size leaves out its own tag and size field: 54 - 8 = 46.
  EXPECT_EQ(u32(4), 36u + 10u);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u16(20), 1u);     // PCM
  EXPECT_EQ(u16(22), 1u);     // mono
  EXPECT_EQ(u32(24), 8000u);  // rate
  EXPECT_EQ(u16(34), 16u);    // bits
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(u32(40), 10u);
  // Full scale is 32767: 0.5 gives 16383.5, rounded up to 16384; -1 gives -32767, read back
  // unsigned as 32769; 2 is clamped and NaN is written as 0.
  const unsigned expected[] = {0, 16384, 0x10000 - 32767, 32767, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(u16(44 + 2 * i), expected[i]) << i;
  std::filesystem::remove(path);
}

TEST(WriteWav, UnwritablePathIsNamedInTheError) {
  AudioClip clip{"x", 8000, {0.0f}};
  try {
    WriteWav(clip, "/nonexistent-folder/x.wav");
    // Reached only when WriteWav returns without throwing.
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/x.wav"), std::string::npos);
  }
}

}  // namespace
}  // namespace hd
