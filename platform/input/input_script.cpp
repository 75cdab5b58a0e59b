/*
 * Turns script text into a time-ordered list of inputs, then replays them as key taps and pointer
 * events. Parsing throws at the first bad line, so form is checked before anything plays, while
 * whether an object exists and is shown is tested only when its input falls due. A failure during
 * play is stored as a message rather than thrown, and the position stays on the input that failed.
 */
#include "platform/input/input_script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/file_read.h"
#include "platform/core/game_object.h"
#include "platform/core/number_text.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_layout.h"

namespace hd {

namespace {
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Infinities and NaN are refused as well as non-numbers, which keeps the sort by time well
// defined; out is untouched on failure.
bool ParseNumber(const std::string& s, double& out) {
  double value = 0.0;
  if (!ParseDouble(s, value) || !std::isfinite(value)) return false;
  out = value;
  return true;
}

// A piece of a script line for a message: at most a short prefix, with control and other
// odd bytes escaped, so a huge or binary line cannot flood or garble the terminal.
std::string Quote(const std::string& text) {
  constexpr std::size_t kMax = 60;
  std::string out = "'";
  for (std::size_t i = 0; i < text.size() && i < kMax; ++i) {
    // Unsigned, so a byte such as 0xff prints as \xff instead of a sign-extended value. The
    // backslash is escaped too, so a literal one can't pass for an escape.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  if (text.size() > kMax) out += "...";
  return out + "'";
}

// Joins words from up to but not including to. Runs of whitespace in the script come back as
// single spaces.
std::string Join(const std::vector<std::string>& w, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += (i > from ? " " : "") + w[i];
  return out;
}
}  // namespace

InputScript InputScript::Parse(const std::string& text, const std::string& where) {
  InputScript script;
  script.where_ = where;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before blank and comment lines are skipped, so messages give the line's true place
    // in the text.
    ++number;
    const auto w = Words(line);
    if (w.empty() || w[0][0] == '#') continue;
    // Always throws, so the code after each check can index the words it has just tested for.
    auto fail = [&](const std::string& what) {
      throw InputScriptError(where + ":" + std::to_string(number) + ": " + what + " in " +
                             Quote(line));
    };
    if (w[0] != "at") fail("expected 'at SECONDS click|slider|key ...'");
    ScriptedInput s;
    s.line = number;
    if (w.size() < 2 || !ParseNumber(w[1], s.at) || s.at < 0.0)
      fail("expected a time in seconds (0 or more) after 'at'");
    if (w.size() < 3) fail("expected click, slider or key after the time");
    const std::string& verb = w[2];
    if (verb == "click") {
      if (w.size() < 4) fail("expected an object path after 'click'");
      s.kind = ScriptedInput::Kind::Click;
      s.path = Join(w, 3, w.size());
    } else if (verb == "slider") {
      double v = 0.0;
      if (w.size() < 5) fail("expected an object path and a value after 'slider'");
      if (!ParseNumber(w.back(), v))
        fail("expected a number as the slider value, got " + Quote(w.back()));
      s.kind = ScriptedInput::Kind::Slider;
      // The last word is the value and the rest is the path, so names may hold spaces: "at 2
      // slider Menu/Music Volume 0.5" gives "Menu/Music Volume" and 0.5.
      s.path = Join(w, 3, w.size() - 1);
      s.value = static_cast<float>(v);
    } else if (verb == "key") {
      if (w.size() != 4) fail("expected one key name after 'key'");
      const auto key = UiKeyFromName(w[3]);
      if (!key) fail("unknown key " + Quote(w[3]) + " (Left, Right, Enter or Escape)");
      s.kind = ScriptedInput::Kind::Key;
      s.key = *key;
    } else {
      fail("unknown input " + Quote(verb) + " (click, slider or key)");
    }
    script.inputs_.push_back(std::move(s));
  }
  // Stable, so inputs with equal times play in the order they were written.
  std::stable_sort(script.inputs_.begin(), script.inputs_.end(),
                   [](const ScriptedInput& a, const ScriptedInput& b) { return a.at < b.at; });
  return script;
}

InputScript InputScript::Load(const std::string& file) {
  const FileRead text = ReadWholeFile(file, kMaxScriptBytes);
  if (text.status == FileRead::Status::kCannotOpen)
    throw InputScriptError(file + ": cannot read the input script");
  if (!text.ok()) throw InputScriptError(file + ": " + text.reason);
  return Parse(text.text, file);
}

void InputScriptPlayer::ApplyDue(Engine& engine, UiInput& ui) {
  const auto& inputs = script_.inputs();
  // The small tolerance lets an input at 0.3 play when summed frame times reach only 0.2999999.
  while (!failed() && next_ < inputs.size() && inputs[next_].at <= engine.time() + 1e-6) {
    if (!Apply(inputs[next_], engine, ui)) return;
    ++next_;
  }
}

bool InputScriptPlayer::Apply(const ScriptedInput& in, Engine& engine, UiInput& ui) {
  const std::string at = script_.where() + ":" + std::to_string(in.line) + ": ";
  // Keys have no target object, so they skip the lookup and layout below.
  if (in.kind == ScriptedInput::Kind::Key) {
    ui.TapKey(in.key);
    return true;
  }
  GameObject* o = engine.FindByPath(in.path);
  if (!o) {
    error_ = at + "no object " + Quote(in.path) + " in the scene";
    return false;
  }
  // Laid out anew for each pointer input, because an earlier one may have changed the interface.
  const auto layout = LayoutUi(engine, ui.screen());
  const UiElement* e = o->activeInHierarchy() ? FindElement(layout, o) : nullptr;
  if (!e) {
    error_ = at + Quote(in.path) + " is not shown on screen";
    return false;
  }
  const glm::vec2 centre(e->rect.x + e->rect.z * 0.5f, e->rect.y + e->rect.w * 0.5f);
  if (in.kind == ScriptedInput::Kind::Click) {
    ui.PointerDown(centre);
    ui.PointerUp(centre);
    return true;
  }
  auto* s = o->GetComponent<Slider>();
  if (!s) {
    error_ = at + Quote(in.path) + " has no slider";
    return false;
  }
  // Grab the handle where it is, drag to the value's place (beyond the ends if asked).
  const float span = s->maximum - s->minimum;
  // With a range of 0 to 10, a value of 12 gives 1.2, so a 200-wide track is dragged to 240 from
  // its left edge. An empty range uses 0 to avoid dividing by zero.
  const float t = span == 0.0f ? 0.0f : (in.value - s->minimum) / span;
  const float inner = std::max(0.0f, e->rect.z - 1.0f);  // stay on the track at the maximum
  const glm::vec2 from(e->rect.x + inner * s->normalized(), centre.y);
  const glm::vec2 to(e->rect.x + e->rect.z * t, centre.y);
  ui.PointerDown(from);
  ui.PointerMove((from + to) * 0.5f);
  ui.PointerMove(to);
  ui.PointerUp(to);
  return true;
}

}  // namespace hd
