// The OpenAL output on a loopback device: the same state and time as the silent output, and
// sound in the mix only when it should be heard.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/audio_output.h"
#include "platform/backend/openal/openal_output.h"
#include "platform/audio/silent_output.h"
#include "platform/core/log.h"

// The rest of the program includes these headers; the device API must stay behind them.
#if defined(AL_NO_ERROR) || defined(ALC_NO_ERROR)
#error "an OpenAL header leaked into the audio layer's headers"
#endif

namespace hd {
namespace {

// A 330 Hz sine with a peak of 0.5, loud enough to tell from silence. Half a second makes 11025
// samples, which hold 165 whole cycles, so it also loops smoothly.
std::shared_ptr<const AudioClip> Tone(double seconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "tone";
  clip->sample_rate = 22050;
  clip->samples.resize(static_cast<std::size_t>(seconds * clip->sample_rate));
  for (std::size_t i = 0; i < clip->samples.size(); ++i) {
    clip->samples[i] = 0.5f * static_cast<float>(std::sin(2.0 * 3.14159265 * 330.0 * i / 22050.0));
  }
  return clip;
}

// An empty mix gives 0 just as a silent one does; a test that must tell them apart checks
// LastMix() itself.
float MixPeak(const LoopbackOutput& out) {
  float peak = 0;
  for (float s : out.LastMix()) peak = std::max(peak, std::abs(s));
  return peak;
}

class LoopbackTest : public testing::Test {
 protected:
  void SetUp() override {
    output = OpenLoopbackOutput();
    // Skipping in SetUp also keeps the test body from running, so tests may use output and voice
    // without checking them.
    if (!output) GTEST_SKIP() << "this OpenAL has no loopback device";
    voice = output->CreateVoice();
    voice->SetClip(Tone(0.5));
  }
  // Declared before voice, so that the voice is destroyed first, while its output still exists.
  std::unique_ptr<LoopbackOutput> output;
  std::unique_ptr<AudioVoice> voice;
};

TEST_F(LoopbackTest, PlayingMixesTheClipAndKeepsTime) {
  EXPECT_FALSE(output->IsSilent());
  voice->Play();
  EXPECT_TRUE(voice->IsPlaying());
  output->Advance(0.2);
  // LastMix holds two channels and only the latest Advance: at 44100 Hz, 0.2 s is 8820 frames or
  // 17640 floats.
  EXPECT_EQ(output->LastMix().size(), 2u * static_cast<std::size_t>(0.2 * output->SampleRate()));
  EXPECT_GT(MixPeak(*output), 0.1f);
  EXPECT_NEAR(voice->Time(), 0.2, 0.01);
}

TEST_F(LoopbackTest, APausedDeviceMixesNothingAndResumesWhereItWas) {
  voice->Play();
  output->Advance(0.1);
  output->SetPaused(true);
  output->Advance(0.2);
  // Paused means no mix is made at all, not a mix of zeros. The voice still counts as playing, but
  // its time stands still.
  EXPECT_TRUE(output->LastMix().empty());
  EXPECT_TRUE(voice->IsPlaying());
  EXPECT_NEAR(voice->Time(), 0.1, 0.01);
  output->SetPaused(false);
  output->Advance(0.1);
  EXPECT_GT(MixPeak(*output), 0.1f);
  EXPECT_NEAR(voice->Time(), 0.2, 0.01);
}

TEST_F(LoopbackTest, NonLoopingVoiceStopsAtTheEnd) {
  voice->Play();
  output->Advance(0.6);
  EXPECT_FALSE(voice->IsPlaying());
  // Running off the end of the half-second clip rewinds to 0 and does not leave the time at 0.5.
  EXPECT_EQ(voice->Time(), 0.0);
  output->Advance(0.1);
  EXPECT_EQ(MixPeak(*output), 0.0f);
}

TEST_F(LoopbackTest, LoopingVoiceWrapsAndPitchScalesTheRate) {
  voice->SetLoop(true);
  voice->Play();
  output->Advance(0.7);
  EXPECT_TRUE(voice->IsPlaying());
  // 0.7 s into a 0.5 s loop is 0.2 s into its second pass.
  EXPECT_NEAR(voice->Time(), 0.2, 0.01);

  voice->SetPitch(2.0f);
  // Play starts again from 0, so 0.1 s at double pitch covers 0.2 s of clip. Time counts clip
  // seconds, not device seconds.
  voice->Play();
  output->Advance(0.1);
  EXPECT_NEAR(voice->Time(), 0.2, 0.01);
  EXPECT_EQ(voice->Pitch(), 2.0f);
}

TEST_F(LoopbackTest, PlayRestartsAndStopRewinds) {
  voice->Play();
  output->Advance(0.3);
  voice->Play();
  EXPECT_TRUE(voice->IsPlaying());
  EXPECT_LT(voice->Time(), 0.01);
  output->Advance(0.1);
  EXPECT_NEAR(voice->Time(), 0.1, 0.01);
  voice->Stop();
  EXPECT_FALSE(voice->IsPlaying());
  EXPECT_EQ(voice->Time(), 0.0);
  output->Advance(0.1);
  EXPECT_EQ(MixPeak(*output), 0.0f);
}

TEST_F(LoopbackTest, MutedVoicePlaysOnInaudibly) {
  // The test advances 0.5 s in all, the clip's whole length, so without looping the voice would
  // end before the last check.
  voice->SetLoop(true);
  voice->SetVolume(0.8f);
  voice->Play();
  output->Advance(0.1);
  voice->SetMute(true);
  output->Advance(0.1);  // lets the gain ramp finish
  output->Advance(0.1);
  EXPECT_EQ(MixPeak(*output), 0.0f);
  EXPECT_TRUE(voice->IsPlaying());
  EXPECT_NEAR(voice->Time(), 0.3, 0.01);
  voice->SetMute(false);
  EXPECT_EQ(voice->Volume(), 0.8f);
  output->Advance(0.1);
  output->Advance(0.1);
  EXPECT_GT(MixPeak(*output), 0.1f);
}

TEST_F(LoopbackTest, VolumeScalesTheMixAndIsClampedAtTheDevice) {
  voice->SetLoop(true);
  voice->Play();
  // The first Advance takes up the gain ramp from the previous volume, and the peak is read from
  // the second alone.
  auto level = [&](float volume) {
    voice->SetVolume(volume);
    output->Advance(0.1);
    output->Advance(0.1);
    return MixPeak(*output);
  };
  const float full = level(1.0f);
  EXPECT_NEAR(level(0.5f) / full, 0.5f, 0.05f);
  // The device plays 4 as if it were 1, while Volume() still returns the 4 that was set. Negative
  // and NaN volumes come out as silence.
  EXPECT_NEAR(level(4.0f), full, 0.01f);
  EXPECT_EQ(voice->Volume(), 4.0f);
  EXPECT_EQ(level(-1.0f), 0.0f);
  EXPECT_EQ(level(std::nanf("")), 0.0f);
}

TEST_F(LoopbackTest, VoiceWithoutAClipStaysSilent) {
  auto bare = output->CreateVoice();
  bare->SetPitch(0.0f);  // clamped at the device, never an error
  bare->Play();
  EXPECT_FALSE(bare->IsPlaying());
  output->Advance(0.1);
  EXPECT_EQ(MixPeak(*output), 0.0f);
}

TEST_F(LoopbackTest, VoicesShareClipsAndMayBeDestroyedInAnyOrder) {
  const auto clip = voice->Clip();
  std::vector<std::unique_ptr<AudioVoice>> voices;
  for (int i = 0; i < 4; ++i) {
    voices.push_back(output->CreateVoice());
    // Odd voices share the fixture's clip; even ones each get a quarter-second tone of their own.
    voices.back()->SetClip(i % 2 ? clip : Tone(0.25));
    voices.back()->SetLoop(true);
    voices.back()->Play();
  }
  output->Advance(0.1);
  // Removes one sharer, then the fixture's voice, while the last voice in the list still plays the
  // same clip.
  voices.erase(voices.begin() + 1);
  voice.reset();
  output->Advance(0.1);
  for (const auto& v : voices) EXPECT_TRUE(v->IsPlaying());
  // Still in the first pass of its 0.25 s tone, so the time has not wrapped.
  EXPECT_NEAR(voices[0]->Time(), 0.2, 0.01);
  voices.clear();
  output->Advance(0.1);
  EXPECT_EQ(MixPeak(*output), 0.0f);
}

// Both outputs give the engine the same position frame after frame.
TEST_F(LoopbackTest, AgreesWithTheSilentOutputFrameByFrame) {
  auto silent = MakeSilentOutput();
  auto twin = silent->CreateVoice();
  for (AudioVoice* v : {voice.get(), twin.get()}) {
    v->SetClip(voice->Clip());
    v->SetLoop(true);
    v->SetPitch(1.5f);
    v->Play();
  }
  // 40 frames at pitch 1.5 cover one second of clip, so the comparison runs past the loop point of
  // the 0.5 s tone.
  for (int frame = 0; frame < 40; ++frame) {
    output->Advance(1.0 / 60.0);
    silent->Advance(1.0 / 60.0);
    ASSERT_NEAR(voice->Time(), twin->Time(), 0.005) << "frame " << frame;
  }
}

TEST_F(LoopbackTest, TwoDevicesDoNotDisturbEachOther) {
  auto other = OpenLoopbackOutput();
  ASSERT_TRUE(other);
  auto quiet = other->CreateVoice();
  // Given a clip but never played: it must stay stopped and silent while the other device sounds.
  quiet->SetClip(voice->Clip());
  voice->Play();
  output->Advance(0.1);
  other->Advance(0.1);
  EXPECT_FALSE(quiet->IsPlaying());
  EXPECT_EQ(MixPeak(*other), 0.0f);
  EXPECT_TRUE(voice->IsPlaying());
}

TEST(OpenAudioOutput, OpensADeviceOrFallsBackToSilenceWithOneInfoLine) {
  std::vector<std::string> lines;
  auto previous = SetLogSink([&](LogLevel level, std::string_view text) {
    EXPECT_EQ(level, LogLevel::Info);
    lines.emplace_back(text);
  });
  auto output = OpenAudioOutput(false);
  // Put back before the checks, because the sink refers to the local lines and must not outlive
  // it.
  SetLogSink(previous);
  ASSERT_TRUE(output);
  // Which branch runs depends on the machine; both are valid results.
  if (output->IsSilent()) {
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no sound device"), std::string::npos);
  } else {
    EXPECT_TRUE(lines.empty());
  }
  auto voice = output->CreateVoice();
  voice->SetClip(Tone(0.1));
  // Keeps the test inaudible on a machine with a real device. Playing must be reported by either
  // kind of output.
  voice->SetMute(true);
  voice->Play();
  EXPECT_TRUE(voice->IsPlaying());
}

}  // namespace
}  // namespace hd
