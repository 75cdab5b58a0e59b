#pragma once
// Checked reads of JSON fields: wrong types, ranges and unknown fields become an
// AudioRecipeError naming the file, the JSON path and what was expected.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace hd::synth {

std::string FormatNumber(double v);
std::string Quote(std::string_view s);

struct Range {
  double lo, hi;
  bool lo_open = false;
  std::string Text() const;  // "a number from 0 to 1", "a number greater than 0 and at most 9"
};

class FieldReader {
 public:
  using Keys = std::vector<std::string_view>;
  using json = nlohmann::json;

  explicit FieldReader(std::string where) : where_(std::move(where)) {}

  [[noreturn]] void Fail(const std::string& path, const std::string& what) const;

  // Checks that j is an object holding only the allowed fields.
  void Object(const json& j, const std::string& path, const Keys& allowed, const char* what) const;

  // Each reads obj[key] at path + "/" + key; nothing when the field is absent.
  std::optional<double> Number(const json& obj, const std::string& path, const char* key,
                               Range range) const;
  double Number(const json& obj, const std::string& path, const char* key, Range range,
                double fallback) const {
    return Number(obj, path, key, range).value_or(fallback);
  }
  double Required(const json& obj, const std::string& path, const char* key, Range range) const;
  std::optional<std::int64_t> Integer(const json& obj, const std::string& path, const char* key,
                                      std::int64_t lo, std::int64_t hi) const;
  std::optional<bool> Bool(const json& obj, const std::string& path, const char* key) const;
  const std::string* String(const json& obj, const std::string& path, const char* key,
                            const char* what) const;

 private:
  std::string where_;
};

}  // namespace hd::synth
