#include "platform/core/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

namespace hd {

std::string ShortestFloat(float value) {
  // fmt finds the shortest digits that read back as the value; they are laid out here.
  std::string text = fmt::format("{}", value);
  if (!std::isfinite(value) || value == 0.0f) return text;  // inf, -inf, nan, 0, -0

  // Split into sign, digits and a power of ten: value = sign digits * 10^exp.
  std::string sign = std::signbit(value) ? "-" : "";
  std::string digits;
  int exp = 0;
  bool after_point = false;
  std::size_t i = sign.size();
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] == '.') {
      after_point = true;
    } else {
      digits += text[i];
      if (after_point) --exp;
    }
  }
  if (i < text.size()) exp += std::atoi(text.c_str() + i + 1);
  digits.erase(0, digits.find_first_not_of('0'));
  while (digits.back() == '0') {
    digits.pop_back();
    ++exp;
  }
  const int n = static_cast<int>(digits.size());

  const int sci_exp = exp + n - 1;
  std::string sci = digits.substr(0, 1);
  if (n > 1) sci += "." + digits.substr(1);
  const int abs_exp = sci_exp < 0 ? -sci_exp : sci_exp;
  sci +=
      (sci_exp < 0 ? "e-" : "e+") + std::string(abs_exp < 10 ? "0" : "") + std::to_string(abs_exp);

  std::string fixed;
  if (exp >= 0) {
    // A whole number is written in full, every digit exact, as printf's %.0f would.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(std::fabs(value)));
    fixed = buffer;
  } else if (-exp < n) {
    fixed = digits.substr(0, n + exp) + "." + digits.substr(n + exp);
  } else {
    fixed = "0." + std::string(-exp - n, '0') + digits;
  }
  return sign + (fixed.size() <= sci.size() ? fixed : sci);
}

namespace {

// strtod's format is wider than from_chars': narrow it first, then let the C library do the
// correctly rounded conversion.
bool InFromCharsFormat(std::string_view text) {
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  if (text.empty()) return false;
  const char c = text[0];
  const bool decimal = (c >= '0' && c <= '9') || c == '.';
  const bool word = c == 'i' || c == 'I' || c == 'n' || c == 'N';
  if (!decimal && !word) return false;
  return !(text.size() > 1 && c == '0' && (text[1] == 'x' || text[1] == 'X'));
}

template <class T, class Convert>
bool Parse(std::string_view text, T& out, Convert convert) {
  if (!InFromCharsFormat(text)) return false;
  const std::string copy(text);  // strtod wants a terminated string
  char* end = nullptr;
  errno = 0;
  const T value = convert(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || errno == ERANGE) return false;
  out = value;
  return true;
}

}  // namespace

bool ParseFloat(std::string_view text, float& out) {
  return Parse(text, out, [](const char* s, char** end) { return std::strtof(s, end); });
}

bool ParseDouble(std::string_view text, double& out) {
  return Parse(text, out, [](const char* s, char** end) { return std::strtod(s, end); });
}

}  // namespace hd
