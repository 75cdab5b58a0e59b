// The clip library: lazy, cached rendering and clear reports about missing or bad recipes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/audio_recipe.h"
#include "platform/audio/clip_library.h"
#include "platform/core/log.h"

namespace hd {
namespace {

// Exercises a clip library that turns JSON recipe files into audio clips on demand. The fixture
// gives each test its own folder and collects every error logged while it runs; the tests write
// recipes there, build a library over the folder and fetch clips by name. Get reports a bad recipe
// with a null clip and a logged error, while LoadAll throws, so the tests look at both the return
// value and the collected errors.
constexpr const char* kGood = R"({"tracks": [{"notes": [{"at": 0, "len": 0.1, "note": "A4"}]}]})";

class ClipLibraryTest : public testing::Test {
 protected:
  // The folder carries the running test's name, so tests do not see each other's recipes. It is
  // emptied first because an interrupted run may have left files behind.
  ClipLibraryTest()
      : root(std::filesystem::path(testing::TempDir()) /
             ("clip_library_" +
              std::string(testing::UnitTest::GetInstance()->current_test_info()->name()))),
        dir(root / "sounds") {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(dir);
    // The sink that was installed before is kept for the destructor. The text arrives as a view,
    // so it is copied into a string that can outlive the call.
    previous = SetLogSink([this](LogLevel level, std::string_view text) {
      if (level == LogLevel::Error) errors.emplace_back(text);
    });
  }
  ~ClipLibraryTest() override {
    // The installed lambda captures this, so it must be replaced before the fixture and its error
    // list are gone.
    SetLogSink(previous);
    std::filesystem::remove_all(root);
  }
  void Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // library reads it.
    std::ofstream(dir / (name + ".json")) << text;
  }

  // Members are initialised in declaration order and dir is built from root, so root must stay
  // first.
  std::filesystem::path root, dir;
  LogSink previous;
  std::vector<std::string> errors;
};

TEST_F(ClipLibraryTest, RendersOnFirstUseAndKeepsTheClip) {
  Write("ping", kGood);
  ClipLibrary library(dir);
  auto first = library.Get("ping");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, "ping");
  EXPECT_FALSE(first->samples.empty());
  // With the recipe deleted, the second Get can only succeed from the kept clip; the comparison is
  // between pointers, not samples.
  std::filesystem::remove(dir / "ping.json");
  EXPECT_EQ(library.Get("ping"), first);
  EXPECT_TRUE(errors.empty());
}

TEST_F(ClipLibraryTest, MissingOrBadRecipesGiveNullAndOneError) {
  Write("broken", "{\"tracks\": [");
  Write("wrong", R"({"tracks": [{"wave": "hum", "notes": []}]})");
  Write("empty", "");
  ClipLibrary library(dir);
  struct Case {
    const char* name;
    const char* message_start;
  };
  for (const Case& c : {Case{"nope", "sounds/nope.json: no such sound recipe in "},
                        Case{"broken", "sounds/broken.json: not valid JSON ("},
                        Case{"empty", "sounds/empty.json: not valid JSON ("},
                        Case{"wrong", "sounds/wrong.json: /tracks/0/wave: expected one of"},
                        Case{"../x", "sounds/../x.json: not a sound name"}}) {
    // Cleared for each name, so the two Gets below must add exactly one error between them: the
    // failure is remembered, not reported twice.
    errors.clear();
    EXPECT_EQ(library.Get(c.name), nullptr) << c.name;
    EXPECT_EQ(library.Get(c.name), nullptr) << c.name;
    ASSERT_EQ(errors.size(), 1u) << c.name;
    // A search limited to position 0 is a prefix test; the rest of the message, such as the JSON
    // parser's own wording, is left open.
    EXPECT_EQ(errors[0].rfind(c.message_start, 0), 0u) << errors[0];
  }
}

TEST_F(ClipLibraryTest, LoadAllRendersEveryRecipeOrThrowsOnTheFirstBadOne) {
  // Written in reverse order so that Names has to sort, and next to a .txt file that it has to
  // skip.
  Write("b", kGood);
  Write("a", kGood);
  std::ofstream(dir / "notes.txt") << "not a recipe";
  ClipLibrary library(dir);
  EXPECT_EQ(library.Names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_NO_THROW(library.LoadAll());

  // Both c and d are bad; the message checked below names c, so LoadAll has to go in name order
  // and stop there.
  Write("c", R"({"tracks": [{"notes": [{"at": 0, "len": 1, "freq": "x"}]}]})");
  Write("d", "[");
  ClipLibrary fresh(dir);
  EXPECT_EQ(fresh.Get("c"), nullptr);  // a failure met earlier is reported again by LoadAll
  try {
    fresh.LoadAll();
    FAIL() << "a bad recipe was accepted";
  } catch (const AudioRecipeError& e) {
    EXPECT_EQ(std::string(e.what()), "sounds/c.json: /tracks/0/notes/0/freq: expected a number");
  }
}

// For a silent output the clips are not synthesised, but keep the length a voice plays for,
// and a bad recipe is refused just the same.
TEST_F(ClipLibraryTest, UnrenderedClipsKeepTheirLengthAndTheirErrors) {
  Write("ping", kGood);
  // The second note runs from 0.3 to 0.5, past the length of 0.35, so the clip's size has to come
  // from the length field and not from the last note.
  Write("looped", R"({"length": 0.35, "loop": true, "tracks": [{"notes": [
      {"at": 0, "len": 0.1, "note": "A4"}, {"at": 0.3, "len": 0.2, "note": "C5"}]}]})");
  Write("wrong", R"({"tracks": [{"wave": "hum", "notes": []}]})");
  ClipLibrary rendered(dir);
  ClipLibrary silent(dir);
  // Set before the first Get, because a clip is kept once it has been fetched.
  silent.SetRenderSamples(false);
  for (const char* name : {"ping", "looped"}) {
    const auto full = rendered.Get(name);
    const auto quiet = silent.Get(name);
    ASSERT_TRUE(full && quiet) << name;
    EXPECT_EQ(quiet->samples.size(), full->samples.size()) << name;
    EXPECT_EQ(quiet->sample_rate, full->sample_rate) << name;
    EXPECT_FLOAT_EQ(quiet->Duration(), full->Duration()) << name;
    EXPECT_TRUE(std::all_of(quiet->samples.begin(), quiet->samples.end(), [](float v) {
      return v == 0.0f;
    })) << name;
  }
  EXPECT_EQ(silent.Get("wrong"), nullptr);
  // One error in all also shows that the four good fetches above logged nothing.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("sounds/wrong.json: /tracks/0/wave: expected one of", 0), 0u)
      << errors[0];
}

TEST_F(ClipLibraryTest, LoadAllOnAMissingFolderThrows) {
  // The fixture creates root but not this subfolder. Names answers with an empty list, and only
  // LoadAll treats the missing folder as an error.
  ClipLibrary library(root / "elsewhere");
  EXPECT_TRUE(library.Names().empty());
  EXPECT_THROW(library.LoadAll(), AudioRecipeError);
}

}  // namespace
}  // namespace hd
