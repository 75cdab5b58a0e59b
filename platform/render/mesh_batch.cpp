/*
 * Collects mesh instances by key and hands them out as few draws with sorted rows. A frame runs
 * Clear, then Add for each instance, then Draws, which calls DrawOrder to sort. The working lists
 * are members so that their memory is reused between frames. Results point into those members and
 * the group map, so they are good only until the next Clear or Draws.
 */
#include "platform/render/mesh_batch.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace hd {

// Tests the corner furthest along each plane's normal. For the normal (1, 0, 0) with d 0 and an
// extent of 3, a centre at x -2 gives 1 and stays, while -4 gives -1 and is out. A box beyond a
// corner of the view may still pass.
bool BoxInView(const std::array<glm::vec4, 6>& planes, const Bounds& box) {
  for (const glm::vec4& p : planes) {
    const glm::vec3 n(p);
    const float reach = glm::dot(glm::abs(n), box.extents);
    if (glm::dot(n, box.center) + p.w + reach < 0.0f) return false;
  }
  return true;
}

void MeshBatches::Clear() {
  // Groups that stayed empty for a frame go; the others keep their capacity.
  for (auto it = groups_.begin(); it != groups_.end();) {
    if (it->second.empty()) {
      it = groups_.erase(it);
    } else {
      it->second.clear();
      ++it;
    }
  }
}

void MeshBatches::Add(const BatchKey& key, const glm::mat4& model, const glm::mat3& normal) {
  BatchInstance inst;
  std::memcpy(inst.model, &model[0][0], sizeof inst.model);
  std::memcpy(inst.normal, &normal[0][0], sizeof inst.normal);
  // Colour and gloss travel in the row as well as in the key, which lets Draws join groups that
  // differ only in these.
  std::memcpy(inst.color, &key.color[0], sizeof inst.color);
  inst.gloss = key.gloss;
  groups_[key].push_back(inst);
}

namespace {
glm::vec3 CentreOf(const BatchInstance& b) {
  return {b.model[12], b.model[13], b.model[14]};
}
// About the radius of the unit primitive under the instance's scale.
float RadiusOf(const BatchInstance& b) {
  float sq = 0.0f;
  for (int i = 0; i < 12; ++i) {
    // Skips the fourth element of each column. An unscaled model gives 0.5 * sqrt(3), about 0.87,
    // half the diagonal of a unit cube.
    if (i % 4 != 3) sq += b.model[i] * b.model[i];
  }
  return 0.5f * std::sqrt(sq);
}
}  // namespace

// Sorts each group's rows in place, nearest first, and then the groups by their largest copy as
// seen from the eye, smallest first.
const std::vector<const MeshBatches::Group*>& MeshBatches::DrawOrder(const glm::vec3& eye) {
  keyed_.clear();
  for (auto& group : groups_) {
    auto& list = group.second;
    if (list.empty()) continue;
    // Sorted through (distance, index) pairs kept across frames: the rows are large.
    by_distance_.clear();
    float size = 0.0f;  // the largest angular size of a copy, as radius over distance
    for (std::size_t i = 0; i < list.size(); ++i) {
      const float d = glm::distance(CentreOf(list[i]), eye);
      by_distance_.emplace_back(d, i);
      // The floor on the distance avoids dividing by zero for a copy at the eye. A radius of 0.5
      // at distance 10 counts as 0.05.
      size = std::max(size, RadiusOf(list[i]) / std::max(d, 1e-3f));
    }
    std::stable_sort(by_distance_.begin(), by_distance_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    sorted_.clear();
    for (const auto& [d, i] : by_distance_) sorted_.push_back(list[i]);
    list.swap(sorted_);
    keyed_.emplace_back(size, &group);
  }
  std::stable_sort(keyed_.begin(), keyed_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  order_.clear();
  for (const auto& [size, group] : keyed_) order_.push_back(group);
  return order_;
}

std::span<const MeshBatches::Draw> MeshBatches::Draws(const glm::vec3& eye) {
  const auto shared = [](const BatchKey& a, const BatchKey& b) {
    return a.mesh == b.mesh && a.mode == b.mode && a.front_cw == b.front_cw;
  };
  std::size_t n = 0;
  for (const Group* group : DrawOrder(eye)) {
    // Only neighbours in the order are joined, so the sorting holds: meshes A, A, B, A give three
    // draws.
    if (n == 0 || !shared(*draws_[n - 1].key, group->first)) {
      // Entries are reused and never removed, so those past n may hold old rows and keys; the
      // returned span leaves them out.
      if (n == draws_.size()) draws_.emplace_back();
      draws_[n].key = &group->first;
      draws_[n].rows.clear();
      ++n;
    }
    auto& rows = draws_[n - 1].rows;
    rows.insert(rows.end(), group->second.begin(), group->second.end());
  }
  return {draws_.data(), n};
}

std::size_t MeshBatches::instanceCount() const {
  std::size_t n = 0;
  for (const auto& [key, list] : groups_) n += list.size();
  return n;
}

}  // namespace hd
