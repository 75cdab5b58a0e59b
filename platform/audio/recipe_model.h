#pragma once
// A parsed recipe: every note flattened out of its track, times in seconds.
#include <cstdint>
#include <vector>

namespace hd::synth {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Envelope {
  double attack = 0.005;  // seconds from 0 to full
  double decay = 0.0;     // seconds from full down to sustain
  double sustain = 1.0;   // level held until the note's length is over
  double release = 0.02;  // seconds from there to 0, after the note's length
};

struct Vibrato {
  double rate = 0.0;   // Hz
  double depth = 0.0;  // semitones
};

// How a note sounds; a track gives the defaults and each note may override them.
struct Voicing {
  Wave wave = Wave::Sine;
  double volume = 1.0;
  Envelope envelope;
  double slide = 0.0;  // semitones of pitch change over the note's length
  Vibrato vibrato;
  double lowpass = 0.0;   // cutoff in Hz, 0 = off
  double highpass = 0.0;  // cutoff in Hz, 0 = off
  double duty = 0.5;      // square wave: fraction of the period spent high
};

struct Note {
  double at = 0.0;    // start, seconds
  double len = 0.0;   // gate length, seconds; the release follows it
  double freq = 0.0;  // Hz; for noise the rate of new random values (0 = every sample)
  Voicing voicing;
  double End() const { return at + len + voicing.envelope.release; }
};

struct Recipe {
  int sample_rate = 44100;
  double length = 0.0;  // seconds; 0 = until the last note has faded
  bool loop = false;    // sound past the end wraps to the start, so the clip repeats seamlessly
  double peak = 0.8;    // the loudest sample after normalising
  std::uint32_t seed = 1;
  std::vector<Note> notes;
};

}  // namespace hd::synth
