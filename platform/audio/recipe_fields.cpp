/*
 * Reads typed values out of parsed JSON and throws a worded AudioRecipeError at the first mismatch
 * it finds. An object goes through Object first, which refuses unknown fields, and its fields are
 * then fetched one by one; an absent optional field gives an empty result, so the caller can
 * choose the default. Failures end in Fail, which puts the recipe's location in front of the JSON
 * path.
 */
#include "platform/audio/recipe_fields.h"

#include <algorithm>
#include <sstream>

#include "platform/audio/audio_recipe.h"

namespace hd::synth {
namespace {

// Escapes a key as JSON Pointer does, since an unknown key may hold the separator itself: a/b
// becomes a~1b. Working character by character keeps an added ~ from being escaped again.
std::string Escape(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// The stream's default of six significant digits applies: 0.01 stays 0.01, while 1000000 would
// become 1e+06.
std::string FormatNumber(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

std::string Quote(std::string_view s) {
  std::string out = "\"";
  out.append(s);
  out += '"';
  return out;
}

std::string Range::Text() const {
  return lo_open ? "a number greater than " + FormatNumber(lo) + " and at most " + FormatNumber(hi)
                 : "a number from " + FormatNumber(lo) + " to " + FormatNumber(hi);
}

void FieldReader::Fail(const std::string& path, const std::string& what) const {
  throw AudioRecipeError(where_ + ": " + (path.empty() ? "/" : path) + ": " + what);
}

void FieldReader::Object(const json& j, const std::string& path, const Keys& allowed,
                         const char* what) const {
  if (!j.is_object()) Fail(path, std::string("expected an object (") + what + ")");
  for (const auto& [key, value] : j.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
    std::string names;
    for (std::string_view k : allowed) names += (names.empty() ? "" : ", ") + std::string(k);
    Fail(path + "/" + Escape(key), "unknown field (expected one of " + names + ")");
  }
}

std::optional<double> FieldReader::Number(const json& obj, const std::string& path, const char* key,
                                          Range range) const {
  // find gives end() for anything but an object too, so a wrong type would look like an absent
  // field; Object has to run first.
  auto it = obj.find(key);
  if (it == obj.end()) return std::nullopt;
  const std::string at = path + "/" + key;
  if (!it->is_number()) Fail(at, "expected a number");
  const double v = it->get<double>();
  const bool low_ok = range.lo_open ? v > range.lo : v >= range.lo;
  if (!low_ok || v > range.hi) Fail(at, "expected " + range.Text());
  return v;
}

double FieldReader::Required(const json& obj, const std::string& path, const char* key,
                             Range range) const {
  if (!obj.contains(key))
    Fail(path, "expected the field " + Quote(key) + " (" + range.Text() + ")");
  // Number is empty only for an absent field, ruled out above, so there is a value to take.
  return *Number(obj, path, key, range);
}

std::optional<std::int64_t> FieldReader::Integer(const json& obj, const std::string& path,
                                                 const char* key, std::int64_t lo,
                                                 std::int64_t hi) const {
  auto it = obj.find(key);
  if (it == obj.end()) return std::nullopt;
  const std::string at = path + "/" + key;
  const std::string expected =
      "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi);
  // The way the number is written counts: 3 is an integer, 3.0 is stored as floating point and
  // refused.
  if (!it->is_number_integer()) Fail(at, expected);
  if (it->is_number_unsigned()) {
    const auto u = it->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(hi)) Fail(at, expected);
    return static_cast<std::int64_t>(u);
  }
  const auto v = it->get<std::int64_t>();
  if (v < lo || v > hi) Fail(at, expected);
  return v;
}

std::optional<bool> FieldReader::Bool(const json& obj, const std::string& path,
                                      const char* key) const {
  auto it = obj.find(key);
  if (it == obj.end()) return std::nullopt;
  if (!it->is_boolean()) Fail(path + "/" + key, "expected true or false");
  return it->get<bool>();
}

const std::string* FieldReader::String(const json& obj, const std::string& path, const char* key,
                                       const char* what) const {
  auto it = obj.find(key);
  if (it == obj.end()) return nullptr;
  if (!it->is_string()) Fail(path + "/" + key, std::string("expected a string (") + what + ")");
  // Points into obj, so it holds only while that JSON lives unchanged.
  return it->get_ptr<const std::string*>();
}

}  // namespace hd::synth
