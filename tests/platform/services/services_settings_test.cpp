// The settings file: the shipped one loads, and every kind of mistake names the file and key.
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/services/settings.h"
#include "platform/services/web_address.h"
#include "tests/platform/profile/profile_test_util.h"

namespace hd {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(Settings, TheShippedFileLoads) {
  // The path starts at the source directory given by the build, so the test does not depend on the
  // directory it is run from.
  const fs::path path = SettingsPathIn(fs::path(HORNDASH_SOURCE_DIR) / "assets");
  const SettingsResult r = LoadSettings(path);
  // The error is compared before the settings are used, so a failure prints the loader's own
  // message.
  ASSERT_EQ(r.error, "");
  ASSERT_TRUE(r.settings);
  // rfind with position 0 can match only at the very start, so this is a prefix test. It is
  // stricter than IsWebAddress, which accepts http as well.
  EXPECT_EQ(r.settings->store_page_url.rfind("https://", 0), 0u);
  EXPECT_TRUE(IsWebAddress(r.settings->store_page_url));
  EXPECT_FALSE(r.settings->ad_game_id.empty());
  EXPECT_TRUE(r.settings->render_scale.automatic);
}

TEST(Settings, TheRenderScaleIsAutoUnlessSetToAScaleFromHalfToOne) {
  struct Case {
    // Raw JSON text, so a string value carries its own quotes: "0.75" here is a number, while
    // "\"0.5\"" is a string.
    const char* value;  // nullptr: the key is left out
    RenderScale scale;
    const char* error;
  };
  // Both ends of the range are covered from the inside, 1 as an integer and 0.5 as a number inside
  // a string, and both are accepted. 0.25 is a number but too small, while true and null fail on
  // their type. An explicit null is an error, unlike a key that is left out.
  const Case cases[] = {
      {nullptr, {.automatic = true}, ""},
      {"\"auto\"", {.automatic = true}, ""},
      {"0.75", {.fixed = 0.75f}, ""},
      {"1", {.fixed = 1.0f}, ""},
      {"\"0.5\"", {.fixed = 0.5f}, ""},
      {"0.25", {}, "key \"render_scale\": 0.25 is outside 0.5 to 1.0"},
      {"\"fast\"", {}, "key \"render_scale\": 'fast' is not \"auto\" or a number"},
      {"true", {}, "key \"render_scale\": must be \"auto\" or a number, not boolean"},
      {"null", {}, "key \"render_scale\": must be \"auto\" or a number, not null"},
  };
  for (const Case& c : cases) {
    // The two required keys are present and valid, so render_scale is the one thing that can make
    // a case fail.
    std::string text = "{\"store_page_url\": \"https://example.com/x\", \"ad_game_id\": \"a\"";
    // A nullptr value adds nothing, which leaves the key out of the object altogether.
    if (c.value) text += std::string(", \"render_scale\": ") + c.value;
    text += "}";
    const SettingsResult r = ParseSettings(text, "settings.json");
    const std::string label = c.value ? c.value : "(left out)";
    if (*c.error == '\0') {
      ASSERT_TRUE(r.settings) << label << ": " << r.error;
      EXPECT_EQ(r.settings->render_scale, c.scale) << label;
    } else {
      EXPECT_FALSE(r.settings) << label;
      // The whole message is compared, file name included, for example: settings.json: key
      // "render_scale": 0.25 is outside 0.5 to 1.0.
      EXPECT_EQ(r.error, std::string("settings.json: ") + c.error) << label;
    }
  }
}

// One settings text with its expected outcome. The label becomes part of the test's name.
struct SettingsCase {
  const char* label;
  const char* text;
  const char* error;  // "" when the text is good
};

// Parameterised so that each text runs, and is reported, as a test of its own.
class SettingsErrors : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsErrors, NameTheFileAndTheKey) {
  const SettingsCase& c = GetParam();
  // The path serves only to name the file in messages; the text is passed in directly, so no such
  // file needs to exist.
  const SettingsResult r = ParseSettings(c.text, "/game/assets/settings.json");
  if (*c.error == '\0') {
    EXPECT_EQ(r.error, "");
    ASSERT_TRUE(r.settings);
    EXPECT_EQ(r.settings->store_page_url, "https://example.com/horndash");
    EXPECT_EQ(r.settings->ad_game_id, "horn_dash-1.0");
    // Good texts stop here, since the checks below expect an error.
    return;
  }
  EXPECT_FALSE(r.settings);
  // The message must begin with the full path, a colon and a space; the expected fragment may then
  // stand anywhere in it.
  EXPECT_EQ(r.error.rfind("/game/assets/settings.json: ", 0), 0u) << r.error;
  EXPECT_THAT(r.error, HasSubstr(c.error));
}

// A macro rather than a constant, because adjacent string literals are joined by the compiler: "{"
// GOOD_URL "}" becomes one literal, which a const char* variable could not do.
#define GOOD_URL "\"store_page_url\": \"https://example.com/horndash\""
#define GOOD_ID "\"ad_game_id\": \"horn_dash-1.0\""

// Apart from Good, each text breaks one rule, so the expected key is unambiguous. Typo has both
// required keys and still fails, because an unknown key is an error rather than ignored.
// GoogleTest needs the labels from the naming function at the end to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsErrors,
    ::testing::Values(
        SettingsCase{"Good", "{" GOOD_URL ", " GOOD_ID "}", ""},
        SettingsCase{"Empty", "", "not valid JSON"},
        SettingsCase{"Syntax", "{" GOOD_URL ",, " GOOD_ID "}",
                     "not valid JSON: parse error at line 1"},
        SettingsCase{"Array", "[1, 2]", "must hold a JSON object"},
        SettingsCase{"NoUrl", "{" GOOD_ID "}", "key \"store_page_url\": missing"},
        SettingsCase{"NoId", "{" GOOD_URL "}", "key \"ad_game_id\": missing"},
        SettingsCase{"UrlNumber", "{\"store_page_url\": 5, " GOOD_ID "}",
                     "key \"store_page_url\": must be a string, not number"},
        SettingsCase{"IdNull", "{" GOOD_URL ", \"ad_game_id\": null}",
                     "key \"ad_game_id\": must be a string, not null"},
        SettingsCase{"FileUrl", "{\"store_page_url\": \"file:///etc/passwd\", " GOOD_ID "}",
                     "key \"store_page_url\": must be an http or https address"},
        SettingsCase{"EmptyUrl", "{\"store_page_url\": \"\", " GOOD_ID "}",
                     "key \"store_page_url\": must be an http or https address (the address "
                     "is empty)"},
        SettingsCase{"EmptyId", "{" GOOD_URL ", \"ad_game_id\": \"\"}",
                     "key \"ad_game_id\": must not be empty"},
        SettingsCase{"SpacedId", "{" GOOD_URL ", \"ad_game_id\": \"horn dash\"}",
                     "key \"ad_game_id\": may hold only"},
        SettingsCase{"LongId",
                     "{" GOOD_URL ", \"ad_game_id\": "
                     "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"}",
                     "key \"ad_game_id\": must be at most 64"},
        SettingsCase{"Typo", "{" GOOD_URL ", " GOOD_ID ", \"store_url\": \"x\"}",
                     "key \"store_url\": unknown setting"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Settings, MissingOrUnreadableFilesAreNamed) {
  test::TempDir dir;
  // The temporary directory has no settings.json in it, so this takes the missing file path.
  const SettingsResult missing = LoadSettings(dir / "settings.json");
  EXPECT_FALSE(missing.settings);
  EXPECT_EQ(missing.error, (dir / "settings.json").string() + ": the settings file is missing");
  // A directory exists under the name but cannot be read as settings, and it gets a different
  // message from a missing file.
  fs::create_directory(dir / "folder.json");
  EXPECT_THAT(LoadSettings(dir / "folder.json").error,
              HasSubstr("folder.json: the settings file is not a regular file"));
  // Valid JSON with a wrong value, to show that errors found while parsing also carry the name of
  // the file on disk.
  test::WriteBytes(dir / "bad.json", "{\"store_page_url\": 1}");
  EXPECT_THAT(LoadSettings(dir / "bad.json").error,
              HasSubstr("bad.json: key \"store_page_url\": must be a string"));
}

}  // namespace
}  // namespace hd
