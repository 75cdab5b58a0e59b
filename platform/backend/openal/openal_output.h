#pragma once
// Audio devices through OpenAL: OpenAL Soft on the desktop, the browser's on the web. No
// OpenAL header here: the rest of the program never sees the device API.
#include <memory>
#include <vector>

#include "platform/audio/audio_output.h"

namespace hd {

// The default device, or null when none can be opened.
std::unique_ptr<AudioOutput> OpenDeviceOutput();

// silent: the silent output. Otherwise the default device, falling back to the silent
// output, with one info line in the log, when no device can be opened.
std::unique_ptr<AudioOutput> OpenAudioOutput(bool silent);

// A device that mixes only when told: Advance renders that many seconds of sound, which can
// then be read back. Deterministic, and needs no sound card.
class LoopbackOutput : public AudioOutput {
 public:
  virtual int SampleRate() const = 0;
  // The stereo frames (interleaved left, right) rendered by the last Advance.
  virtual const std::vector<float>& LastMix() const = 0;
};

// Null when the OpenAL library lacks the loopback extension.
std::unique_ptr<LoopbackOutput> OpenLoopbackOutput(int sample_rate = 44100);

}  // namespace hd
