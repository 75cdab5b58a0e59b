#pragma once
// Turns the set of touching collider pairs of each physics step into events by comparing it
// with the previous step's set. Pairs are named by the colliders' creation numbers, so the
// events come out in the same order run after run.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hd::physics {

struct PairKey {
  std::uint64_t lo = 0;  // the smaller creation number
  std::uint64_t hi = 0;
  bool trigger = false;  // a trigger pair; a collider switching kind makes it a new pair
  friend auto operator<=>(const PairKey&, const PairKey&) = default;
};

enum class PairEvent { TriggerEntry, ContactStart, ContactStay };

class PairTracker {
 public:
  struct Fired {
    std::size_t index;  // into the step's pair list
    PairEvent event;
  };
  // `current`: this step's touching pairs, sorted, no duplicates. Pairs missing from it have
  // ended; one that comes back starts again.
  std::vector<Fired> Update(const std::vector<PairKey>& current);
  // The same into `fired` (cleared first), whose room a caller keeps from step to step.
  void Update(const std::vector<PairKey>& current, std::vector<Fired>& fired);
  bool WasTouching(const PairKey& key) const;
  std::size_t size() const { return previous_.size(); }
  void Clear() { previous_.clear(); }

 private:
  std::vector<PairKey> previous_;
};

}  // namespace hd::physics
