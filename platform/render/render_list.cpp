/*
 * Keeps the components the renderer cares about in one list per kind, updated by the engine's
 * notifications instead of a walk over the scene. Entries are owned by entries_ while the lists
 * hold plain pointers to them. Arrivals are appended at once, but sorting and dropping wait for
 * Refresh, which therefore has to run before the lists are read as current. Entries of removed
 * components are parked in removed_ until then, so that no list pointer dangles.
 */
#include "platform/render/render_list.h"

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/outline.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"

namespace hd {

RenderList::~RenderList() {
  // Unregisters from the engine, which would otherwise keep a pointer to a destroyed system.
  Leave();
}

void RenderList::Follow(Engine& engine) {
  if (engine_ == &engine) return;
  Leave();
  engine_ = &engine;
  engine.AddSystem(this);
  // Components that existed before registration are picked up here.
  for (const auto& o : engine.objects()) {
    for (const auto& c : o->components()) Track(*c);
  }
}

void RenderList::Leave() {
  if (engine_) engine_->RemoveSystem(this);
  engine_ = nullptr;
  for (List& l : lists_) {
    l.entries.clear();
    l.sorted = 0;
    l.unsorted = false;
  }
  entries_.clear();
  removed_.clear();
}

bool RenderList::Shown(const Component& c) {
  // The queries below test this again, as a component may have been switched off since the last
  // Refresh.
  const GameObject& o = c.gameObject();
  return c.enabled() && o.activeInHierarchy() && !o.destroyPending();
}

void RenderList::Track(Component& c) {
  auto e = std::make_unique<Entry>();
  e->component = &c;
  // The same tests, in the same order, as a walk over the scene would make.
  if (auto* m = dynamic_cast<MeshRenderer*>(&c)) {
    e->mesh = m;
  } else {
    e->animator = dynamic_cast<Animator*>(&c);
    e->particles = dynamic_cast<ParticleSystem*>(&c);
    e->outline = dynamic_cast<Outline*>(&c);
    e->light = dynamic_cast<Light*>(&c);
  }
  e->camera = dynamic_cast<Camera*>(&c);
  e->settings = dynamic_cast<RenderSettings*>(&c);
  if (!e->mesh && !e->animator && !e->particles && !e->outline && !e->light && !e->camera &&
      !e->settings)
    return;
  // The sort key: objects by seq, then components of one object in the order they were tracked.
  e->object = c.gameObject().seq();
  e->order = next_order_++;
  Entry& entry = *e;
  // The map takes over the pointer, not the Entry, so `entry` and the addresses in the lists stay
  // valid.
  entries_[&c] = std::move(e);
  Relist(entry);
}

// Lists the entry wherever it belongs and is not yet; Refresh drops it again if it turns out
// to be switched off.
void RenderList::Relist(Entry& e) {
  // A slot's position is both the index into lists_ and the bit in `listed`, so slot 2, the
  // camera, uses bit 4. The order has to match the kind constants.
  const bool in[kKinds] = {e.mesh != nullptr, e.animator || e.particles || e.outline || e.light,
                           e.camera != nullptr, e.settings != nullptr};
  for (int k = 0; k < kKinds; ++k) {
    const unsigned bit = 1u << k;
    if (!in[k] || (e.listed & bit)) continue;
    List& l = lists_[k];
    if (!l.entries.empty()) {
      // Comparing with the last entry is enough to notice disorder: object 4 arriving after object
      // 9 marks the list. That entry may belong to a removed component, whose key must still be
      // readable.
      const Entry& last = *l.entries.back();
      if (last.object > e.object || (last.object == e.object && last.order > e.order))
        l.unsorted = true;
    }
    l.entries.push_back(&e);
    e.listed |= bit;
  }
}

void RenderList::ComponentAdded(Component& c) {
  Track(c);
}

void RenderList::ComponentActivityChanged(Component& c) {
  if (auto it = entries_.find(&c); it != entries_.end()) Relist(*it->second);
}

void RenderList::ComponentRemoved(Component& c) {
  auto it = entries_.find(&c);
  if (it == entries_.end()) return;
  // Listed entries stay readable until Refresh takes them out of the lists.
  it->second->component = nullptr;
  // An entry in no list is not parked and is freed by the erase below.
  if (it->second->listed) removed_.push_back(std::move(it->second));
  entries_.erase(it);
}

void RenderList::Refresh() {
  const auto before = [](const Entry* a, const Entry* b) {
    return a->object != b->object ? a->object < b->object : a->order < b->order;
  };
  for (int k = 0; k < kKinds; ++k) {
    List& l = lists_[k];
    if (l.unsorted) {  // arrivals are few and the rest is in order: sort them and merge
      // Entries leave a list only in Refresh or Leave, so the first `sorted` ones are still in
      // order. With 100 of them and 3 arrivals, only the 3 are sorted before the merge.
      const auto middle = l.entries.begin() + static_cast<std::ptrdiff_t>(l.sorted);
      std::sort(middle, l.entries.end(), before);
      std::inplace_merge(l.entries.begin(), middle, l.entries.end(), before);
      l.unsorted = false;
    }
    const unsigned bit = 1u << k;
    std::erase_if(l.entries, [bit](Entry* e) {
      if (e->component && e->component->isActiveAndEnabled()) return false;
      // Clearing the bit lets Relist add the entry again when the component is switched back on.
      e->listed &= ~bit;
      return true;
    });
    l.sorted = l.entries.size();
  }
  // Only now, since the lists pointed to these entries until the loop above dropped them.
  removed_.clear();
}

Camera* RenderList::camera() const {
  for (const Entry* e : lists_[kCameras].entries) {
    // The first shown camera in scene order wins, and only if it is the one its object's
    // GetComponent returns.
    if (e->component && Shown(*e->component) &&
        e->component->gameObject().GetComponent<Camera>() == e->camera)
      return e->camera;
  }
  return nullptr;
}

RenderSettings* RenderList::settings() const {
  for (const Entry* e : lists_[kSettings].entries) {
    if (e->component && Shown(*e->component) &&
        e->component->gameObject().GetComponent<RenderSettings>() == e->settings)
      return e->settings;
  }
  return nullptr;
}

}  // namespace hd
