// The silent output keeps every voice's time as a device would.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/audio_output.h"
#include "platform/audio/silent_output.h"

namespace hd {
namespace {

// Drives voices on an output that makes no sound, and checks their clocks. Time moves only when a
// test calls Advance with a number of seconds, so the results do not depend on the machine's
// speed. The shared clip is 1000 samples at 1000 a second, exactly one second long, which makes a
// voice's time also the fraction of the clip played. Most tests use a fixture whose voice already
// has that clip but is stopped.
std::shared_ptr<const AudioClip> SecondLongClip() {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "tone";
  clip->sample_rate = 1000;
  clip->samples.assign(1000, 0.25f);
  return clip;
}

class SilentVoiceTest : public testing::Test {
 protected:
  SilentVoiceTest() : output(MakeSilentOutput()), voice(output->CreateVoice()) {
    voice->SetClip(SecondLongClip());
  }
  // The voice is created from the output, so the output must be declared first; destruction runs
  // in reverse and lets the voice go before it.
  std::unique_ptr<AudioOutput> output;
  std::unique_ptr<AudioVoice> voice;
};

TEST_F(SilentVoiceTest, HeadlessOutputIsSilentAndStartsStopped) {
  EXPECT_TRUE(output->IsSilent());
  EXPECT_FALSE(voice->IsPlaying());
  EXPECT_EQ(voice->Time(), 0.0);
  // Advancing moves playing voices only, so this one stays at 0 although it has a clip.
  output->Advance(0.5);
  EXPECT_EQ(voice->Time(), 0.0);
}

TEST_F(SilentVoiceTest, PlayingAdvancesWithTheFrames) {
  voice->Play();
  // Fifteen frames of 1/60 s make 0.25 s; the sum of rounded steps is why the check allows a
  // tolerance.
  for (int i = 0; i < 15; ++i) output->Advance(1.0 / 60.0);
  EXPECT_TRUE(voice->IsPlaying());
  EXPECT_NEAR(voice->Time(), 0.25, 1e-9);
}

TEST_F(SilentVoiceTest, NonLoopingVoiceStopsAtTheEndAndRewinds) {
  voice->Play();
  output->Advance(0.99);
  EXPECT_TRUE(voice->IsPlaying());
  // 0.99 + 0.02 passes the end at 1.0. The time goes back to 0 and does not keep the 0.01 left
  // over.
  output->Advance(0.02);
  EXPECT_FALSE(voice->IsPlaying());
  EXPECT_EQ(voice->Time(), 0.0);
  output->Advance(0.5);
  EXPECT_FALSE(voice->IsPlaying());
}

TEST_F(SilentVoiceTest, LoopingVoiceWrapsAround) {
  voice->SetLoop(true);
  voice->Play();
  // A single step covers more than two passes, so the wrap has to take out every whole length:
  // 2.25 leaves 0.25.
  output->Advance(2.25);
  EXPECT_TRUE(voice->IsPlaying());
  EXPECT_NEAR(voice->Time(), 0.25, 1e-9);
  voice->SetLoop(false);  // the current pass still finishes
  output->Advance(0.5);
  EXPECT_NEAR(voice->Time(), 0.75, 1e-9);
  output->Advance(0.5);
  EXPECT_FALSE(voice->IsPlaying());
}

TEST_F(SilentVoiceTest, APausedOutputHoldsEveryVoiceWhereItIs) {
  voice->Play();
  output->Advance(0.25);
  output->SetPaused(true);
  EXPECT_TRUE(output->Paused());
  output->Advance(0.5);
  // Pausing belongs to the output, so the voice still counts as playing while its time stands
  // still.
  EXPECT_TRUE(voice->IsPlaying());
  EXPECT_NEAR(voice->Time(), 0.25, 1e-9);
  output->SetPaused(false);
  output->Advance(0.25);
  EXPECT_NEAR(voice->Time(), 0.5, 1e-9);
}

TEST_F(SilentVoiceTest, PitchScalesTheRate) {
  voice->SetPitch(2.0f);
  voice->Play();
  output->Advance(0.25);
  EXPECT_NEAR(voice->Time(), 0.5, 1e-9);
  // 0.26 s at pitch 2 adds 0.52 to the 0.5 already played, which passes the end.
  output->Advance(0.26);  // a second-long clip lasts half a second at pitch 2
  EXPECT_FALSE(voice->IsPlaying());

  voice->SetPitch(0.5f);
  voice->Play();
  output->Advance(1.5);
  EXPECT_NEAR(voice->Time(), 0.75, 1e-9);
}

TEST_F(SilentVoiceTest, OutOfRangePitchIsClampedForTimingButReadsBackAsSet) {
  // Looping keeps the voice playing however far it is advanced. The times expected below hold only
  // while each stays under the clip's one second, since a longer run would wrap.
  voice->SetLoop(true);
  voice->SetPitch(0.0f);
  voice->Play();
  output->Advance(10.0);
  EXPECT_EQ(voice->Pitch(), 0.0f);
  EXPECT_NEAR(voice->Time(), 10.0 * kMinDevicePitch, 1e-6);
  voice->SetPitch(100.0f);
  // Playing again returns the time to 0, so the second measurement does not include the first.
  voice->Play();
  output->Advance(0.1);
  EXPECT_NEAR(voice->Time(), 0.1 * kMaxDevicePitch, 1e-6);
}

TEST_F(SilentVoiceTest, PlayRestartsAndStopRewinds) {
  voice->Play();
  output->Advance(0.5);
  // Play on a voice that is already playing starts it over instead of being ignored.
  voice->Play();
  EXPECT_TRUE(voice->IsPlaying());
  EXPECT_EQ(voice->Time(), 0.0);
  output->Advance(0.1);
  voice->Stop();
  EXPECT_FALSE(voice->IsPlaying());
  EXPECT_EQ(voice->Time(), 0.0);
  output->Advance(0.1);
  EXPECT_EQ(voice->Time(), 0.0);
}

TEST_F(SilentVoiceTest, MuteKeepsPlayingAndKeepsTheVolume) {
  voice->SetVolume(0.6f);
  voice->Play();
  output->Advance(0.2);
  voice->SetMute(true);
  output->Advance(0.2);
  EXPECT_TRUE(voice->IsPlaying());
  EXPECT_TRUE(voice->Mute());
  // Both steps count, 0.2 before the mute and 0.2 during it, so unmuting resumes where the sound
  // would have been.
  EXPECT_NEAR(voice->Time(), 0.4, 1e-9);
  voice->SetMute(false);
  EXPECT_EQ(voice->Volume(), 0.6f);
  output->Advance(0.2);
  EXPECT_NEAR(voice->Time(), 0.6, 1e-9);
}

TEST_F(SilentVoiceTest, VoiceWithoutAClipNeverPlays) {
  auto bare = output->CreateVoice();
  bare->Play();
  EXPECT_FALSE(bare->IsPlaying());
  EXPECT_EQ(bare->Clip(), nullptr);

  voice->Play();
  // The voice is playing at this point, so the check covers both stopping on the change and
  // refusing the next Play.
  voice->SetClip(nullptr);  // dropping the clip stops the voice
  EXPECT_FALSE(voice->IsPlaying());
  voice->Play();
  EXPECT_FALSE(voice->IsPlaying());

  voice->SetClip(std::make_shared<AudioClip>());  // an empty clip has nothing to play
  voice->Play();
  EXPECT_FALSE(voice->IsPlaying());
}

TEST_F(SilentVoiceTest, ChangingTheClipStops) {
  voice->Play();
  output->Advance(0.3);
  // Each call builds a new clip, so this is a different object with the same contents, and the
  // voice still stops and rewinds.
  voice->SetClip(SecondLongClip());
  EXPECT_FALSE(voice->IsPlaying());
  EXPECT_EQ(voice->Time(), 0.0);
}

TEST(SilentOutput, VoicesMayBeDestroyedInAnyOrder) {
  auto output = MakeSilentOutput();
  auto clip = SecondLongClip();
  std::vector<std::unique_ptr<AudioVoice>> voices;
  for (int i = 0; i < 5; ++i) {
    voices.push_back(output->CreateVoice());
    voices.back()->SetClip(clip);
    voices.back()->SetLoop(true);
    voices.back()->Play();
  }
  // Removes the middle voice, then the first, and the last one after an advance, so the output has
  // to drop voices from any position. The two that remain have had both steps, 0.5 + 0.25 = 0.75.
  voices.erase(voices.begin() + 2);
  voices.erase(voices.begin());
  output->Advance(0.5);
  voices.pop_back();
  output->Advance(0.25);
  for (const auto& v : voices) EXPECT_NEAR(v->Time(), 0.75, 1e-9);
  voices.clear();
  // Advancing must also work once no voice is left.
  output->Advance(0.25);
}

}  // namespace
}  // namespace hd
