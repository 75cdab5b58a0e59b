#pragma once
// A timed list of interface inputs, one per line:
//   at SECONDS click OBJECT-PATH
//   at SECONDS slider OBJECT-PATH VALUE
//   at SECONDS key NAME            (Left, Right, Enter, Escape)
// Blank lines and lines starting with # are skipped. Each input goes through the same hit
// testing as a finger: a click lands on the centre of the object's rectangle, a slider
// input drags the handle to the value's place on the track.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/ui_input.h"

namespace hd {

class Engine;

struct InputScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ScriptedInput {
  enum class Kind { Click, Slider, Key };
  double at = 0.0;
  Kind kind = Kind::Click;
  std::string path;
  float value = 0.0f;
  UiKey key = UiKey::Enter;
  int line = 0;
};

class InputScript {
 public:
  // Throws InputScriptError "WHERE:LINE: what is wrong" for the first bad line.
  static InputScript Parse(const std::string& text, const std::string& where);
  static InputScript Load(const std::string& file);  // the file name is the WHERE

  const std::vector<ScriptedInput>& inputs() const { return inputs_; }
  const std::string& where() const { return where_; }

 private:
  std::vector<ScriptedInput> inputs_;  // by time, then line
  std::string where_;
};

// Plays a script against a running engine, between its frames.
class InputScriptPlayer {
 public:
  explicit InputScriptPlayer(InputScript script) : script_(std::move(script)) {}

  // Applies every input whose time the engine clock has reached. An input that cannot be
  // applied (no such object, or not shown) stops the player with an error naming its line.
  void ApplyDue(Engine& engine, UiInput& ui);
  bool done() const { return next_ >= script_.inputs().size(); }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  bool Apply(const ScriptedInput& in, Engine& engine, UiInput& ui);

  InputScript script_;
  std::size_t next_ = 0;
  std::string error_;
};

}  // namespace hd
