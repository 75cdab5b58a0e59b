/*
 * Turns a recipe's JSON into a flat list of notes timed in seconds. ParseRecipe reads the global
 * settings first, because the tempo gives the length of a beat, then hands each track to one
 * TrackReader that appends to the recipe's own note list. A track's voicing and pitch act as
 * defaults for its notes, which come from an array of objects, a token sequence or both, and are
 * then copied for repeats. Limits on single notes and on their number are checked while reading,
 * those on total time at the end.
 */
#include "platform/audio/recipe_parse.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/audio/audio_recipe.h"
#include "platform/audio/note_names.h"
#include "platform/audio/recipe_fields.h"
#include "platform/core/number_text.h"

namespace hd::synth {
namespace {

using nlohmann::json;

using Keys = FieldReader::Keys;

// The fields of a voicing, which tracks and notes share, followed by `more`.
Keys VoicingKeysAnd(Keys more) {
  Keys keys = {"wave", "volume", "envelope", "slide", "vibrato", "lowpass", "highpass", "duty"};
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

constexpr Range kVolume{0, 10};
constexpr Range kEnvTime{0, 10};
constexpr Range kLevel{0, 1};
constexpr Range kCutoff{0, 20000};
constexpr Range kFreq{0, 20000, true};
constexpr Range kBeatsAt{0, 100000};
constexpr Range kBeatsLen{0, 100000, true};

Wave ParseWave(const FieldReader& r, const json& obj, const std::string& path, Wave fallback) {
  const std::string* s = r.String(obj, path, "wave", "one of sine, square, triangle, saw, noise");
  if (!s) return fallback;
  if (*s == "sine") return Wave::Sine;
  if (*s == "square") return Wave::Square;
  if (*s == "triangle") return Wave::Triangle;
  if (*s == "saw") return Wave::Saw;
  if (*s == "noise") return Wave::Noise;
  r.Fail(path + "/wave", "expected one of sine, square, triangle, saw, noise");
}

// Everything but the volume, which tracks and notes multiply.
Voicing ParseVoicing(const FieldReader& r, const json& obj, const std::string& path, Voicing v) {
  // v arrives holding the defaults, and each read falls back to the value already there. A track
  // envelope with attack 0.1 and a note envelope with only release 0.3 thus give a note with both.
  v.wave = ParseWave(r, obj, path, v.wave);
  if (auto it = obj.find("envelope"); it != obj.end()) {
    const std::string p = path + "/envelope";
    r.Object(*it, p, {"attack", "decay", "sustain", "release"}, "attack, decay, sustain, release");
    v.envelope.attack = r.Number(*it, p, "attack", kEnvTime, v.envelope.attack);
    v.envelope.decay = r.Number(*it, p, "decay", kEnvTime, v.envelope.decay);
    v.envelope.sustain = r.Number(*it, p, "sustain", kLevel, v.envelope.sustain);
    v.envelope.release = r.Number(*it, p, "release", kEnvTime, v.envelope.release);
  }
  if (auto it = obj.find("vibrato"); it != obj.end()) {
    const std::string p = path + "/vibrato";
    r.Object(*it, p, {"rate", "depth"}, "rate, depth");
    v.vibrato.rate = r.Number(*it, p, "rate", {0, 50}, v.vibrato.rate);
    v.vibrato.depth = r.Number(*it, p, "depth", {0, 12}, v.vibrato.depth);
  }
  v.slide = r.Number(obj, path, "slide", {-48, 48}, v.slide);
  v.lowpass = r.Number(obj, path, "lowpass", kCutoff, v.lowpass);
  v.highpass = r.Number(obj, path, "highpass", kCutoff, v.highpass);
  v.duty = r.Number(obj, path, "duty", {0.01, 0.99}, v.duty);
  return v;
}

struct Beats {
  double at, len;
};

// Reads tracks one at a time into a list they all share. Read sets pitch_ before any notes are
// read, as ReadNotes and ReadTokens fall back on it, and sets it anew for each track so nothing
// carries over. The FieldReader and the list are held by reference and must outlive the reader.
class TrackReader {
 public:
  TrackReader(const FieldReader& r, double beat, std::vector<Note>& out)
      : r_(r), beat_(beat), out_(out) {}

  void Read(const json& track, const std::string& path) {
    r_.Object(track, path,
              VoicingKeysAnd({"note", "freq", "notes", "sequence", "start", "repeat", "every"}),
              "a track");
    Voicing base = ParseVoicing(r_, track, path, Voicing{});
    base.volume = r_.Number(track, path, "volume", kVolume, 1.0);
    pitch_ = Pitch(track, path);
    const double start = r_.Number(track, path, "start", kBeatsAt, 0.0);
    const auto repeat = r_.Integer(track, path, "repeat", 1, 1000).value_or(1);
    const auto every = r_.Number(track, path, "every", kBeatsLen);
    // The repeat loop below dereferences every, and runs only when repeat is above 1, so this
    // check guarantees it a value.
    if (repeat > 1 && !every) {
      r_.Fail(path, "expected the field \"every\" (the beats between repeats) with \"repeat\"");
    }
    const bool has_notes = track.contains("notes");
    const bool has_sequence = track.contains("sequence");
    if (!has_notes && !has_sequence) r_.Fail(path, "expected \"notes\" or \"sequence\"");

    // Marks where this track's notes begin. Both forms count from start, so notes and a sequence
    // given together sound over each other.
    const std::size_t first = out_.size();
    if (has_notes) ReadNotes(track["notes"], path + "/notes", base, start);
    if (has_sequence) ReadSequence(track, path, base, start);
    const std::size_t last = out_.size();
    // repeat counts the first playing too: 3 with every 4 at 0.5 seconds a beat adds copies 2 and
    // 4 seconds later. last was taken before the loop, so copies are not copied again.
    for (std::int64_t i = 1; i < repeat; ++i) {
      for (std::size_t n = first; n < last; ++n) {
        Note copy = out_[n];
        copy.at += static_cast<double>(i) * *every * beat_;
        Add(copy, path);
      }
    }
  }

 private:
  void Add(const Note& note, const std::string& path) {
    // out_ holds the notes of all tracks so far, so the limit covers the whole recipe, repeats
    // included.
    if (static_cast<int>(out_.size()) >= kMaxNotes) {
      r_.Fail(path, "expected at most " + std::to_string(kMaxNotes) + " notes in all");
    }
    out_.push_back(note);
  }

  void ReadNotes(const json& notes, const std::string& path, const Voicing& base, double start) {
    if (!notes.is_array()) r_.Fail(path, "expected an array of notes");
    for (std::size_t i = 0; i < notes.size(); ++i) {
      const json& n = notes[i];
      const std::string p = path + "/" + std::to_string(i);
      r_.Object(n, p, VoicingKeysAnd({"at", "len", "note", "freq"}), "a note");
      Note note;
      note.voicing = ParseVoicing(r_, n, p, base);
      // Replaces the track volume that came with base by the product: 0.5 on the track and 0.5 on
      // the note give 0.25.
      note.voicing.volume = base.volume * r_.Number(n, p, "volume", kVolume, 1.0);
      const double at = r_.Required(n, p, "at", kBeatsAt);
      const double len = r_.Required(n, p, "len", kBeatsLen);
      const auto pitch = Pitch(n, p);
      if (pitch || pitch_) {
        // The note's own pitch wins over the track's. Noise without either keeps freq 0, a new
        // random value for every sample.
        note.freq = pitch ? *pitch : *pitch_;
      } else if (note.voicing.wave != Wave::Noise) {
        r_.Fail(p, "expected \"note\" or \"freq\" (only noise may leave the pitch out)");
      }
      // Needs the finished voicing, since the release counts towards the length limit. start 4 and
      // at 1.5 with a beat of 0.5 seconds place the note at 2.75 seconds.
      Place(note, {start + at, len}, p + "/len");
      Add(note, p);
    }
  }

  // A string of tokens, or an array of such strings played one after another.
  void ReadSequence(const json& track, const std::string& track_path, const Voicing& base,
                    double start) {
    const std::string path = track_path + "/sequence";
    const json& sequence = track["sequence"];
    // Passed by reference to ReadTokens, so the second string of an array starts where the first
    // ended.
    double at = start;
    if (sequence.is_string()) {
      ReadTokens(sequence.get_ref<const std::string&>(), path, base, at);
      return;
    }
    if (!sequence.is_array()) {
      r_.Fail(path, "expected a string of PITCH/LENGTH tokens or an array of such strings");
    }
    for (std::size_t i = 0; i < sequence.size(); ++i) {
      const std::string p = path + "/" + std::to_string(i);
      if (!sequence[i].is_string()) r_.Fail(p, "expected a string of PITCH/LENGTH tokens");
      ReadTokens(sequence[i].get_ref<const std::string&>(), p, base, at);
    }
  }

  void ReadTokens(std::string_view rest, const std::string& path, const Voicing& base, double& at) {
    int index = 0;
    while (true) {
      const auto begin = rest.find_first_not_of(" \t\r\n");
      if (begin == std::string_view::npos) break;
      rest.remove_prefix(begin);
      // For the last token find_first_of gives npos; min turns it into the remaining length, as
      // remove_prefix must not go past the end.
      const auto end = std::min(rest.find_first_of(" \t\r\n"), rest.size());
      const std::string_view token = rest.substr(0, end);
      rest.remove_prefix(end);
      ++index;
      const std::string where = "token " + std::to_string(index) + " " + Quote(token) + ": ";
      const auto slash = token.find('/');
      double len = 0;
      const char* len_begin = token.data() + (slash == std::string_view::npos ? 0 : slash + 1);
      const char* len_end = token.data() + token.size();
      const bool number = ParseDouble(std::string_view(len_begin, len_end - len_begin), len);
      // Written as !(len > 0) so that NaN fails as well as zero and negatives. A token without a
      // slash is refused whatever the number parse made of it.
      if (slash == std::string_view::npos || !number || !(len > 0) || len > kBeatsLen.hi) {
        r_.Fail(path, where +
                          "expected PITCH/LENGTH such as C4/1, r/0.5 (a rest) or x/1 (unpitched "
                          "noise), with a length greater than 0");
      }
      const std::string_view pitch = token.substr(0, slash);
      // A rest makes no note but still moves at on below: C4/1 r/0.5 E4/1 from beat 0 starts its
      // notes at beats 0 and 1.5.
      if (pitch != "r") {
        Note note;
        note.voicing = base;
        if (pitch == "x") {
          if (!pitch_ && base.wave != Wave::Noise) {
            r_.Fail(path, where +
                              "expected a note name (x plays the track's \"note\" or "
                              "\"freq\", and only noise may go without)");
          }
          note.freq = pitch_.value_or(0.0);
        } else {
          const auto f = NoteFrequency(pitch);
          if (!f) r_.Fail(path, where + "expected a note name such as C4, F#3 or Bb2");
          note.freq = *f;
        }
        Place(note, {at, len}, path);
        Add(note, path);
      }
      at += len;
    }
  }

  // The "note" or "freq" of a track or note, if it gives one.
  std::optional<double> Pitch(const json& obj, const std::string& path) const {
    const std::string* name = r_.String(obj, path, "note", "a note name such as C4, F#3 or Bb2");
    const auto freq = r_.Number(obj, path, "freq", kFreq);
    if (name && freq) r_.Fail(path, "expected \"note\" or \"freq\", not both");
    if (!name) return freq;
    const auto f = NoteFrequency(*name);
    if (!f) r_.Fail(path + "/note", "expected a note name such as C4, F#3 or Bb2");
    return f;
  }

  void Place(Note& note, Beats beats, const std::string& len_path) {
    note.at = beats.at * beat_;
    note.len = beats.len * beat_;
    if (note.len + note.voicing.envelope.release > kMaxNoteSeconds) {
      r_.Fail(len_path, "expected a note of at most " + FormatNumber(kMaxNoteSeconds) +
                            " seconds with its release");
    }
  }

  const FieldReader& r_;
  double beat_;
  std::optional<double> pitch_;  // the current track's
  std::vector<Note>& out_;
};

}  // namespace

Recipe ParseRecipe(const json& j, const std::string& where) {
  const FieldReader r(where);
  r.Object(j, "", {"sample_rate", "tempo", "length", "loop", "peak", "seed", "tracks"},
           "a sound recipe");
  Recipe recipe;
  recipe.sample_rate =
      static_cast<int>(r.Integer(j, "", "sample_rate", 8000, 96000).value_or(44100));
  const double tempo = r.Number(j, "", "tempo", {0, 1000, true}, 60.0);
  // Seconds per beat: tempo 120 gives 0.5. The range leaves out 0, so there is no division by
  // zero.
  const double beat = 60.0 / tempo;
  recipe.loop = r.Bool(j, "", "loop").value_or(false);
  recipe.peak = r.Number(j, "", "peak", {0, 1, true}, 0.8);
  recipe.seed = static_cast<std::uint32_t>(r.Integer(j, "", "seed", 0, 0xFFFFFFFF).value_or(1));
  // Without a length the recipe keeps 0, which stands for ending with the last note. A loop needs
  // a fixed point to wrap at, so it must give one.
  if (auto length = r.Number(j, "", "length", kBeatsLen)) {
    recipe.length = *length * beat;
    if (recipe.length > kMaxClipSeconds) {
      r.Fail("/length",
             "expected a length of at most " + FormatNumber(kMaxClipSeconds) + " seconds");
    }
  } else if (recipe.loop) {
    r.Fail("/length", "expected " + kBeatsLen.Text() + " (a looping recipe needs its length)");
  }

  auto tracks = j.find("tracks");
  if (tracks == j.end() || !tracks->is_array() || tracks->empty()) {
    r.Fail(tracks == j.end() ? "" : "/tracks", "expected \"tracks\", a non-empty array of tracks");
  }
  TrackReader reader(r, beat, recipe.notes);
  for (std::size_t i = 0; i < tracks->size(); ++i) {
    reader.Read((*tracks)[i], "/tracks/" + std::to_string(i));
  }

  // Overlapping notes count in full, since rendering work follows the sum of the note lengths and
  // not the length of the clip.
  double total = 0, end = 0;
  for (const Note& n : recipe.notes) {
    total += n.End() - n.at;
    end = std::max(end, n.End());
  }
  if (total > kMaxTotalNoteSeconds) {
    r.Fail("/tracks",
           "expected at most " + FormatNumber(kMaxTotalNoteSeconds) + " seconds of notes in all");
  }
  // Only needed when the notes decide the clip's length; with a length given, later sound is cut
  // off or wrapped.
  if (recipe.length == 0 && end > kMaxClipSeconds) {
    r.Fail("/tracks",
           "expected notes that end within " + FormatNumber(kMaxClipSeconds) + " seconds");
  }
  return recipe;
}

}  // namespace hd::synth
