/*
 * Compares each step's sorted pair list with the stored one to tell new pairs from continuing
 * ones, then stores it for the next step.
 */
#include "platform/physics/pair_tracker.h"

#include <algorithm>

namespace hd::physics {

std::vector<PairTracker::Fired> PairTracker::Update(const std::vector<PairKey>& current) {
  std::vector<Fired> fired;
  Update(current, fired);
  return fired;
}

void PairTracker::Update(const std::vector<PairKey>& current, std::vector<Fired>& fired) {
  fired.clear();
  // Both lists are sorted: one walk over each finds the pairs that were touching.
  std::size_t j = 0;
  for (std::size_t i = 0; i < current.size(); ++i) {
    const PairKey& k = current[i];
    while (j < previous_.size() && previous_[j] < k) ++j;
    if (j < previous_.size() && previous_[j] == k) {
      // A trigger pair that keeps overlapping fires nothing.
      if (!k.trigger) fired.push_back({i, PairEvent::ContactStay});
    } else {
      fired.push_back({i, k.trigger ? PairEvent::TriggerEntry : PairEvent::ContactStart});
    }
  }
  // Until this line WasTouching answers for the step before; its binary search relies on the list
  // being sorted.
  previous_ = current;
}

bool PairTracker::WasTouching(const PairKey& key) const {
  return std::binary_search(previous_.begin(), previous_.end(), key);
}

}  // namespace hd::physics
