// Bad recipes: each message names the file, the JSON path and what was expected.
#include <string>

#include <gtest/gtest.h>

#include "platform/audio/audio_recipe.h"
#include "tests/platform/audio/audio_test_util.h"

namespace hd {
namespace {

// Feeds malformed sound recipes to the renderer and compares the whole text of the exception each
// one raises. Each row of the table at the end pairs a recipe with its message and runs as a test
// of its own, so one failing row does not hide the others. The rows go roughly from the top-level
// fields down to tracks, notes and sequences, and finish with the limits on the total amount of
// sound.
struct BadRecipe {
  // The pointers refer to string literals, which live as long as the program, so copies of a row
  // held by the test framework stay valid.
  const char* recipe;
  // The text is the file name, a JSON pointer to the fault and the expectation. Inside a pointer a
  // slash in a key becomes ~1 and a tilde ~0, so the key a/b~ shows as /a~1b~0. Array positions
  // count from 0 but sequence tokens count from 1: in "A4/1 Q4/1" the bad token is token 2.
  const char* message;
};

// The body is empty because the fixture only ties the test to its parameter type; GetParam gives
// the current row.
class BadRecipes : public testing::TestWithParam<BadRecipe> {};

// Only AudioRecipeError is caught, so a recipe that fails with another exception type fails its
// test too.
TEST_P(BadRecipes, AreRejectedWithPathAndExpectation) {
  try {
    audio_test::Render(GetParam().recipe);
    // Reached only when rendering did not throw. FAIL normally records the failure and returns
    // instead of throwing, so the handler below does not swallow it.
    FAIL() << "accepted: " << GetParam().recipe;
  } catch (const AudioRecipeError& e) {
    // Converted to std::string so that the characters are compared; two char pointers would be
    // compared by address.
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
}

// A valid note, so the fault reported has to lie elsewhere in the recipe. It is a macro because
// adjacent literals are joined at compile time: three of them fill notes 0 to 2, which puts the
// bad one at /tracks/1/notes/3.
#define TONE R"({"at": 0, "len": 1, "freq": 440})"

// Several rows hold two faults and so fix the order of checks: an unknown or bad top-level field
// is reported ahead of an empty tracks array. The limit rows are tuned to break one limit alone.
// The note count row has 8 + 8 + 5 = 21 tokens repeated 1000 times, 21000 notes against 20000,
// while tempo 1000 makes a beat 0.06 s and starts the last repeat at 59.94 s. The last row has 20
// notes of 40 s, 800 s against 600, though the final one starts at 19 s and ends at 59.
INSTANTIATE_TEST_SUITE_P(
    Table, BadRecipes,
    testing::Values(
        BadRecipe{"[]", "t.json: /: expected an object (a sound recipe)"},
        BadRecipe{"{}", "t.json: /: expected \"tracks\", a non-empty array of tracks"},
        BadRecipe{R"({"tracks": []})",
                  "t.json: /tracks: expected \"tracks\", a non-empty array of tracks"},
        BadRecipe{R"({"tempp": 1, "tracks": []})",
                  "t.json: /tempp: unknown field (expected one of sample_rate, tempo, length, "
                  "loop, peak, seed, tracks)"},
        BadRecipe{R"({"a/b~": 1})",
                  "t.json: /a~1b~0: unknown field (expected one of sample_rate, tempo, length, "
                  "loop, peak, seed, tracks)"},
        BadRecipe{R"({"sample_rate": 22050.5, "tracks": []})",
                  "t.json: /sample_rate: expected an integer from 8000 to 96000"},
        BadRecipe{R"({"seed": -1, "tracks": []})",
                  "t.json: /seed: expected an integer from 0 to 4294967295"},
        BadRecipe{R"({"tempo": 0, "tracks": []})",
                  "t.json: /tempo: expected a number greater than 0 and at most 1000"},
        BadRecipe{R"({"loop": 1, "tracks": []})", "t.json: /loop: expected true or false"},
        BadRecipe{R"({"loop": true, "tracks": [{"notes": [)" TONE "]}]}",
                  "t.json: /length: expected a number greater than 0 and at most 100000 (a "
                  "looping recipe needs its length)"},
        BadRecipe{R"({"length": 61, "tracks": []})",
                  "t.json: /length: expected a length of at most 60 seconds"},
        BadRecipe{R"({"tracks": [{"notes": [{"at": 59, "len": 2, "freq": 440}]}]})",
                  "t.json: /tracks: expected notes that end within 60 seconds"},
        BadRecipe{R"({"tracks": [5]})", "t.json: /tracks/0: expected an object (a track)"},
        BadRecipe{R"({"tracks": [{"wave": "sine"}]})",
                  "t.json: /tracks/0: expected \"notes\" or \"sequence\""},
        BadRecipe{R"({"tracks": [{"wave": "pulse", "notes": []}]})",
                  "t.json: /tracks/0/wave: expected one of sine, square, triangle, saw, noise"},
        BadRecipe{R"({"tracks": [{"wave": 2, "notes": []}]})",
                  "t.json: /tracks/0/wave: expected a string (one of sine, square, triangle, "
                  "saw, noise)"},
        BadRecipe{R"({"tracks": [{"notes": []}, {"notes": [)" TONE "," TONE "," TONE
                  R"(, {"at": 3, "len": 1, "freq": "440"}]}]})",
                  "t.json: /tracks/1/notes/3/freq: expected a number"},
        BadRecipe{R"({"tracks": [{"notes": [{"at": 0, "len": 1, "freq": -5}]}]})",
                  "t.json: /tracks/0/notes/0/freq: expected a number greater than 0 and at "
                  "most 20000"},
        BadRecipe{R"({"tracks": [{"notes": {"at": 0}}]})",
                  "t.json: /tracks/0/notes: expected an array of notes"},
        BadRecipe{R"({"tracks": [{"notes": [{"at": 0, "len": 1}]}]})",
                  "t.json: /tracks/0/notes/0: expected \"note\" or \"freq\" (only noise may "
                  "leave the pitch out)"},
        BadRecipe{R"({"tracks": [{"notes": [{"at": 0, "len": 1, "freq": 1, "note": "A4"}]}]})",
                  "t.json: /tracks/0/notes/0: expected \"note\" or \"freq\", not both"},
        BadRecipe{R"({"tracks": [{"notes": [{"at": 0, "len": 1, "note": "H4"}]}]})",
                  "t.json: /tracks/0/notes/0/note: expected a note name such as C4, F#3 or Bb2"},
        BadRecipe{R"({"tracks": [{"notes": [{"len": 1, "note": "A4"}]}]})",
                  "t.json: /tracks/0/notes/0: expected the field \"at\" (a number from 0 to "
                  "100000)"},
        BadRecipe{R"({"tracks": [{"notes": [{"at": 0, "len": 0, "note": "A4"}]}]})",
                  "t.json: /tracks/0/notes/0/len: expected a number greater than 0 and at most "
                  "100000"},
        BadRecipe{R"({"tracks": [{"notes": [{"at": 0, "len": 61, "note": "A4"}]}]})",
                  "t.json: /tracks/0/notes/0/len: expected a note of at most 60 seconds with "
                  "its release"},
        BadRecipe{R"({"tracks": [{"notes": [{"at": 0, "len": 1, "note": "A4", "pan": 1}]}]})",
                  "t.json: /tracks/0/notes/0/pan: unknown field (expected one of wave, volume, "
                  "envelope, slide, vibrato, lowpass, highpass, duty, at, len, note, freq)"},
        BadRecipe{R"({"tracks": [{"envelope": {"sustain": 2}, "notes": []}]})",
                  "t.json: /tracks/0/envelope/sustain: expected a number from 0 to 1"},
        BadRecipe{R"({"tracks": [{"envelope": {"hold": 1}, "notes": []}]})",
                  "t.json: /tracks/0/envelope/hold: unknown field (expected one of attack, "
                  "decay, sustain, release)"},
        BadRecipe{R"({"tracks": [{"vibrato": [], "notes": []}]})",
                  "t.json: /tracks/0/vibrato: expected an object (rate, depth)"},
        BadRecipe{R"({"tracks": [{"duty": 1, "notes": []}]})",
                  "t.json: /tracks/0/duty: expected a number from 0.01 to 0.99"},
        BadRecipe{R"({"tracks": [{"repeat": 2, "notes": []}]})",
                  "t.json: /tracks/0: expected the field \"every\" (the beats between repeats) "
                  "with \"repeat\""},
        BadRecipe{R"({"tracks": [{"sequence": "A4/1 Q4/1"}]})",
                  "t.json: /tracks/0/sequence: token 2 \"Q4/1\": expected a note name such as "
                  "C4, F#3 or Bb2"},
        BadRecipe{R"({"tracks": [{"sequence": ["A4/1", "C5"]}]})",
                  "t.json: /tracks/0/sequence/1: token 1 \"C5\": expected PITCH/LENGTH such as "
                  "C4/1, r/0.5 (a rest) or x/1 (unpitched noise), with a length greater than 0"},
        BadRecipe{R"({"tracks": [{"sequence": "A4/-1"}]})",
                  "t.json: /tracks/0/sequence: token 1 \"A4/-1\": expected PITCH/LENGTH such as "
                  "C4/1, r/0.5 (a rest) or x/1 (unpitched noise), with a length greater than 0"},
        BadRecipe{R"({"tracks": [{"sequence": ["A4/1", 3]}]})",
                  "t.json: /tracks/0/sequence/1: expected a string of PITCH/LENGTH tokens"},
        BadRecipe{R"({"tracks": [{"sequence": {"A4": 1}}]})",
                  "t.json: /tracks/0/sequence: expected a string of PITCH/LENGTH tokens or an "
                  "array of such strings"},
        BadRecipe{R"({"tracks": [{"sequence": "x/1"}]})",
                  "t.json: /tracks/0/sequence: token 1 \"x/1\": expected a note name (x plays "
                  "the track's \"note\" or \"freq\", and only noise may go without)"},
        BadRecipe{R"({"tracks": [{"note": "A4", "freq": 3, "notes": []}]})",
                  "t.json: /tracks/0: expected \"note\" or \"freq\", not both"},
        BadRecipe{R"({"tracks": [{"note": "Z", "notes": []}]})",
                  "t.json: /tracks/0/note: expected a note name such as C4, F#3 or Bb2"},
        BadRecipe{R"({"tempo": 1000, "tracks": [{"wave": "noise", "repeat": 1000, "every": 1,
                    "sequence": ["x/0.01 x/0.01 x/0.01 x/0.01 x/0.01 x/0.01 x/0.01 x/0.01",
                    "x/0.01 x/0.01 x/0.01 x/0.01 x/0.01 x/0.01 x/0.01 x/0.01",
                    "x/0.01 x/0.01 x/0.01 x/0.01 x/0.01"]}]})",
                  "t.json: /tracks/0: expected at most 20000 notes in all"},
        BadRecipe{R"({"tracks": [{"repeat": 20, "every": 1, "notes": [
                    {"at": 0, "len": 40, "note": "A4"}]}], "length": 10})",
                  "t.json: /tracks: expected at most 600 seconds of notes in all"}));

}  // namespace
}  // namespace hd
