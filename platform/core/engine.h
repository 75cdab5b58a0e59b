#pragma once
// The engine: owns the scene's objects, runs the frame loop (fixed 0.02 s physics steps,
// frames of fixed 1/60 s when headless), timed sequences and delayed calls (its scheduler),
// deferred removal and scene loads by build index. Its sources: engine.cpp (services, the
// frame, activation), engine_scenes.cpp (objects, loads), engine_removal.cpp (removal).
//
// One frame: pending first-frame steps -> physics steps due (behaviours, then the physics
// systems, which deliver trigger and contact events) -> each-frame steps -> sequences and
// delayed calls that are due -> end of frame (removals, a requested scene load, systems'
// end-of-frame work such as committing the profile).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/engine_system.h"
#include "platform/core/random.h"
#include "platform/core/reflect.h"
#include "platform/core/scene_builder.h"
#include "platform/time/scheduler.h"

namespace hd {

class ProfileStore;
class AudioOutput;
class ClipLibrary;

struct EngineOptions {
  bool headless = true;
  std::uint64_t seed = 0;
};

class Engine : private BuildHost {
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
  double time() const { return clock_.time; }
  float deltaTime() const { return static_cast<float>(delta_); }
  static constexpr float fixedDeltaTime() { return static_cast<float>(kFixedStep); }
  // Frames begun so far; frameIndex() is the running frame's index (-1 before the first).
  std::int64_t frameCount() const { return clock_.frame + 1; }
  std::int64_t frameIndex() const { return clock_.frame; }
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
  // Children of objects described as switched off wait as descriptions until they are
  // switched on (off by default; checks and validation always build everything).
  void SetDeferSwitchedOff(bool on) { defer_switched_off_ = on; }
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

  // Sequences and delayed calls; behaviours reach it through their own methods.
  Scheduler& scheduler() { return scheduler_; }

 private:
  // Plumbing for objects and components as they are added, switched and built.
  friend class GameObject;
  friend class Component;
  friend class Behaviour;
  friend class Transform;
  void ActivateComponent(Component& c);
  void DeactivateComponent(Component& c);
  // Tells the systems that c may have been switched on or off.
  void ActivityChanged(Component& c);
  void ComponentAdded(Component& c);
  void TransformChanged(Transform& t);
  void ComponentChanged(Component& c);

  // BuildHost: what the scene builder asks of the engine.
  AssetLibrary& BuildAssets() override { return *assets_; }
  GameObject* NewInertObject(std::string name) override;
  void DiscardInert(GameObject& object) override { MarkForDestroy(object); }
  void* BuildService(std::type_index type) override;
  bool DefersSwitchedOff() const override { return defer_switched_off_; }
  std::pair<std::uint64_t, std::uint64_t> ReserveNumbers(std::uint64_t count) override;
  std::uint64_t BoundOfObjects(const nlohmann::json& data,
                               const std::shared_ptr<const nlohmann::json>& file,
                               int depth) override;
  // Builds parent's waiting child `index` with its set-aside numbers, keeping the object and
  // behaviour lists in creation order; null when it cannot be built (logged).
  GameObject* BuildWaitingChild(GameObject& parent, std::size_t index);
  // Makes the objects a build made live, in order.
  void AdoptAndCreate(const std::vector<GameObject*>& roots);

  // Calls f on each behaviour of `list` (a creation-ordered list of activated ones) in order,
  // skipping ones created after the walk began; f may switch behaviours on and off.
  template <class F>
  void ForLiveBehaviours(const std::vector<Behaviour*>& list, F&& f);
  void AddLive(Behaviour& b);
  void RemoveLive(Behaviour& b);
  void RunFirstFrameSteps();
  void EndOfFrame();
  void DestroyPending();
  void MarkForDestroy(GameObject& o);
  void TearDown(GameObject& o);
  template <class List, class Dead, class Get, class Seq>
  void EraseDead(List& list, Dead& dead, Get get, Seq seq);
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

  FrameTime clock_;  // frame -1: no frame has run yet, a scene loaded now gets the next
  double delta_ = kHeadlessFrame;
  std::int64_t physics_steps_ = 0;
  bool frame_running_ = false;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Behaviour*> behaviours_;
  // The activated behaviours, by creation order: the per-step walks visit only these, as most
  // of a scene (the levels not being played) sits switched off.
  std::vector<Behaviour*> live_;
  // The same for the ones whose types declare a physics-step or a frame hook.
  std::vector<Behaviour*> live_steps_;
  std::vector<Behaviour*> live_frames_;
  std::uint64_t live_changes_ = 0;
  std::uint64_t next_order_ = 1;
  std::vector<Ref<Behaviour>> first_frame_queue_;
  Scheduler scheduler_{clock_};
  std::vector<Ref<Component>> component_destroys_;
  std::vector<Ref<GameObject>> pending_destroys_;
  // Torn down in this frame's removals, still in the lists until EraseDead.
  std::vector<GameObject*> dead_objects_;
  std::vector<Behaviour*> dead_behaviours_;
  std::uint64_t next_object_seq_ = 1;

  bool defer_switched_off_ = false;
  // Bounds of waiting descriptions, each level's counted once; the file is kept so that its
  // addresses stay its own.
  struct KnownBound {
    std::shared_ptr<const nlohmann::json> file;
    std::uint64_t bound = 0;
  };
  std::map<std::pair<const nlohmann::json*, int>, KnownBound> known_bounds_;
  int active_scene_ = -1;
  int pending_scene_ = -1;
  std::string failure_;
};

}  // namespace hd
