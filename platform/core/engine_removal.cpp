// End-of-frame removal: what Destroy marked goes, components first, then whole subtrees,
// with their hooks in a fixed order (deactivation of every doomed subtree, then destruction
// parent first).
#include "platform/core/engine.h"

#include <algorithm>

#include "platform/core/subtree.h"

namespace hd {

void Engine::Destroy(GameObject* object, float delay) {
  if (!object) return;
  if (delay > 0.0f) {
    scheduler_.DestroyLater(*object, delay);
    return;
  }
  MarkForDestroy(*object);
}

void Engine::Destroy(Component* component) {
  if (component) component_destroys_.emplace_back(component);
}

void Engine::MarkForDestroy(GameObject& o) {
  if (o.destroy_pending_) return;
  o.destroy_pending_ = true;
  GameObject::StructureChanged();  // lookups skip objects on their way out
  pending_destroys_.emplace_back(&o);
}

void Engine::DestroyPending() {
  // Single components first.
  for (auto& ref : component_destroys_) {
    Component* c = ref.Get();
    if (!c) continue;
    GameObject::StructureChanged();
    GameObject& o = c->gameObject();
    DeactivateComponent(*c);
    if (auto* b = detail::ComponentCast<Behaviour>(c); b && b->created_) b->OnDestroyed();
    for (auto* s : systems_) s->ComponentRemoved(*c);
    c->ReleaseRefs();
    if (auto* b = detail::ComponentCast<Behaviour>(c)) {
      RemoveLive(*b);
      std::erase(behaviours_, b);
    }
    std::erase_if(o.components_, [c](const auto& p) { return p.get() == c; });
  }
  component_destroys_.clear();
  if (pending_destroys_.empty()) return;
  // Marks made by the hooks below wait for the next end of frame.
  std::vector<Ref<GameObject>> pending;
  pending.swap(pending_destroys_);

  // Topmost doomed objects, in creation order; their subtrees go with them.
  std::vector<GameObject*> tops;
  for (auto& ref : pending) {
    GameObject* o = ref.Get();
    if (!o) continue;
    bool under_doomed = false;
    for (Transform* p = o->transform().parent(); p; p = p->parent()) {
      if (p->gameObject().destroy_pending_) under_doomed = true;
    }
    if (!under_doomed) tops.push_back(o);
  }
  std::sort(tops.begin(), tops.end(),
            [](const GameObject* a, const GameObject* b) { return a->seq_ < b->seq_; });
  for (GameObject* top : tops) {
    if (top->activeInHierarchy() && top->hooks_live_) top->RunDeactivation();
  }
  for (GameObject* top : tops) {
    if (Transform* p = top->transform().parent()) p->DropChild(top->transform());
    ForEachInSubtree(*top, [this](GameObject& o) { TearDown(o); });
  }
  // Torn-down components read as dead until their objects are freed just below. Both lists
  // are compacted only from the first torn-down entry on: what dies is mostly recent.
  EraseDead(
      behaviours_, dead_behaviours_, [](const Behaviour* b) { return b; },
      [](const Behaviour* b) { return b->order_; });
  EraseDead(
      objects_, dead_objects_, [](const std::unique_ptr<GameObject>& o) { return o.get(); },
      [](const GameObject* o) { return o->seq_; });
}

// Removes the torn-down entries of a list kept in creation order. A few are found by binary
// search and the rest shifted down (no walk over every entry: what dies in a frame is mostly
// a handful of recent effects); a scene's worth goes by one pass.
template <class List, class Dead, class Get, class Seq>
void Engine::EraseDead(List& list, Dead& dead, Get get, Seq seq) {
  if (dead.empty()) return;
  if (dead.size() * 16 > list.size()) {
    std::erase_if(list, [&](const auto& e) { return !get(e)->IsAlive(); });
    dead.clear();
    return;
  }
  std::sort(dead.begin(), dead.end(), [&](auto* a, auto* b) { return seq(a) < seq(b); });
  auto w = list.begin();
  auto r = list.begin();
  for (auto* d : dead) {
    auto at = std::lower_bound(r, list.end(), seq(d),
                               [&](const auto& e, std::uint64_t s) { return seq(get(e)) < s; });
    if (at == list.end() || get(*at) != d) continue;
    w = w == r ? at : std::move(r, at, w);  // nothing removed yet: the front stays put
    r = at + 1;
  }
  w = std::move(r, list.end(), w);
  list.erase(w, list.end());
  dead.clear();
}

void Engine::TearDown(GameObject& o) {
  GameObject::StructureChanged();
  o.destroy_pending_ = true;
  dead_objects_.push_back(&o);
  for (auto& c : o.components_) {
    if (auto* b = detail::ComponentCast<Behaviour>(c.get()); b && b->created_ && o.hooks_live_)
      b->OnDestroyed();
  }
  for (auto& c : o.components_) {
    for (auto* s : systems_) s->ComponentRemoved(*c);
    if (auto* b = detail::ComponentCast<Behaviour>(c.get())) {
      scheduler_.StopSequences(*b);
      RemoveLive(*b);
      dead_behaviours_.push_back(b);
    }
    c->ReleaseRefs();
  }
  o.transform().ReleaseRefs();
  o.ReleaseRefs();
}

}  // namespace hd
