#include "platform/render/mesh_batch.h"

#include <cstring>

namespace hd {

bool BoxInView(const std::array<glm::vec4, 6>& planes, const AxisBox& box) {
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
  groups_[key].push_back(inst);
}

std::size_t MeshBatches::instanceCount() const {
  std::size_t n = 0;
  for (const auto& [key, list] : groups_) n += list.size();
  return n;
}

}  // namespace hd
