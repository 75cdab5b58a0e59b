/*
 * Checks the conversion of floats to text and of text to numbers, using the standard library as
 * the reference for the first. ShortestFloat is compared with std::to_chars over chosen edge
 * values, random bit patterns and numbers around powers of ten. The parsers get fixed texts, both
 * accepted and refused, and a round trip then joins the two directions. The random generators have
 * fixed seeds, so a failing value comes up again on the next run.
 */
#include "platform/core/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace hd {
namespace {

// Without a format or precision, to_chars writes the shortest text that reads back as the same
// float. It adds no terminator, so the returned end pointer sets the length.
std::string StdShortest(float f) {
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, f).ptr);
}

TEST(NumberText, ShortestFloatSpellsWhatToCharsSpells) {
  // The comparison is on text, so the sign of -0.0f counts. 16777217.0f has no exact float and
  // becomes 16777216.0f, the same value as the entry before it.
  const float table[] = {0.0f,
                         -0.0f,
                         1.0f,
                         20.0f,
                         12.5f,
                         0.1f,
                         -0.1f,
                         1e-5f,
                         1e-4f,
                         0.001f,
                         123456.0f,
                         1e7f,
                         1e8f,
                         123456792.0f,
                         1e20f,
                         3.4028235e38f,
                         1e-45f,
                         1.17549435e-38f,
                         16777216.0f,
                         16777217.0f,
                         0.3f,
                         2.5e-7f,
                         100.0f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
  for (const float f : table) EXPECT_EQ(ShortestFloat(f), StdShortest(f)) << StdShortest(f);
  // NaN is held against a fixed word and skipped in the random loop, since to_chars may also spell
  // out its sign.
  EXPECT_EQ(ShortestFloat(std::numeric_limits<float>::quiet_NaN()), "nan");

  // Every layout decision over random bit patterns and over whole numbers near the switch
  // between fixed and scientific.
  std::mt19937 rng(7);
  for (int i = 0; i < 200000; ++i) {
    // Taking 32 random bits as a float reaches all exponents, subnormals and infinities included,
    // which evenly drawn values would hardly touch.
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (std::isnan(f)) continue;
    ASSERT_EQ(ShortestFloat(f), StdShortest(f)) << StdShortest(f);
  }
  for (float base = 1.0f; base < 1e12f; base *= 10.0f) {
    for (int k = -50; k <= 50; ++k) {
      // Steps across the power of ten from both sides. For base 1e7 it starts at 9999999 and adds
      // k * 10, running from 9999499 to 10000499, so seven-digit and eight-digit numbers are both
      // covered.
      const float f = std::nextafter(base, 0.0f) + static_cast<float>(k) * base / 1e6f;
      ASSERT_EQ(ShortestFloat(f), StdShortest(f)) << StdShortest(f);
    }
  }
}

TEST(NumberText, ParsesWholeDecimalNumbers) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // The whole text has to be a number: "1e" and "3x" fail on what is left over, though a number
  // starts them. Blanks on either side, a leading plus, hex and values beyond double are refused
  // too.
  const Case cases[] = {
      {"3", true, 3.0},   {"-2.5", true, -2.5}, {".5", true, 0.5},  {"1e3", true, 1000.0},
      {"0.1", true, 0.1}, {"007", true, 7.0},   {"", false, 0},     {"-", false, 0},
      {"abc", false, 0},  {"3x", false, 0},     {"1e", false, 0},   {" 3", false, 0},
      {"3 ", false, 0},   {"+3", false, 0},     {"0x10", false, 0}, {"1e999", false, 0},
      {"1,5", false, 0},  {"--1", false, 0},
  };
  for (const Case& c : cases) {
    // A marker that no case yields, so the second check can tell that a refused text leaves the
    // output untouched.
    double d = -99.0;
    EXPECT_EQ(ParseDouble(c.text, d), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(d, c.ok ? c.value : -99.0) << '"' << c.text << '"';
  }
  double d = 0;
  EXPECT_TRUE(ParseDouble("inf", d));
  EXPECT_TRUE(std::isinf(d));
  EXPECT_TRUE(ParseDouble("nan", d));
  EXPECT_TRUE(std::isnan(d));
}

TEST(NumberText, FloatParsingRoundsOnceAndReadsShortestTextBack) {
  float f = 0;
  EXPECT_FALSE(ParseFloat("1e39", f)) << "beyond float, though within double";
  EXPECT_TRUE(ParseFloat("0.1", f));
  EXPECT_EQ(f, 0.1f);
  // The text a float is written as reads back as that float.
  std::mt19937 rng(11);
  for (int i = 0; i < 20000; ++i) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    // Leaves out infinities, NaN and subnormals but keeps both zeros, which the magnitude test
    // alone would drop.
    if (!std::isfinite(v) || (v != 0 && std::fabs(v) < std::numeric_limits<float>::min())) continue;
    float back = 0;
    ASSERT_TRUE(ParseFloat(ShortestFloat(v), back)) << ShortestFloat(v);
    // Compared as bits because == treats 0.0 and -0.0 as equal and would miss a lost sign.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(v))
        << ShortestFloat(v);
  }
  // A view that is part of a larger text reads only its own characters.
  const std::string_view whole = "2.5/4";
  EXPECT_TRUE(ParseFloat(whole.substr(0, 3), f));
  EXPECT_EQ(f, 2.5f);
}

}  // namespace
}  // namespace hd
