#pragma once
// Floating-point numbers to and from text, the same on every target (some C++ libraries
// lack the floating-point std::to_chars and std::from_chars).
#include <string>
#include <string_view>

namespace hd {

// The shortest text that reads back as the same float, laid out as std::to_chars does:
// fixed or scientific, whichever is shorter, fixed on a tie ("20", "0.1", "1e+20", "inf").
std::string ShortestFloat(float value);

// Reads a whole text as a decimal number in std::from_chars' format: an optional '-', digits
// with an optional point and exponent, or inf/nan; no blanks, no '+', no hexadecimal. False,
// with `out` unchanged, when the text is not such a number or its value is out of range.
bool ParseFloat(std::string_view text, float& out);
bool ParseDouble(std::string_view text, double& out);

}  // namespace hd
