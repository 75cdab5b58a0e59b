// The audio manager: lookup by exact name, the sound switch, restart rules, one manager for
// the whole run.
#include "game/vocab.h"
#include "game_fixture.h"

namespace hd::game {
namespace {

using nlohmann::json;
using testing::GameTest;

// Exercises the audio manager inside a running engine, using a scene built in code in place of a
// shipped one. ManagerScene describes one object with five sound entries, and the fixture loads it
// with sound switched on, steps once so the manager registers itself, and keeps a pointer to it.
// Tests then act on the manager by sound name and read the result from the AudioSource behind that
// name. Playback position moves only when frames are run, so times read without a frame in between
// can be compared exactly.
json ManagerScene() {
  json sounds = json::array();
  sounds.push_back({{"SoundName", "bg"}, {"clip", "bg"}, {"loop", true}, {"volume", 0.5}});
  sounds.push_back({{"SoundName", "run"}, {"clip", "run"}, {"loop", true}});
  sounds.push_back({{"SoundName", "btn"}, {"clip", "btn"}});
  sounds.push_back({{"SoundName", "btn"}, {"clip", "win"}});  // never reached
  sounds.push_back({{"SoundName", "silent"}, {"clip", nullptr}});
  return {
      {"objects",
       {{{"name", "Audio"}, {"components", {{{"type", "AudioManager"}, {"sounds", sounds}}}}}}}};
}

class AudioManagerTest : public GameTest {
 protected:
  void SetUp() override {
    profile().SetInt(key::Sound, 1);
    engine().LoadSceneFromJson(ManagerScene(), "audio test", 1);
    engine().Step();
    am = AudioManager::instance.Get();
    ASSERT_NE(am, nullptr);
  }
  // The name must be one of the scene's entries, since the result of Find is used without a null
  // check.
  AudioSource& Src(const std::string& name) { return *am->Find(name)->source; }
  AudioManager* am = nullptr;
};

TEST_F(AudioManagerTest, EachEntryGetsItsOwnSourceWithTheEntrysSettings) {
  // Five entries give five sources: the second "btn" gets its own even though lookup by name never
  // reaches it.
  EXPECT_EQ(am->gameObject().GetComponents<AudioSource>().size(), 5u);
  EXPECT_FLOAT_EQ(Src("bg").volume(), 0.5f);
  EXPECT_TRUE(Src("bg").loop());
  EXPECT_EQ(Src("btn").clip()->name, "btn") << "the first entry of a name wins";
  am->Play("silent");
  EXPECT_FALSE(Src("silent").isPlaying()) << "an entry without a clip is silent";
}

TEST_F(AudioManagerTest, PlayLeavesAPlayingSoundAloneAndPlayOnCallRestarts) {
  am->Play("bg");
  am->PlayOnCall("run");
  engine().RunFrames(30);
  const double bg_at = Src("bg").time();
  EXPECT_GT(bg_at, 0.4);
  am->Play("bg");
  am->PlayOnCall("run");
  // No frame has run since bg_at was read, so Play must leave the position exactly there, while
  // PlayOnCall puts "run" back to zero.
  EXPECT_DOUBLE_EQ(Src("bg").time(), bg_at);
  EXPECT_DOUBLE_EQ(Src("run").time(), 0.0);
  EXPECT_TRUE(Src("run").isPlaying());
}

TEST_F(AudioManagerTest, TheSoundSwitchGatesOnlyStarting) {
  am->Play("bg");
  profile().SetInt(key::Sound, 0);
  am->Play("run");
  am->PlayOnCall("btn");
  EXPECT_FALSE(Src("run").isPlaying());
  EXPECT_FALSE(Src("btn").isPlaying());
  am->Stop("bg");
  EXPECT_FALSE(Src("bg").isPlaying()) << "stop works with sound off";
}

TEST_F(AudioManagerTest, OnlyAStoredOneCountsAsSoundOn) {
  struct Case {
    int stored;
    bool on;
  };
  for (const Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
    // The switch does not stop a sound already playing, so without these stops the sounds started
    // by the stored 1 would still be playing in the next case.
    am->Stop("run");
    am->Stop("btn");
    profile().SetInt(key::Sound, c.stored);
    am->Play("run");
    am->PlayOnCall("btn");
    EXPECT_EQ(Src("run").isPlaying(), c.on) << c.stored;
    EXPECT_EQ(Src("btn").isPlaying(), c.on) << c.stored;
  }
}

TEST_F(AudioManagerTest, NamesMatchExactly) {
  // Names that differ only in case, or are unknown, must be ignored without a crash and without
  // touching "bg".
  am->Play("Bg");
  am->Stop("nothing");
  am->ChangePitch("BG", 2.0f);
  EXPECT_FALSE(Src("bg").isPlaying());
  EXPECT_FLOAT_EQ(Src("bg").pitch(), 1.0f);
}

TEST_F(AudioManagerTest, PauseMutesWhilePlaybackGoesOn) {
  am->Play("bg");
  engine().RunFrames(10);
  am->Pause("bg");
  EXPECT_TRUE(Src("bg").mute());
  // Pausing mutes the source but does not hold its position, so after ten more frames the time
  // must have grown.
  const double paused_at = Src("bg").time();
  engine().RunFrames(10);
  EXPECT_GT(Src("bg").time(), paused_at);
  am->Remuse("bg");
  EXPECT_FALSE(Src("bg").mute());
  EXPECT_TRUE(Src("bg").isPlaying());
  am->ChangePitch("run", 1.3f);
  am->ChangeVolume("run", 0.25f);
  EXPECT_FLOAT_EQ(Src("run").pitch(), 1.3f);
  EXPECT_FLOAT_EQ(Src("run").volume(), 0.25f);
}

TEST_F(AudioManagerTest, ASecondManagerRemovesItselfAndTheFirstKeepsPlaying) {
  am->Play("bg");
  // The unusual pitch marks this source: finding 1.5 after the reload shows it is the old one and
  // not a fresh copy at 1.0.
  am->ChangePitch("bg", 1.5f);
  engine().LoadScene(1);
  engine().RunFrames(3);
  EXPECT_EQ(AudioManager::instance.Get(), am);
  EXPECT_TRUE(Src("bg").isPlaying());
  EXPECT_FLOAT_EQ(Src("bg").pitch(), 1.5f);
  int managers = 0;
  // Each comparison adds 0 or 1, so the sum counts the root objects that carry a manager.
  for (GameObject* r : engine().RootObjects())
    managers += r->GetComponent<AudioManager>() != nullptr;
  EXPECT_EQ(managers, 1);
}

}  // namespace
}  // namespace hd::game
