/*
 * Turns argument strings into AppOptions, or into a message about the first argument or
 * combination it cannot accept. Each pass of the loop splits one flag, takes its value from behind
 * the '=' or from the next argument, checks it and stores it. Rules between flags wait until the
 * loop is done. A flag given twice keeps its last value. Callers must look at the error first,
 * because the options are only partly filled when it is set.
 */
#include "app/options.h"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace hd::app {

namespace {

// The window and screenshot loops count frames in an int.
constexpr std::int64_t kMaxFrames = std::numeric_limits<std::int32_t>::max();
// Spelled out for the error messages, so it has to change together with kMaxFrames.
constexpr const char* kMaxFramesText = "2147483647 frames";

// Succeeds only when the whole text is one number that fits Int: "12x", " 12", "+12" and an empty
// text fail, and so does "-1" for an unsigned type. A failed call can still have written to out
// ("12x" leaves 12), so callers test the result before using it.
template <class Int>
bool ParseInt(const std::string& text, Int& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

// The defaults quoted here are plain text and must be kept in step with the code that applies
// them: 1 level and 8 taps in AppOptions, 60 screenshot frames in RunEngine.
std::string Usage() {
  return "usage: horndash [options]\n"
         "  --headless          no window and no audio device; fixed 1/60 s frames\n"
         "  --frames N          run N frames, then exit\n"
         "  --profile PATH      profile database (default $XDG_DATA_HOME/horndash/profile.db)\n"
         "  --assets DIR        assets folder (default: the installed one beside the binary,\n"
         "                      else the source tree's)\n"
         "  --seed S            seed of the random source\n"
         "  --level I           play level index I (from 0) whatever the profile says; the\n"
         "                      screen's \"Level N\" counts the levels played, from 1\n"
         "  --screenshot FILE   render --frames frames (default 60) and write the last as PNG\n"
         "  --input-script FILE play timed inputs: 'at SECONDS click|slider|key ...' lines\n"
         "  --bench-frames N    time N frames of the game against N clear-only frames (after\n"
         "                      the inputs of --input-script, when given)\n"
         "  --render-scale S    draw the 3D scene at S (0.5 to 1.0) of the window's pixels, or\n"
         "                      auto: lowered while frames run long; the interface stays\n"
         "                      sharp (default: the settings' value in a window, 1.0 for\n"
         "                      --screenshot and --bench-frames)\n"
         "  --check-levels      check every level and finish template, and exit\n"
         "  --autoplay          with --headless: a bot plays through the interface (not with\n"
         "                      --screenshot or --bench-frames)\n"
         "  --levels N          level ends the bot plays (default 1)\n"
         "  --tap-rate HZ       the bot's taps per second in a fight (default 8)\n"
         "  --skill S           the bot plays careless, average or careful; its lines then\n"
         "                      also name the skill and whether the level reached its fight\n"
         "  --dump-profile      print every profile key as JSON and exit\n"
         "  --dump-analytics    print the recorded progression events, oldest first\n"
         "  --where             print the assets folder and the profile path, and exit\n"
         "  --help              show this text\n"
         "  --version           show the version\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  // Returns a copy of r, so the options read before the bad argument travel along with the
  // message.
  auto fail = [&r](std::string message) {
    r.error = std::move(message);
    return r;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i];
    std::optional<std::string> inline_value;
    // Splits at the first '=', so "--profile=a=b" gives the value "a=b". "--levels=" gives an
    // empty value, which is not the same as none. An argument without the leading dashes stays
    // whole.
    if (const auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
      inline_value = flag.substr(eq + 1);
      flag = flag.substr(0, eq);
    }
    // Takes the next argument as it stands, even one that looks like a flag: "--frames --headless"
    // reads "--headless" as the count and fails there. Advancing i keeps the loop from reading the
    // value again as a flag.
    auto value = [&](std::string& out) -> bool {
      if (inline_value) {
        out = *inline_value;
        return true;
      }
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    // A switch given a value, such as "--headless=1", fails this test in its branch and ends at
    // the unknown option error.
    auto no_value = [&]() { return !inline_value.has_value(); };
    std::string v;
    if (flag == "--headless" && no_value()) {
      r.options.headless = true;
    } else if (flag == "--dump-profile" && no_value()) {
      r.options.dump_profile = true;
    } else if (flag == "--dump-analytics" && no_value()) {
      r.options.dump_analytics = true;
    } else if (flag == "--check-levels" && no_value()) {
      r.options.check_levels = true;
    } else if (flag == "--autoplay" && no_value()) {
      r.options.autoplay = true;
    } else if (flag == "--levels") {
      std::int32_t n = 0;
      if (!value(v)) return fail("--levels needs a number of levels");
      if (!ParseInt(v, n) || n <= 0) return fail("--levels: '" + v + "' is not a level count");
      r.options.levels = n;
    } else if (flag == "--tap-rate") {
      if (!value(v)) return fail("--tap-rate needs taps per second");
      char* end = nullptr;
      const double hz = std::strtod(v.c_str(), &end);
      // strtod stops at the first character it cannot use, so end must have reached the end of the
      // text. The range test is negated as a whole so that "nan", which strtod accepts, is refused
      // too: its comparisons are false.
      if (v.empty() || end != v.c_str() + v.size() || !(hz >= 0.0 && hz <= 1000.0))
        return fail("--tap-rate: '" + v + "' is not a rate from 0 to 1000 per second");
      r.options.tap_rate = hz;
    } else if (flag == "--skill") {
      if (!value(v)) return fail("--skill needs careless, average or careful");
      r.options.skill = ParseSkill(v);
      if (!r.options.skill) return fail("--skill: '" + v + "' is not careless, average or careful");
    } else if (flag == "--where" && no_value()) {
      r.options.where = true;
    } else if ((flag == "--help" || flag == "-h") && no_value()) {
      r.options.help = true;
    } else if (flag == "--version" && no_value()) {
      r.options.version = true;
    } else if (flag == "--frames") {
      std::int64_t n = 0;
      if (!value(v)) return fail("--frames needs a number of frames");
      if (!ParseInt(v, n) || n < 0) return fail("--frames: '" + v + "' is not a frame count");
      // Read as 64 bits so that 3000000000 gets this message about the limit; the loops later cast
      // the count to int.
      if (n > kMaxFrames) return fail("--frames: " + v + " is more than " + kMaxFramesText);
      r.options.frames = n;
    } else if (flag == "--seed") {
      std::uint64_t s = 0;
      if (!value(v)) return fail("--seed needs a number");
      // The unsigned 64-bit type admits seeds up to 18446744073709551615 and makes ParseInt refuse
      // a minus sign.
      if (!ParseInt(v, s)) return fail("--seed: '" + v + "' is not a non-negative integer");
      r.options.seed = s;
    } else if (flag == "--level") {
      std::int32_t l = 0;
      if (!value(v)) return fail("--level needs a level index");
      if (!ParseInt(v, l) || l < 0) return fail("--level: '" + v + "' is not a level index");
      r.options.level = l;
    } else if (flag == "--bench-frames") {
      std::int64_t n = 0;
      if (!value(v)) return fail("--bench-frames needs a number of frames");
      if (!ParseInt(v, n) || n <= 0)
        return fail("--bench-frames: '" + v + "' is not a frame count");
      if (n > kMaxFrames) return fail("--bench-frames: " + v + " is more than " + kMaxFramesText);
      r.options.bench_frames = n;
    } else if (flag == "--render-scale") {
      if (!value(v)) return fail("--render-scale needs auto or a scale from 0.5 to 1.0");
      std::string why;
      r.options.render_scale = ParseRenderScale(v, &why);
      if (!r.options.render_scale) return fail("--render-scale: " + why);
    } else if (flag == "--screenshot") {
      // An empty value, as in "--screenshot=", counts as missing, here and for the other path
      // flags below.
      if (!value(v) || v.empty()) return fail("--screenshot needs a PNG file name");
      r.options.screenshot = v;
    } else if (flag == "--input-script") {
      if (!value(v) || v.empty()) return fail("--input-script needs a file");
      r.options.input_script = v;
    } else if (flag == "--profile") {
      if (!value(v) || v.empty()) return fail("--profile needs a path");
      r.options.profile = v;
    } else if (flag == "--assets") {
      if (!value(v) || v.empty()) return fail("--assets needs a folder");
      r.options.assets = v;
    } else {
      // Quotes args[i] rather than flag, so the message shows the argument as typed, with any '='
      // part.
      return fail("unknown option '" + args[i] + "'");
    }
  }
  // Tested after the loop so that --autoplay may come before or after --headless.
  if (r.options.autoplay && !r.options.headless) return fail("--autoplay needs --headless");
  // Both render a fixed number of frames of their own, so the bot would never play.
  if (r.options.autoplay && r.options.screenshot)
    return fail("--autoplay cannot be combined with --screenshot");
  if (r.options.autoplay && r.options.bench_frames)
    return fail("--autoplay cannot be combined with --bench-frames");
  // --levels and --tap-rate are accepted without the bot; --skill is not.
  if (r.options.skill && !r.options.autoplay) return fail("--skill needs --autoplay");
  return r;
}

}  // namespace hd::app
