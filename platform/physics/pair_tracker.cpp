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
  for (std::size_t i = 0; i < current.size(); ++i) {
    const PairKey& k = current[i];
    if (WasTouching(k)) {
      if (!k.trigger) fired.push_back({i, PairEvent::ContactStay});
    } else {
      fired.push_back({i, k.trigger ? PairEvent::TriggerEntry : PairEvent::ContactStart});
    }
  }
  previous_ = current;
}

bool PairTracker::WasTouching(const PairKey& key) const {
  return std::binary_search(previous_.begin(), previous_.end(), key);
}

}  // namespace hd::physics
