/*
 * Links a game object's sound to the engine: a voice comes from the engine's audio output the
 * first time something needs it, and clip names in scene data become clips from the engine's
 * library.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/clip_library.h"
#include "platform/core/engine.h"

namespace hd {

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
  t.Operation("Play", &AudioSource::Play).Operation("Stop", &AudioSource::Stop);
}

AudioVoice& AudioSource::voice() {
  if (!voice_) voice_ = engine().audio().CreateVoice();
  return *voice_;
}

void FieldCodec<std::shared_ptr<const AudioClip>>::Read(const nlohmann::json& v,
                                                        std::shared_ptr<const AudioClip>& out,
                                                        LoadContext& ctx, const std::string& p) {
  out = nullptr;
  if (v.is_null()) return;  // a source without a clip is silent
  if (!v.is_string()) ctx.Expected(p, "a sound name or null", v);
  auto* engine = static_cast<Engine*>(ctx.Service(typeid(Engine)));
  // With no Engine in the load context the clip stays null and ends in the same failure as a bad
  // recipe.
  out = engine ? engine->clips().Get(v.get<std::string>()) : nullptr;
  if (!out) ctx.Fail(p, "no usable sound recipe named '" + v.get<std::string>() + "'");
}

}  // namespace hd
