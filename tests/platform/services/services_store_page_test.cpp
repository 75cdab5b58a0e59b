// The store page: which addresses may leave the game, and that the opener sees only those.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/services/store_page.h"
#include "platform/services/web_address.h"
#include "tests/platform/profile/profile_test_util.h"

namespace hd {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct UrlCase {
  // A std::string rather than a const char*, because one case contains a NUL byte that would cut a
  // C string short.
  std::string url;
  const char* problem;  // "" when the address is accepted
};

// Each address runs as its own test with a new page, so the refused count starts from zero.
class UrlAcceptance : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlAcceptance, OpensOnlyPlainHttpAndHttpsAddresses) {
  const UrlCase& c = GetParam();
  std::vector<std::string> launched;
  // Records what the page hands over and returns an empty string, which the page takes as success.
  StorePage page([&](const std::string& url) {
    launched.push_back(url);
    return std::string();
  });
  test::LogCapture log;
  const bool opened = page.Open(c.url);
  if (*c.problem == '\0') {
    EXPECT_EQ(WebAddressProblem(c.url), "");
    EXPECT_TRUE(opened);
    EXPECT_THAT(launched, ElementsAre(c.url));
    EXPECT_EQ(log.lines().size(), 0u);
  } else {
    // The page's log line below must contain the same fragment, so the validator's reason also
    // reaches the log.
    EXPECT_THAT(WebAddressProblem(c.url), HasSubstr(c.problem));
    EXPECT_FALSE(opened);
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(page.refused(), 1);
    // An ASSERT, because the lines below index the first log entry.
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_THAT(log.lines()[0].text, HasSubstr("refused"));
    EXPECT_THAT(log.lines()[0].text, HasSubstr(c.problem));
    // The refused address may hold newlines or tabs, and the log must not repeat them raw. The
    // cast matters because char may be signed, which would make bytes from 0x80 up negative and
    // fail the comparison.
    for (char ch : log.lines()[0].text) {
      EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << "log line carries a control byte";
    }
  }
}

// Some cases turn on details. The NUL case gives its length, 21, because the text before the NUL
// is 20 characters long and would be a valid address on its own. "8o" ends in a letter, not a
// zero. The backslash case also contains an '@', but the backslash is what gets reported. The last
// address is 20 + 2100 = 2120 characters, over the limit of 2048.
INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlAcceptance,
    ::testing::Values(
        UrlCase{"https://play.google.com/store/apps/details?id=com.horndash.game", ""},
        UrlCase{"http://example.com", ""}, UrlCase{"HTTPS://EXAMPLE.COM/", ""},
        UrlCase{"hTtP://example.com:8080/a/b?c=d&e=%20f#top", ""},
        UrlCase{"https://[2001:db8::1]:443/x", ""}, UrlCase{"https://127.0.0.1/", ""},
        UrlCase{"", "empty"}, UrlCase{"example.com", "no scheme"},
        UrlCase{"://example.com", "no scheme"}, UrlCase{"1http://example.com", "no scheme"},
        UrlCase{"file:///etc/passwd", "\"file\" is not http or https"},
        UrlCase{"javascript:alert(1)", "\"javascript\" is not http or https"},
        UrlCase{"market://details?id=x", "\"market\" is not http or https"},
        UrlCase{"httpx://example.com", "is not http or https"},
        UrlCase{"https:example.com", "no \"//\""}, UrlCase{"https:/example.com", "no \"//\""},
        UrlCase{"https://", "no host"}, UrlCase{"https:///path", "no host"},
        UrlCase{"https://:443/", "no host"}, UrlCase{" https://example.com", "a space"},
        UrlCase{"https://example.com/a b", "a space"},
        UrlCase{"https://example.com/\n", "control character"},
        UrlCase{std::string("https://example.com/\0x", 21), "control character"},
        UrlCase{"https://example.com/\x7f", "control character"},
        UrlCase{"https://ex\tample.com", "control character"},
        UrlCase{"https://exämple.com", "outside ASCII"},
        UrlCase{"https://example.com/\"; rm -rf ~", "'\"'"},
        UrlCase{"https://example.com/`id`", "'`'"},
        UrlCase{"https://example.com\\@evil.com", "'\\'"},
        UrlCase{"https://store@evil.com/", "user name"},
        UrlCase{"https://ex_ample.com/", "host has a character"},
        UrlCase{"https://-example.com/", "not a valid name"},
        UrlCase{"https://example.com:/", "port is empty"},
        UrlCase{"https://example.com:99999/", "out of range"},
        UrlCase{"https://example.com:0/", "out of range"},
        UrlCase{"https://example.com:8o/", "not a number"},
        UrlCase{"https://[::1/", "not a valid address"},
        UrlCase{"https://[::1]x/", "not a valid address"},
        UrlCase{"https://example.com/%zz", "'%'"}, UrlCase{"https://example.com/%4", "'%'"},
        UrlCase{"https://example.com/" + std::string(2100, 'a'), "longer than 2048"}));

TEST(StorePage, AFailingOpenerIsLoggedWithTheAddress) {
  // Any text the opener returns is taken as the reason it failed.
  StorePage page([](const std::string&) { return std::string("no browser"); });
  test::LogCapture log;
  EXPECT_FALSE(page.Open("https://example.com/"));
  // opened() lists an address that passed the checks and was handed over, even though the opener
  // then failed.
  EXPECT_THAT(page.opened(), ElementsAre("https://example.com/"));
  ASSERT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_THAT(log.lines()[0].text, HasSubstr("https://example.com/"));
  EXPECT_THAT(log.lines()[0].text, HasSubstr("no browser"));
}

TEST(StorePage, PrintableAddressEscapesWhatALogLineMustNotCarry) {
  // Escaping works byte by byte, so the two UTF-8 bytes of one letter give two escapes. The
  // backslash is escaped too; otherwise a typed "\x0a" and a real newline would look the same in
  // the log.
  EXPECT_EQ(PrintableAddress("a\nb\"c\\d\xc3\xa4"), "a\\x0ab\\x22c\\x5cd\\xc3\\xa4");
  // An ordinary address passes through unchanged and stays readable.
  EXPECT_EQ(PrintableAddress("https://example.com/"), "https://example.com/");
}

}  // namespace
}  // namespace hd
