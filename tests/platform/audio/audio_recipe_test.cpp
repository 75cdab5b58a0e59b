// Rendering recipes: pitch, timing, envelopes, loops and the recipe language's conveniences.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/audio/audio_recipe.h"
#include "platform/audio/note_names.h"
#include "tests/platform/audio/audio_test_util.h"

namespace hd {
namespace {

using audio_test::CrossingRate;
using audio_test::Peak;
using audio_test::Render;

// Checks note names against known frequencies, then renders small recipes and measures the samples
// instead of comparing them with stored audio. Peak gives the loudness in a range of samples and
// CrossingRate the pitch there. Most recipes use 8000 samples a second and leave the tempo out,
// which makes a beat one second, so a time in the recipe times 8000 is the sample index to look
// at.
TEST(NoteNames, NamesGiveEqualTemperedFrequencies) {
  struct Case {
    const char* name;
    double hz;
  };
  // Each semitone is a factor of 2^(1/12): C4 lies nine below A4, 440 * 2^(-9/12) = 261.6256. The
  // table also covers lower case, a sharp and a flat that name the same pitch, and a negative
  // octave.
  for (const Case& c :
       {Case{"A4", 440.0}, Case{"a4", 440.0}, Case{"C4", 261.6256}, Case{"A#4", 466.1638},
        Case{"Bb4", 466.1638}, Case{"E2", 82.4069}, Case{"C-1", 8.1758}, Case{"G9", 12543.854}}) {
    auto f = synth::NoteFrequency(c.name);
    ASSERT_TRUE(f) << c.name;
    EXPECT_NEAR(*f, c.hz, 0.001 * c.hz) << c.name;
  }
  // Near misses: no octave, a letter past G, two octave digits, an accidental or minus sign with
  // no digit after it, and the parts in the wrong order.
  for (const char* bad : {"", "A", "H4", "A44", "A#", "Ax4", "4A", "A-"}) {
    EXPECT_FALSE(synth::NoteFrequency(bad)) << bad;
  }
}

TEST(SynthesizeClip, SineNoteHasItsPitchLengthAndPeak) {
  const AudioClip clip = Render(R"({"sample_rate": 8000, "peak": 0.5, "tracks": [
      {"envelope": {"release": 0.1}, "notes": [{"at": 0, "len": 1, "note": "A4"}]}]})");
  EXPECT_EQ(clip.name, "test");
  EXPECT_EQ(clip.sample_rate, 8000);
  EXPECT_EQ(clip.samples.size(), 8800u);  // the note and its release
  EXPECT_NEAR(clip.Duration(), 1.1f, 1e-6);
  EXPECT_NEAR(Peak(clip.samples), 0.5f, 1e-6);
  // Only the first 8000 samples are measured, the held second of the note, which leaves out the
  // fading release.
  EXPECT_NEAR(CrossingRate(clip.samples, 8000, 0, 8000), 440.0, 3.0);
  EXPECT_LT(std::abs(clip.samples.back()), 1e-3);
}

TEST(SynthesizeClip, WavesOfOnePitchSoundDifferentButKeepThePitch) {
  std::vector<std::vector<float>> rendered;
  for (const char* wave : {"sine", "square", "triangle", "saw"}) {
    const AudioClip clip = Render(std::string(R"({"sample_rate": 8000, "tracks": [{"wave": ")") +
                                  wave + R"(", "notes": [{"at": 0, "len": 0.5, "freq": 200}]}]})");
    EXPECT_NEAR(CrossingRate(clip.samples, 8000, 0, 4000), 200.0, 4.0) << wave;
    // Every wave is compared with all those rendered before it, so no two of the four may give the
    // same samples.
    for (const auto& other : rendered) EXPECT_NE(other, clip.samples) << wave;
    rendered.push_back(clip.samples);
  }
}

TEST(SynthesizeClip, TempoTurnsBeatsIntoSeconds) {
  // At 120 beats a minute, beat 2 is one second in.
  const AudioClip clip = Render(R"({"sample_rate": 8000, "tempo": 120, "tracks": [
      {"envelope": {"attack": 0}, "notes": [{"at": 2, "len": 1, "freq": 300}]}]})");
  // With no attack the sound must start at full strength at sample 8000, so silence before it and
  // sound just after pin the start from both sides.
  EXPECT_EQ(Peak(clip.samples, 0, 7999), 0.0f);
  EXPECT_GT(Peak(clip.samples, 8000, 8100), 0.1f);
  // The note ends at beat 3, which is 1.5 s; the further 0.02 s is the release used when the
  // recipe gives none.
  EXPECT_NEAR(clip.Duration(), 1.5f + 0.02f, 1e-3);
}

TEST(SynthesizeClip, EnvelopeRisesDecaysToSustainAndReleases) {
  // In samples, the attack ends at 800, the decay at 2400, the note at 8000 and the release at
  // 12000. At 400 Hz a cycle takes 20 samples, so even the narrow window around 800 holds four
  // cycles and is sure to meet a crest.
  const AudioClip clip = Render(R"({"sample_rate": 8000, "tracks": [{"notes": [
      {"at": 0, "len": 1, "freq": 400,
       "envelope": {"attack": 0.1, "decay": 0.2, "sustain": 0.5, "release": 0.5}}]}]})");
  const auto& s = clip.samples;
  const float top = Peak(s);
  EXPECT_LT(Peak(s, 0, 200), 0.3f * top);               // still rising
  EXPECT_NEAR(Peak(s, 760, 840), top, 0.02f * top);     // at the end of the attack
  EXPECT_NEAR(Peak(s, 4000, 7900), 0.5f * top, 0.02f);  // held at sustain
  // A straight fall from 0.5 would still be at 0.125 of the top at sample 11000, so the release
  // has to drop faster than a straight line to pass.
  EXPECT_LT(Peak(s, 11000, 12000), 0.1f * top);         // nearly released
  EXPECT_EQ(s.size(), 12000u);
}

TEST(SynthesizeClip, SlideOfAnOctaveDoublesThePitch) {
  const AudioClip clip = Render(R"({"sample_rate": 16000, "tracks": [
      {"slide": 12, "notes": [{"at": 0, "len": 1, "freq": 200}]}]})");
  // The pitch rises by equal ratios, 200 * 2^t. The first tenth averages about 200 * 2^0.05 = 207
  // Hz and the last about 200 * 2^0.95 = 386 Hz.
  EXPECT_NEAR(CrossingRate(clip.samples, 16000, 0, 1600), 207, 10);
  EXPECT_NEAR(CrossingRate(clip.samples, 16000, 14400, 16000), 386, 15);
}

TEST(SynthesizeClip, LoopingRecipeWrapsSoundPastItsEndToTheStart) {
  // The note lasts from 0.8 to 1.2 s in a clip of 1 s, so 0.2 s, or 1600 samples, lies past the
  // end. At 250 Hz a cycle takes 32 samples, and neighbours in a sine of amplitude 1 differ by at
  // most about 0.2, hence the 0.25 allowed at the seam.
  const char* notes = R"("tracks": [{"envelope": {"attack": 0},
      "notes": [{"at": 0.8, "len": 0.4, "freq": 250}]}]})";
  const AudioClip loop =
      Render(std::string(R"({"sample_rate": 8000, "length": 1, "loop": true, )") + notes);
  const AudioClip cut = Render(std::string(R"({"sample_rate": 8000, "length": 1, )") + notes);
  ASSERT_EQ(loop.samples.size(), 8000u);
  ASSERT_EQ(cut.samples.size(), 8000u);
  EXPECT_GT(Peak(loop.samples, 0, 1500), 0.5f);  // the tail, wrapped
  // Without the loop nothing is wrapped, and the note itself does not start until sample 6400.
  EXPECT_EQ(Peak(cut.samples, 0, 6000), 0.0f);
  EXPECT_LT(std::abs(cut.samples.back()), 1e-3f);  // a cut clip fades instead of clicking
  // The seam joins like any two neighbouring samples of the tone.
  EXPECT_LT(std::abs(loop.samples.back() - loop.samples.front()), 0.25f);
}

TEST(SynthesizeClip, SequencesRestsAndRepeatsPlaceNotesInTime) {
  const AudioClip clip = Render(R"({"sample_rate": 8000, "tracks": [
      {"envelope": {"attack": 0, "release": 0},
       "sequence": ["A4/0.25 r/0.25", "A4/0.25"], "repeat": 2, "every": 1}]})");
  const auto& s = clip.samples;
  // The two strings run on as one sequence, with notes at 0 and 0.5; the repeat adds 1 and 1.5.
  // The last one ends at 1.75 s, and 1.75 * 8000 = 14000.
  ASSERT_EQ(s.size(), 14000u);
  for (int start : {0, 4000, 8000, 12000}) EXPECT_GT(Peak(s, start, start + 1900), 0.5f) << start;
  for (int gap : {2000, 10000}) EXPECT_EQ(Peak(s, gap + 10, gap + 1990), 0.0f) << gap;
  // This gap is not a written rest: the sequence is over at 0.75 and the repeat waits for beat 1.
  EXPECT_EQ(Peak(s, 6010, 7990), 0.0f);
}

TEST(SynthesizeClip, NoteVolumeScalesTheTracksVolume) {
  const AudioClip clip = Render(R"({"sample_rate": 8000, "tracks": [{"volume": 0.5, "notes": [
      {"at": 0, "len": 0.2, "freq": 300}, {"at": 0.5, "len": 0.2, "freq": 300, "volume": 0.5}]}]})");
  // The volumes multiply, 0.5 * 0.5 = 0.25 against 0.5. A ratio is checked because scaling the
  // whole clip to its peak leaves it unchanged.
  EXPECT_NEAR(Peak(clip.samples, 4000, 6000) / Peak(clip.samples, 0, 2000), 0.5f, 0.01f);
}

TEST(SynthesizeClip, NoiseIsRepeatableAndChangesWithTheSeed) {
  // The extra text is spliced in just before "notes", so it has to be empty or end with a comma.
  auto noise = [](int seed, const char* extra) {
    return Render(R"({"sample_rate": 8000, "seed": )" + std::to_string(seed) +
                  R"(, "tracks": [{"wave": "noise", )" + extra +
                  R"("notes": [{"at": 0, "len": 0.5}]}]})")
        .samples;
  };
  EXPECT_EQ(noise(4, ""), noise(4, ""));
  EXPECT_NE(noise(4, ""), noise(5, ""));
  // Filters and a slower random rate darken the noise.
  const double white = CrossingRate(noise(4, ""), 8000, 0, 4000);
  // Filtered noise has no pitch, but losing its high frequencies makes it cross zero less often,
  // so the crossing rate serves as a measure of brightness.
  EXPECT_LT(CrossingRate(noise(4, R"("lowpass": 300, )"), 8000, 0, 4000), white / 3);
  EXPECT_LT(CrossingRate(noise(4, R"("freq": 500, )"), 8000, 0, 4000), white / 3);
  EXPECT_GT(CrossingRate(noise(4, R"("highpass": 3000, )"), 8000, 0, 4000), white);
}

TEST(SynthesizeClip, SilentRecipeStaysSilentInsteadOfDividingByZero) {
  const AudioClip clip =
      Render(R"({"tracks": [{"volume": 0, "notes": [{"at": 0, "len": 0.1, "freq": 300}]}]})");
  // The clip still has its samples, all zero: a track without volume takes up time like any other.
  EXPECT_FALSE(clip.samples.empty());
  EXPECT_EQ(Peak(clip.samples), 0.0f);
}

}  // namespace
}  // namespace hd
