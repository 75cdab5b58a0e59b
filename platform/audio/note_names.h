#pragma once
// Note names such as "A4", "F#3" or "Bb2" (A4 = 440 Hz, equal temperament).
#include <optional>
#include <string_view>

namespace hd::synth {

// The frequency in Hz, or nothing when the text is not a note name.
std::optional<double> NoteFrequency(std::string_view name);

}  // namespace hd::synth
