#pragma once
// Scatters copies of one template through a ball around the world origin, never letting two
// copies' renderer boxes overlap, and stops once 201 candidates in a row have failed. The
// placed boxes live in a loose octree while placing; the copies stay under "CubeRoot".
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "octree/bounds_octree.h"
#include "platform/core/component.h"
#include "platform/time/curve.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/bounds.h"
#include "platform/core/template.h"

namespace hd {
class GameObject;
class MeshRenderer;
class Transform;
}  // namespace hd

namespace hd::scenery {

// A box kept free of copies (e.g. the track's corridor), as centre and full size.
struct ClearBox {
  glm::vec3 center{0.0f};
  glm::vec3 size{0.0f};
  static void Describe(TypeBuilder<ClearBox>& t) {
    t.Field("center", &ClearBox::center).Field("size", &ClearBox::size);
  }
};

class SpawnByOctree : public Behaviour {
 public:
  static constexpr int kMaxRetries = 200;  // a candidate is tried while retries <= this

  // Settings (scene data).
  Template template_;
  float radius = 10.0f;
  float minNodeSize = 4.0f;
  float looseness = 1.25f;
  glm::vec3 center{0.0f};
  bool showDebugDraw = false;
  Curve positionCurve;
  Curve scaleCurve;
  // Boxes stored in the tree before placing, so candidates touching them fail like overlaps.
  std::vector<ClearBox> keepClear;

  // Working state.
  using Tree = octree::BoundsOctree<GameObject*>;
  std::unique_ptr<Tree> boundsTree;
  Ref<Transform> rootTransform;
  bool enableCreateFromTemplate = true;
  int retries = 0;
  glm::vec3 spawnDir{0.0f};
  float normalScale = 0.0f;
  float scale = 0.0f;
  Ref<Transform> objTransform;
  Ref<MeshRenderer> renderer;
  Bounds newObjBounds;

  static void Describe(TypeBuilder<SpawnByOctree>& t);

  void OnFirstFrame() override;
  void OnDebugDraw(DebugDraw& draw) override;

  // Set-up step by step: BeginPlacing() makes the tree and "CubeRoot"; each
  // CreateFromTemplate() places at most one copy.
  void BeginPlacing();
  void CreateFromTemplate();

 protected:
  GameObject* Candidate(const glm::vec3& position, const glm::quat& rotation);
  void Discard(GameObject* copy);

  // The overlap index; a benchmark swaps in a plain list to compare.
  virtual bool IsOccupied(const octree::Bounds& box) const;
  virtual void Occupy(GameObject* copy, const octree::Bounds& box);
  virtual void DropIndex();

 private:
  Ref<GameObject> probe_;  // the last candidate that did not fit, waiting to be moved
  glm::vec3 probe_scale_{1.0f};
};

}  // namespace hd::scenery
