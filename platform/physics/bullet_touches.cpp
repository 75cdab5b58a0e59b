// The touching pairs after a step, read back from Bullet's contact manifolds, and the
// collider a Bullet object and child index stand for.
#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/bullet_scene.h"

namespace hd::physics {

namespace {

// A new pair starts only once the shapes meet; Bullet also keeps points a little apart.
constexpr float kStartDistance = 0.0f;

}  // namespace

ColliderEntry* BulletScene::Resolve(const Participant* p, int child, const btVector3& at,
                                    bool& guessed) const {
  if (!p) return nullptr;
  if (p->collider) return p->collider;
  const BodyEntry* b = p->body;
  if (!b || b->children.empty()) return nullptr;
  if (child >= 0 && child < static_cast<int>(b->children.size())) return b->children[child];
  if (b->children.size() == 1) return b->children[0];
  // No child index from Bullet: take the first child whose box holds the point.
  guessed = true;  // from where the colliders are now
  const glm::vec3 q = ToGlm(at);
  for (ColliderEntry* c : b->children) {
    Bounds box = c->collider->bounds();
    box.extents += glm::vec3(0.05f);
    if (box.Contains(q)) return c;
  }
  return b->children[0];
}

// Before a step: which remembered manifolds Bullet will pass over (both objects asleep).
void BulletScene::MarkResting() {
  if (memo_layout_ != layout_) return;
  for (ManifoldMemo& m : memo_) {
    if (m.manifold) m.resting = !m.a->isActive() && !m.b->isActive();
  }
}

void BulletScene::CollectTouches(const PairTracker& tracker, std::vector<Touch>& touches) const {
  // Each pair is represented by its deepest point (the first one found among equals). A
  // manifold holds only a few points, so it keeps its own best per pair and the rest are
  // never converted.
  std::vector<TouchCandidate>& found = candidates_;
  found.clear();
  const bool memo_valid = memo_layout_ == layout_;
  next_found_.clear();
  const int manifolds = world_.dispatcher().getNumManifolds();
  // Kept by the manifold's place in Bullet's list, which holds until manifolds come or go;
  // a manifold found in another place is simply resolved again.
  const auto slots = static_cast<std::size_t>(manifolds);
  // Grown by doubling, as pushing would: manifolds come and go by a few at a time.
  if (next_memo_.capacity() < slots) next_memo_.reserve(std::max(slots, 2 * next_memo_.capacity()));
  next_memo_.assign(slots, ManifoldMemo{});
  std::size_t order = 0;
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = world_.dispatcher().getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const std::size_t first = found.size();
    const std::size_t base = order;
    const ManifoldMemo* memo =
        memo_valid && static_cast<std::size_t>(i) < memo_.size() ? &memo_[i] : nullptr;
    if (memo && memo->manifold == m && memo->resting && memo->a == o0 && memo->b == o1) {
      for (std::uint32_t k = 0; k < memo->count; ++k) {
        TouchCandidate c = memo_found_[memo->begin + k];
        c.order += base;
        found.push_back(c);
      }
      order += memo->accepted;
    } else {
      const auto* p0 = static_cast<const Participant*>(o0->getUserPointer());
      const auto* p1 = static_cast<const Participant*>(o1->getUserPointer());
      bool guessed = false;
      for (int j = 0; j < n; ++j) {
        const btManifoldPoint& pt = m->getContactPoint(j);
        ColliderEntry* a = Resolve(p0, pt.m_index0, pt.getPositionWorldOnA(), guessed);
        ColliderEntry* b = Resolve(p1, pt.m_index1, pt.getPositionWorldOnB(), guessed);
        if (!a || !b || a == b) continue;
        const bool swapped = a->seq > b->seq;
        if (swapped) std::swap(a, b);
        const PairKey key{a->seq, b->seq, a->trigger || b->trigger};
        const float distance = pt.getDistance();
        auto same = std::find_if(found.begin() + static_cast<std::ptrdiff_t>(first), found.end(),
                                 [&](const TouchCandidate& c) { return c.key == key; });
        if (same == found.end()) {
          found.push_back({key, distance, order, a, b, &pt, swapped});
        } else if (distance < same->distance) {
          *same = {key, distance, order, a, b, &pt, swapped};
        }
        ++order;
      }
      if (guessed) continue;  // depends on poses, not only on the manifold
    }
    ManifoldMemo& e = next_memo_[static_cast<std::size_t>(i)];
    e.manifold = m;
    e.a = o0;
    e.b = o1;
    e.begin = static_cast<std::uint32_t>(next_found_.size());
    e.count = static_cast<std::uint32_t>(found.size() - first);
    e.accepted = order - base;
    for (std::size_t k = first; k < found.size(); ++k) {
      TouchCandidate c = found[k];
      c.order -= base;
      next_found_.push_back(c);
    }
  }
  memo_.swap(next_memo_);
  memo_found_.swap(next_found_);
  memo_layout_ = layout_;
  std::sort(found.begin(), found.end(), [](const TouchCandidate& x, const TouchCandidate& y) {
    if (x.key != y.key) return x.key < y.key;
    if (x.distance != y.distance) return x.distance < y.distance;
    return x.order < y.order;
  });
  touches.clear();
  for (std::size_t i = 0; i < found.size();) {
    const TouchCandidate& best = found[i];
    std::size_t end = i;
    while (end < found.size() && found[end].key == best.key) ++end;
    if (best.distance <= kStartDistance || tracker.WasTouching(best.key)) {
      const btManifoldPoint& pt = *best.point;
      // Bullet's normal points from its second object toward its first.
      const glm::vec3 normal = ToGlm(pt.m_normalWorldOnB);
      const glm::vec3 point = ToGlm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      touches.push_back({best.key, best.lo, best.hi, point, best.swapped ? -normal : normal,
                         Velocity(*best.lo) - Velocity(*best.hi)});
    }
    i = end;
  }
}
}  // namespace hd::physics
