/*
 * Converts a note name to hertz by reading letter, accidental, sign and one octave digit in that
 * order, then counting semitones from A4.
 */
#include "platform/audio/note_names.h"

#include <cmath>

namespace hd::synth {

std::optional<double> NoteFrequency(std::string_view name) {
  if (name.size() < 2) return std::nullopt;
  // Semitones of C D E F G A B above C.
  static constexpr int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // indexed from 'A'
  char letter = name[0];
  if (letter >= 'a' && letter <= 'g') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'G') return std::nullopt;
  int semitone = kSteps[letter - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') {
    ++semitone;
    ++i;
  } else if (name[i] == 'b') {
    --semitone;
    ++i;
  }
  bool negative = false;
  if (i < name.size() && name[i] == '-') {
    negative = true;
    ++i;
  }
  // Exactly one digit must be left, so C10 and A4x are refused.
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return std::nullopt;
  const int octave = (negative ? -1 : 1) * (name[i] - '0');
  // Bb2 gives 12 * 3 + 10 = 46, 23 semitones below A4's 69, about 116.5 Hz.
  const int midi = 12 * (octave + 1) + semitone;
  return 440.0 * std::exp2((midi - 69) / 12.0);
}

}  // namespace hd::synth
