// The input script's text format: what it accepts, and the line-numbered message for each
// kind of bad line.
#include <gtest/gtest.h>

#include "platform/input/input_script.h"

namespace hd {
namespace {

TEST(InputScriptTest, ParsesAllThreeInputsInTimeOrder) {
  const auto s = InputScript::Parse(
      "# a comment\n\nat 2 key escape\nat 0.5 click Canvas/Main Menu/Play\n"
      "  at 1.25   slider Canvas/Steer -1.5\n",
      "s.txt");
  // The indexing below needs three entries, so a wrong count ends the test here.
  ASSERT_EQ(s.inputs().size(), 3u);
  EXPECT_EQ(s.inputs()[0].kind, ScriptedInput::Kind::Click);
  EXPECT_EQ(s.inputs()[0].path, "Canvas/Main Menu/Play");  // names may hold spaces
  // Comments and blank lines count towards the line number: the click follows one comment, one
  // blank line and the key line.
  EXPECT_EQ(s.inputs()[0].line, 4);
  EXPECT_EQ(s.inputs()[1].kind, ScriptedInput::Kind::Slider);
  EXPECT_EQ(s.inputs()[1].path, "Canvas/Steer");
  EXPECT_FLOAT_EQ(s.inputs()[1].value, -1.5f);
  EXPECT_DOUBLE_EQ(s.inputs()[1].at, 1.25);
  EXPECT_EQ(s.inputs()[2].kind, ScriptedInput::Kind::Key);
  // The script writes the key name in lower case, which is accepted although the error message
  // lists the names capitalised.
  EXPECT_EQ(s.inputs()[2].key, UiKey::Escape);
}

// Each message has the form name:line: reason in 'line', where the name is the second argument of
// Parse. The rows go through a line from left to right: the word at, the time, the kind of input,
// then what that kind needs.
TEST(InputScriptTest, BadLinesNameTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The last row has two good lines before the bad one, so the number has to be 3 and the good
  // lines must not save the script. A time of nan is refused like a negative one, since it could
  // not be put in time order.
  const Case cases[] = {
      {"click Play", "s:1: expected 'at SECONDS click|slider|key ...' in 'click Play'"},
      {"\nat soon click Play",
       "s:2: expected a time in seconds (0 or more) after 'at' in 'at soon click Play'"},
      {"at -1 click Play",
       "s:1: expected a time in seconds (0 or more) after 'at' in 'at -1 click Play'"},
      {"at 1", "s:1: expected click, slider or key after the time in 'at 1'"},
      {"at 1 tap Play", "s:1: unknown input 'tap' (click, slider or key) in 'at 1 tap Play'"},
      {"at 1 click", "s:1: expected an object path after 'click' in 'at 1 click'"},
      {"at 1 slider Steer",
       "s:1: expected an object path and a value after 'slider' in 'at 1 slider Steer'"},
      {"at 1 slider Steer far",
       "s:1: expected a number as the slider value, got 'far' in 'at 1 slider Steer far'"},
      {"at 1 key Up", "s:1: unknown key 'Up' (Left, Right, Enter or Escape) in 'at 1 key Up'"},
      {"at 1 key Left Right", "s:1: expected one key name after 'key' in 'at 1 key Left Right'"},
      {"at 1 click A\nat 2 click B\nat nan click C",
       "s:3: expected a time in seconds (0 or more) after 'at' in 'at nan click C'"},
  };
  for (const auto& c : cases) {
    try {
      InputScript::Parse(c.text, "s");
      // The failure is recorded without ending the test, so the remaining rows still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const InputScriptError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(InputScriptTest, MessagesQuoteAShortEscapedPrefixOfTheLine) {
  struct Case {
    // The text is a std::string because one row contains a zero byte, at which a plain C string
    // would end.
    std::string text;
    std::string message;
  };
  // The explicit length 12 keeps the zero byte and the two characters after it. Control bytes are
  // written as \x and two hex digits, so a message cannot send raw control codes to a terminal.
  // The long row shows the limit: "bad " and 56 more characters make 60, then three dots mark the
  // cut.
  const Case cases[] = {
      {std::string("at 1 \x1b[2J\0 x", 12),
       "s:1: unknown input '\\x1b[2J\\x00' (click, slider or key) in 'at 1 \\x1b[2J\\x00 x'"},
      {"bad " + std::string(5000, 'x'),
       "s:1: expected 'at SECONDS click|slider|key ...' in 'bad " + std::string(56, 'x') + "...'"},
  };
  for (const auto& c : cases) {
    try {
      InputScript::Parse(c.text, "s");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const InputScriptError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(InputScriptTest, MissingFileIsNamed) {
  try {
    InputScript::Load("/nonexistent/dir/inputs.txt");
    ADD_FAILURE() << "loaded a missing file";
  } catch (const InputScriptError& e) {
    // No line was read, so the message has the path alone where the others have a name and a line
    // number.
    EXPECT_EQ(std::string(e.what()), "/nonexistent/dir/inputs.txt: cannot read the input script");
  }
}

}  // namespace
}  // namespace hd
