#pragma once
// Field kinds the interface widgets add: 2D vectors ([x, y]) and a button's argument (a
// string, a number, or null).
#include <glm/glm.hpp>

#include "platform/core/number_text.h"
#include "platform/core/reflect.h"

namespace hd {

template <>
struct FieldCodec<glm::vec2> {
  static void Read(const nlohmann::json& v, glm::vec2& out, LoadContext& ctx,
                   const std::string& p) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
      ctx.Expected(p, "an array of 2 numbers [x, y]", v);
    out = {v[0].get<float>(), v[1].get<float>()};
  }
};

// "Play" gives the text "Play"; 3 gives the number 3 and the text "3".
template <>
struct FieldCodec<OperationArg> {
  static void Read(const nlohmann::json& v, OperationArg& out, LoadContext& ctx,
                   const std::string& p) {
    out = {};
    if (v.is_null()) return;
    if (v.is_string()) {
      out.text = v.get<std::string>();
      ParseFloat(out.text, out.number);
    } else if (v.is_number()) {
      out.number = v.get<float>();
      out.text = v.is_number_integer() ? std::to_string(v.get<long long>()) : v.dump();
    } else {
      ctx.Expected(p, "a string, a number or null", v);
    }
  }
};

}  // namespace hd
