#pragma once
// Internal to the renderer: the components the scene pass draws or moves on, kept up to date
// from the engine's component hooks instead of a walk over every object each frame.
//
// Each list holds what is switched on (and what was switched since the last Refresh) in the
// engine's object order, then each object's component order: the order a walk over the
// scene meets them in, so draws and simulation steps keep theirs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"

namespace hd {

class Animator;
class Camera;
class Light;
class MeshRenderer;
class Outline;
class ParticleSystem;
class RenderSettings;

class RenderList : public EngineSystem {
 public:
  struct Entry {
    Component* component = nullptr;
    // What it is to the scene pass; a mesh renderer is only that.
    MeshRenderer* mesh = nullptr;
    Animator* animator = nullptr;
    ParticleSystem* particles = nullptr;
    Outline* outline = nullptr;
    Light* light = nullptr;
    Camera* camera = nullptr;
    RenderSettings* settings = nullptr;

   private:
    friend class RenderList;
    std::uint64_t object = 0;  // its object's creation number
    std::uint64_t order = 0;   // its arrival, which is also its place among its object's
    unsigned listed = 0;       // the lists that hold it now, by bit
  };

  RenderList() = default;
  ~RenderList() override;
  RenderList(const RenderList&) = delete;
  RenderList& operator=(const RenderList&) = delete;

  // Follows `engine` from now on, starting from the objects it holds, and leaves the engine
  // followed before. The engine must outlive the list or be left first.
  void Follow(Engine& engine);
  void Leave();
  const Engine* following() const { return engine_; }

  void ComponentAdded(Component& c) override;
  void ComponentRemoved(Component& c) override;
  void ComponentActivityChanged(Component& c) override;

  // Drops what is switched off and restores the order after arrivals; call before reading.
  void Refresh();
  // Entries may sit on objects waiting for removal: Shown() tells.
  const std::vector<Entry*>& meshes() const { return lists_[kMeshes].entries; }
  // Animators, particle systems, outlines and lights.
  const std::vector<Entry*>& driven() const { return lists_[kDriven].entries; }
  // The first enabled camera (settings) of an object that is shown, where it is the object's
  // first component of its type; null when there is none.
  Camera* camera() const;
  RenderSettings* settings() const;

  // Enabled, on an active object, and the object not waiting for removal.
  static bool Shown(const Component& c);

 private:
  enum Kind { kMeshes, kDriven, kCameras, kSettings, kKinds };
  struct List {
    std::vector<Entry*> entries;
    std::size_t sorted = 0;  // the front part already in order; arrivals follow it
    bool unsorted = false;   // an arrival belongs before an earlier one
  };

  void Track(Component& c);
  void Relist(Entry& e);

  Engine* engine_ = nullptr;
  std::uint64_t next_order_ = 1;
  std::unordered_map<const Component*, std::unique_ptr<Entry>> entries_;
  List lists_[kKinds];
  // Removed while listed: kept until Refresh takes them out of the lists.
  std::vector<std::unique_ptr<Entry>> removed_;
};

}  // namespace hd
