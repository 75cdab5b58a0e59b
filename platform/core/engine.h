#pragma once
// The engine: owns the scene's objects, runs the frame loop (fixed 0.02 s physics steps,
// frames of fixed 1/60 s when headless), timed sequences and delayed calls, deferred removal
// and scene loads by build index.
//
// One frame: pending first-frame steps -> physics steps due (behaviours, then the physics
// systems, which deliver trigger and contact events) -> each-frame steps -> sequences and
// delayed calls that are due -> end of frame (removals, a requested scene load, systems'
// end-of-frame work such as committing the profile).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/reflect.h"
#include "platform/time/sequence.h"

namespace hd {

class ProfileStore;
class AudioOutput;
class ClipLibrary;

// A subsystem that runs alongside the behaviours (physics, rendering, audio, services).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void ComponentAdded(Component&) {}
  virtual void ComponentRemoved(Component&) {}
  // The component's own switch or its object's activity may have changed (live objects only).
  virtual void ComponentActivityChanged(Component&) {}
  virtual void PhysicsStep(float /*dt*/) {}  // after the behaviours' physics steps
  virtual void FrameStart() {}
  virtual void FrameEnd() {}
};

struct EngineOptions {
  bool headless = true;
  std::uint64_t seed = 0;
};

class Engine {
 public:
  static constexpr double kFixedStep = 0.02;
  static constexpr double kHeadlessFrame = 1.0 / 60.0;

  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const EngineOptions& options() const { return options_; }

  // ---- services the owner plugs in ----
  void SetAssets(std::shared_ptr<AssetLibrary> assets) { assets_ = std::move(assets); }
  AssetLibrary& assets() { return *assets_; }
  // With no store set the engine keeps an in-memory one.
  void SetProfile(ProfileStore* store);
  ProfileStore& profile();
  void SetAudio(AudioOutput* output, ClipLibrary* clips);
  // With none set the engine keeps a silent output and a library of the assets' sounds/.
  AudioOutput& audio();
  ClipLibrary& clips();
  RandomSource& random() { return random_; }
  void AddSystem(EngineSystem* system);
  void RemoveSystem(EngineSystem* system);
  template <class T>
  T* FindSystem() const {
    for (auto* s : systems_) {
      if (auto* t = dynamic_cast<T*>(s)) return t;
    }
    return nullptr;
  }

  // ---- clock ----
  double time() const { return time_; }
  float deltaTime() const { return static_cast<float>(delta_); }
  static constexpr float fixedDeltaTime() { return static_cast<float>(kFixedStep); }
  // Frames begun so far; frameIndex() is the running frame's index (-1 before the first).
  std::int64_t frameCount() const { return frame_ + 1; }
  std::int64_t frameIndex() const { return frame_; }
  // Runs one frame. Headless frames last 1/60 s whatever `dt` says.
  void Step(double dt = kHeadlessFrame);
  void RunFrames(int count);

  // ---- objects ----
  // A new empty object at the scene root (or under parent), live at once.
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // A copy of a template at a world position and rotation; its behaviours are created now
  // and get their first-frame step at the start of the next frame. Null for an empty
  // template; a broken one is logged and gives null.
  GameObject* Instantiate(const Template& tmpl, const glm::vec3& position,
                          const glm::quat& rotation, Transform* parent = nullptr);
  // Removal takes effect at the end of the frame (or of the first frame after `delay`).
  void Destroy(GameObject* object, float delay = 0.0f);
  void Destroy(Component* component);
  void KeepAcrossLoads(GameObject& object);
  GameObject* FindActiveByName(std::string_view name) const;
  // Object at "Root/Child/..." from the scene root, active or not.
  GameObject* FindByPath(std::string_view path) const;
  std::vector<GameObject*> RootObjects() const;
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  // Behaviours in creation order, for tests and tools.
  template <class T>
  T* FindBehaviour() const {
    for (auto* b : behaviours_) {
      if (auto* t = dynamic_cast<T*>(b)) return t;
    }
    return nullptr;
  }

  // ---- scenes ----
  // Replaces the scene at the end of this frame; objects kept across loads stay.
  void LoadScene(int build_index);
  // Replaces the scene now (before the first frame, or from tests); throws SceneError.
  void LoadSceneNow(int build_index);
  // Registers the scene under build_index (tests build scenes in code) and loads it now.
  void LoadSceneFromJson(const nlohmann::json& scene, const std::string& where,
                         int build_index = 0);
  int activeSceneIndex() const { return active_scene_; }
  // Builds a scene or a template with no hooks and throws it away: checks a file without
  // running anything. Throws SceneError.
  void ValidateScene(int build_index);
  void ValidateTemplate(const std::string& name);
  // A scene load that failed at the end of a frame stops the engine: nothing more runs and
  // the profile's pending writes are not committed.
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }

  // ---- input between frames ----
  // Calls the named operation on every live, enabled behaviour that has it (button presses).
  // Returns how many received it.
  int SendCommand(std::string_view operation, const OperationArg& arg = {});

  // ---- engine plumbing used by objects, components and behaviours ----
  void ActivateComponent(Component& c);
  void DeactivateComponent(Component& c);
  // Tells the systems that c may have been switched on or off.
  void ActivityChanged(Component& c);
  void ComponentAdded(Component& c);
  void StartSequence(Behaviour& owner, Sequence sequence);
  void StopSequences(Behaviour& owner);
  void Schedule(Behaviour& owner, std::string_view operation, float delay);
  void CancelScheduled(Behaviour& owner, std::string_view operation);
  bool IsScheduled(const Behaviour& owner, std::string_view operation) const;
  // Adopts objects a loader built (hooks not yet live) and makes them live in order.
  void AdoptAndCreate(const std::vector<GameObject*>& roots);
  GameObject* NewObjectForLoader(std::string name);  // owned by the engine, hooks off

 private:
  struct RunningSequence {
    Ref<Behaviour> owner;
    Sequence::Handle handle;
  };
  struct ScheduledCall {
    Ref<Behaviour> owner;
    std::string operation;
    double start;
    std::int64_t frame;
    double delay;
  };
  struct DelayedDestroy {
    Ref<GameObject> object;
    double start;
    std::int64_t frame;
    double delay;
  };

  // Calls f on each activated behaviour in creation order, skipping ones created after the
  // walk began; f may switch behaviours on and off.
  template <class F>
  void ForLiveBehaviours(F&& f);
  void AddLive(Behaviour& b);
  void RemoveLive(Behaviour& b);
  void RunFirstFrameSteps();
  void RunSequencesAndCalls();
  void EndOfFrame();
  void DestroyPending();
  void MarkForDestroy(GameObject& o);
  void TearDown(GameObject& o);
  template <class List, class Dead, class Get, class Seq>
  void EraseDead(List& list, Dead& dead, Get get, Seq seq);
  bool Due(double start, std::int64_t frame, double delay) const;
  void ReplaceScene(const SceneSource& source, int build_index);

  EngineOptions options_;
  std::shared_ptr<AssetLibrary> assets_;
  std::unique_ptr<ProfileStore> own_profile_;
  ProfileStore* profile_ = nullptr;
  std::unique_ptr<AudioOutput> own_audio_;
  std::unique_ptr<ClipLibrary> own_clips_;
  AudioOutput* audio_ = nullptr;
  ClipLibrary* clips_ = nullptr;
  RandomSource random_;
  std::vector<EngineSystem*> systems_;

  double time_ = 0.0;
  double delta_ = kHeadlessFrame;
  std::int64_t frame_ = 0;
  std::int64_t physics_steps_ = 0;
  bool frame_running_ = false;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Behaviour*> behaviours_;
  // The activated behaviours, by creation order: the per-step walks visit only these, as most
  // of a scene (the levels not being played) sits switched off.
  std::vector<Behaviour*> live_;
  std::uint64_t live_changes_ = 0;
  std::uint64_t next_order_ = 1;
  std::vector<Ref<Behaviour>> first_frame_queue_;
  std::vector<RunningSequence> sequences_;
  std::vector<ScheduledCall> calls_;
  std::vector<DelayedDestroy> delayed_destroys_;
  std::vector<Ref<Component>> component_destroys_;
  std::vector<Ref<GameObject>> pending_destroys_;
  // Torn down in this frame's removals, still in the lists until EraseDead.
  std::vector<GameObject*> dead_objects_;
  std::vector<Behaviour*> dead_behaviours_;
  std::uint64_t next_object_seq_ = 1;

  int active_scene_ = -1;
  int pending_scene_ = -1;
  std::string failure_;
};

}  // namespace hd
