/*
 * Plays clips through OpenAL, either on the default sound device or into a memory buffer that is
 * filled on demand. An output hands out voices, each with one OpenAL source, and output and voices
 * share the core that owns the device, the context and the uploaded clips; the device closes when
 * the last of them is gone. OpenAL's source and buffer calls act on the current context, so the
 * core is made current before them. When no device opens, OpenAudioOutput falls back to silence,
 * while OpenLoopbackOutput returns null.
 */
#include "platform/backend/openal/openal_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "platform/audio/silent_output.h"
#include "platform/core/log.h"

namespace hd {
namespace {

// Device, context and one buffer per clip; shared by the output and its voices so that none
// of them is ever left pointing at a closed device.
class AlCore {
 public:
  // Takes ownership of both handles. The extension query asks the current context, so the context
  // is made current first.
  AlCore(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
    MakeCurrent();
    float_samples_ = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
  }
  // The order matters: buffers are deleted while their context is current, the context is released
  // before it is destroyed, and the device closes last. Voices hold the core, so their sources are
  // already gone by now.
  ~AlCore() {
    MakeCurrent();
    for (auto& [clip, entry] : buffers_) alDeleteBuffers(1, &entry.buffer);
    alcMakeContextCurrent(nullptr);
    // Cleared so that a later core placed at the same address is not taken for the current one.
    current_ = nullptr;
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }
  AlCore(const AlCore&) = delete;
  AlCore& operator=(const AlCore&) = delete;

  ALCdevice* Device() const { return device_; }

  // Several outputs may exist (tests); every call goes to this one's context.
  void MakeCurrent() {
    // The pointer is shared by all cores and mirrors OpenAL's own state, so switching contexts
    // anywhere else would make this shortcut wrong.
    if (current_ == this) return;
    alcMakeContextCurrent(context_);
    current_ = this;
  }

  // The clip is kept alive with its buffer, so a cached pointer never names another clip.
  ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = buffers_.find(clip.get()); it != buffers_.end()) return it->second.buffer;
    MakeCurrent();
    // Clears any older error, so the check below speaks only for this upload.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const auto frames = static_cast<ALsizei>(clip->samples.size());
    if (float_samples_) {
      alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, clip->samples.data(),
                   frames * static_cast<ALsizei>(sizeof(float)), clip->sample_rate);
    } else {
      // Without float support the samples become 16-bit. Clamping first stops loud samples from
      // overflowing: 1.2 gives 32767, 0.5 gives 16384 and -1.0 gives -32767.
      std::vector<std::int16_t> pcm(clip->samples.size());
      std::transform(clip->samples.begin(), clip->samples.end(), pcm.begin(), [](float s) {
        return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
      });
      alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(),
                   frames * static_cast<ALsizei>(sizeof(std::int16_t)), clip->sample_rate);
    }
    if (alGetError() != AL_NO_ERROR) {
      LogError("audio: the device refused the clip \"" + clip->name + "\"");
      alDeleteBuffers(1, &buffer);
      buffer = 0;
    }
    // A refused clip is cached too, as buffer 0, so it is logged once and not uploaded again.
    buffers_[clip.get()] = {clip, buffer};
    return buffer;
  }

 private:
  struct Entry {
    std::shared_ptr<const AudioClip> clip;
    ALuint buffer;
  };

  static inline AlCore* current_ = nullptr;
  ALCdevice* device_;
  ALCcontext* context_;
  bool float_samples_ = false;
  std::map<const AudioClip*, Entry> buffers_;
};

// A source of 0 marks a voice that got none from the device; its methods then return early and it
// reports not playing, at position 0.
class AlVoice final : public AudioVoice {
 public:
  explicit AlVoice(std::shared_ptr<AlCore> core) : core_(std::move(core)) {
    core_->MakeCurrent();
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) {
      LogError("audio: the device has no free source; this sound stays silent");
      source_ = 0;
    }
    SettingsChanged();
  }
  ~AlVoice() override {
    if (!source_) return;
    core_->MakeCurrent();
    alSourceStop(source_);
    // Detaches the buffer, which OpenAL will not delete while a source still uses it.
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
  }

 private:
  void ClipChanged() override {
    if (!source_) return;
    core_->MakeCurrent();
    // Buffer 0 detaches whatever the source held, which covers both no clip and a refused one.
    // OpenAL rejects this change on a playing or paused source.
    const ALuint buffer = Clip() ? core_->BufferFor(Clip()) : 0;
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer));
  }
  void SettingsChanged() override {
    if (!source_) return;
    core_->MakeCurrent();
    alSourcef(source_, AL_GAIN, DeviceGain());
    alSourcef(source_, AL_PITCH, DevicePitch());
    alSourcei(source_, AL_LOOPING, Loop() ? AL_TRUE : AL_FALSE);
  }
  void StartFromBeginning() override {
    if (!source_) return;
    core_->MakeCurrent();
    // Rewinding first makes a paused source start over too, where play alone would resume it.
    alSourceRewind(source_);
    alSourcePlay(source_);
  }
  void Halt() override {
    if (!source_) return;
    core_->MakeCurrent();
    alSourceRewind(source_);
  }
  bool Playing() const override {
    if (!source_) return false;
    core_->MakeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }
  double Position() const override {
    if (!source_) return 0.0;
    core_->MakeCurrent();
    ALfloat seconds = 0;
    alGetSourcef(source_, AL_SEC_OFFSET, &seconds);
    return seconds;
  }

  std::shared_ptr<AlCore> core_;
  ALuint source_ = 0;
};

class DeviceOutput : public AudioOutput {
 public:
  explicit DeviceOutput(std::shared_ptr<AlCore> core) : core_(std::move(core)) {}
  bool IsSilent() const override { return false; }
  std::unique_ptr<AudioVoice> CreateVoice() override { return std::make_unique<AlVoice>(core_); }
  // Nothing to do: OpenAL mixes for a real device on its own.
  void Advance(double) override {}

 protected:
  // The whole device stops mixing, so every source keeps its place and its playing state.
  void PausedChanged() override {
    ALCdevice* device = core_->Device();
    // Without this extension the pause does not reach the device.
    if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device") != ALC_TRUE) return;
    const char* name = Paused() ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT";
    auto call = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, name));
    if (call) call(device);
  }

  std::shared_ptr<AlCore> core_;
};

class AlLoopbackOutput final : public LoopbackOutput {
 public:
  AlLoopbackOutput(std::shared_ptr<AlCore> core, int rate, LPALCRENDERSAMPLESSOFT render)
      : core_(std::move(core)), rate_(rate), render_(render) {}
  bool IsSilent() const override { return false; }
  std::unique_ptr<AudioVoice> CreateVoice() override { return std::make_unique<AlVoice>(core_); }
  int SampleRate() const override { return rate_; }
  const std::vector<float>& LastMix() const override { return mix_; }

  void Advance(double seconds) override {
    // Cleared before the early returns, so LastMix is empty after a paused or too short step. The
    // negated test also turns away NaN.
    mix_.clear();
    if (!(seconds > 0) || Paused()) return;
    // Carry the fraction of a frame so 1/60 s steps add up exactly.
    pending_ += seconds * rate_;
    // At 44100 Hz a step of 0.125 s is 5512.5 frames: 5512 are rendered and 0.5 is kept, so the
    // next such step renders 5513.
    const auto frames = static_cast<ALCsizei>(std::floor(pending_));
    pending_ -= frames;
    if (frames <= 0) return;
    core_->MakeCurrent();
    // Two interleaved floats per frame, for the stereo format the context was opened with.
    mix_.resize(static_cast<std::size_t>(frames) * 2);
    render_(core_->Device(), mix_.data(), frames);
  }

 private:
  std::shared_ptr<AlCore> core_;
  int rate_;
  LPALCRENDERSAMPLESSOFT render_;
  double pending_ = 0.0;
  std::vector<float> mix_;
};

// Takes over the device even on failure, when it closes it, so callers just return on null.
std::shared_ptr<AlCore> MakeCore(ALCdevice* device, const ALCint* attributes) {
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context) {
    alcCloseDevice(device);
    return nullptr;
  }
  return std::make_shared<AlCore>(device, context);
}

}  // namespace

std::unique_ptr<AudioOutput> OpenDeviceOutput() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return nullptr;
  auto core = MakeCore(device, nullptr);
  if (!core) return nullptr;
  return std::make_unique<DeviceOutput>(std::move(core));
}

std::unique_ptr<AudioOutput> OpenAudioOutput(bool silent) {
  if (!silent) {
    if (auto device = OpenDeviceOutput()) return device;
    LogInfo("audio: no sound device could be opened; playing silently");
  }
  return MakeSilentOutput();
}

std::unique_ptr<LoopbackOutput> OpenLoopbackOutput(int sample_rate) {
  // The null device asks about the library itself, as no device is open yet.
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return nullptr;
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto render =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !supported || !render) return nullptr;
  ALCdevice* device = open(nullptr);
  if (!device) return nullptr;
  // No core owns the device yet, so a refused format has to close it here.
  if (supported(device, sample_rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
    alcCloseDevice(device);
    return nullptr;
  }
  // Name and value pairs ended by 0. They must match the format checked above and the buffer size
  // used in Advance.
  const ALCint attributes[] = {ALC_FREQUENCY,
                               sample_rate,
                               ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               0};
  auto core = MakeCore(device, attributes);
  if (!core) return nullptr;
  return std::make_unique<AlLoopbackOutput>(std::move(core), sample_rate, render);
}

}  // namespace hd
