#include "scenery/spawn_by_octree.h"

#include <nlohmann/json.hpp>

#include "platform/render/debug_draw.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"
#include "platform/core/transform.h"
#include "scenery/octree_seam.h"

namespace hd::scenery {

namespace {
// Instantiate places a copy with the rotation it is given, so hand it the template's own.
glm::quat TemplateRotation(const Template& tmpl) {
  const nlohmann::json* data = tmpl.data();
  if (!data || !data->is_object()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const auto it = data->find("rotation");
  if (it == data->end() || !it->is_array() || it->size() != 3)
    return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  for (const auto& e : *it) {
    if (!e.is_number()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  }
  return QuatFromEuler({(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()});
}
}  // namespace

void SpawnByOctree::Describe(TypeBuilder<SpawnByOctree>& t) {
  t.Field("template", &SpawnByOctree::template_)
      .Field("radius", &SpawnByOctree::radius)
      .Field("minNodeSize", &SpawnByOctree::minNodeSize)
      .Field("looseness", &SpawnByOctree::looseness)
      .Field("center", &SpawnByOctree::center)
      .Field("showDebugDraw", &SpawnByOctree::showDebugDraw)
      .Field("positionCurve", &SpawnByOctree::positionCurve)
      .Field("scaleCurve", &SpawnByOctree::scaleCurve)
      .Field("keepClear", &SpawnByOctree::keepClear)
      .Operation("CreateFromTemplate", &SpawnByOctree::CreateFromTemplate);
}

void SpawnByOctree::OnFirstFrame() {
  BeginPlacing();
  while (enableCreateFromTemplate) CreateFromTemplate();
}

void SpawnByOctree::BeginPlacing() {
  boundsTree = std::make_unique<Tree>(2.0f * radius, ToOctree(center), minNodeSize, looseness);
  for (const ClearBox& c : keepClear) {
    boundsTree->Add(nullptr, octree::Bounds(ToOctree(c.center), ToOctree(c.size)));
  }
  GameObject* root = engine().CreateObject("CubeRoot");
  rootTransform = &root->transform();
}

// A candidate that does not fit is moved to the next place instead of being thrown away
// and copied again: placing a scene's worth of scenery tries some twenty candidates per copy
// kept. Only copies without behaviours are reused, so no hook sees the difference.
GameObject* SpawnByOctree::Candidate(const glm::vec3& position, const glm::quat& rotation) {
  if (GameObject* probe = probe_.Get()) {
    probe->transform().SetPosition(position);
    probe->transform().SetRotation(rotation);
    probe->transform().SetLocalScale(probe_scale_);
    return probe;
  }
  GameObject* copy = engine().Instantiate(template_, position, rotation);
  if (copy && !copy->GetComponentInChildren<Behaviour>(true)) {
    probe_ = copy;
    probe_scale_ = copy->transform().localScale();
  }
  return copy;
}

void SpawnByOctree::Discard(GameObject* copy) {
  if (copy && copy == probe_.Get()) return;  // kept for the next candidate
  engine().Destroy(copy);
}

void SpawnByOctree::CreateFromTemplate() {
  RandomSource& rng = engine().random();
  const glm::quat rotation = TemplateRotation(template_);
  while (enableCreateFromTemplate) {
    if (retries > kMaxRetries) {
      DropIndex();
      enableCreateFromTemplate = false;
      if (GameObject* probe = probe_.Get()) engine().Destroy(probe);
      probe_ = nullptr;
      return;
    }
    if (!boundsTree) return;  // called before the set-up: nothing to place into
    const glm::vec3 p = rng.InsideUnitSphere();
    const float u = rng.Value();
    spawnDir = p * radius * u;
    normalScale = radius > 0.0f ? glm::length(spawnDir) / radius : 0.0f;
    if (rng.Value() > positionCurve.Evaluate(normalScale)) {
      ++retries;
      continue;
    }
    GameObject* copy = Candidate(spawnDir, rotation);
    MeshRenderer* r = copy ? copy->GetComponent<MeshRenderer>() : nullptr;
    // A reused candidate is the same object again: no need to re-point the handles.
    Transform* t = copy ? &copy->transform() : nullptr;
    if (objTransform.Get() != t) objTransform = t;
    if (renderer.Get() != r) renderer = r;
    scale = 0.5f + 1.5f * rng.Value();
    if (rng.Value() > scaleCurve.Evaluate(normalScale) && copy) {
      copy->transform().SetLocalScale(glm::vec3(scale));
    }
    // A template without a renderer has no footprint: count it as a failed candidate.
    if (!r) {
      probe_ = nullptr;
      engine().Destroy(copy);
      ++retries;
      continue;
    }
    newObjBounds = r->bounds();
    const octree::Bounds box = ToOctree(newObjBounds);
    if (IsOccupied(box)) {
      ++retries;
      Discard(copy);
      continue;
    }
    probe_ = nullptr;  // this one stays
    Occupy(copy, box);
    retries = 0;
    if (rootTransform) copy->transform().SetParent(rootTransform.Get(), true);
    return;
  }
}

bool SpawnByOctree::IsOccupied(const octree::Bounds& box) const {
  return boundsTree && boundsTree->IsColliding(box);
}

void SpawnByOctree::Occupy(GameObject* copy, const octree::Bounds& box) {
  if (boundsTree) boundsTree->Add(copy, box);
}

void SpawnByOctree::DropIndex() {
  boundsTree.reset();
}

void SpawnByOctree::OnDebugDraw(DebugDraw& draw) {
  if (!enableCreateFromTemplate || !showDebugDraw || !boundsTree) return;
  OctreeDrawScope scope(draw);
  boundsTree->DrawAllBounds();
  boundsTree->DrawAllObjects();
}

}  // namespace hd::scenery
