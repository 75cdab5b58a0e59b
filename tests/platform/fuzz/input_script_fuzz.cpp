// Fuzzes the input-script parser: any text either parses or is refused with an
// InputScriptError naming its line; nothing else may escape, crash or misbehave.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const hd::InputScript script = hd::InputScript::Parse(text, "fuzz.script");
    double last = -1.0;
    for (const auto& in : script.inputs()) {
      // Inputs come out in time order with a real line number.
      if (in.at < last || in.line <= 0) __builtin_trap();
      last = in.at;
    }
  } catch (const hd::InputScriptError& e) {
    if (std::string(e.what()).rfind("fuzz.script:", 0) != 0) __builtin_trap();
  }
  return 0;
}
