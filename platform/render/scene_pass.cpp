#include "platform/render/scene_pass.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/outline.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitive.h"
#include "platform/render/render_list.h"
#include "platform/render/render_settings.h"
#include "platform/render/view_cull.h"

namespace hd {

namespace {
void Prefetch(const Transform& t) {
  const auto* p = reinterpret_cast<const char*>(&t);
  for (std::size_t at = 0; at < sizeof(Transform); at += 64) __builtin_prefetch(p + at);
}

void CollectRenderers(GameObject& o, std::vector<MeshRenderer*>& out) {
  if (!o.activeSelf()) return;
  for (auto* r : o.GetComponents<MeshRenderer>()) {
    if (r->enabled()) out.push_back(r);
  }
  for (Transform* c : o.transform().children()) CollectRenderers(c->gameObject(), out);
}
}  // namespace

bool ScenePass::Init(std::string* error) {
  const bool meshes_ok = mesh_program_.Init(error);
  const bool particles_ok = particle_pass_.Init(error);
  if (!meshes_ok || !particles_ok) return false;
  meshes_.Upload();
  return true;
}

void ScenePass::Release() {
  meshes_.Release();
  particle_pass_.Release();
  mesh_program_.Release();
}

void ScenePass::Gather(const RenderList& list, float dt) {
  renderers_.clear();
  for (const RenderList::Entry* e : list.meshes()) {
    if (e->component && RenderList::Shown(*e->component)) renderers_.push_back(e->mesh);
  }
  outlines_.clear();
  particles_.clear();
  light_ = nullptr;
  // Poses and particles move on with the drawn frames, in scene order. Indexing: a step may
  // switch something on, which lists it at the end.
  const auto& driven = list.driven();
  for (std::size_t i = 0; i < driven.size(); ++i) {
    const RenderList::Entry& e = *driven[i];
    if (!e.component || !RenderList::Shown(*e.component)) continue;
    if (e.animator) e.animator->Advance(dt);
    if (e.particles) {
      e.particles->Simulate(dt);
      particles_.push_back(e.particles);
    }
    if (e.outline) outlines_.push_back(e.outline);
    if (!light_) light_ = e.light;
  }
}

void ScenePass::Draw(RenderList& list, glm::ivec2 size, float dt) {
  list.Refresh();
  Camera* camera = list.camera();
  const glm::vec4 bg = camera ? camera->background : glm::vec4(0.45f, 0.75f, 0.95f, 1.0f);
  glViewport(0, 0, size.x, size.y);
  glClearColor(bg.r, bg.g, bg.b, 1.0f);
  glClearDepthf(1.0f);
  glDepthMask(GL_TRUE);
  glClearStencil(0);
  glStencilMask(0xff);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

  // Poses and particles move on with the drawn frames, before anything is drawn.
  Gather(list, dt);
  if (!camera || size.x <= 0 || size.y <= 0) return;

  const RenderSettings* settings = list.settings();
  const RenderSettings defaults;
  const RenderSettings& rs = settings ? *settings : defaults;
  const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
  View view;
  // Past the fog's end nothing shows but the background: not drawn, and the far plane moves
  // in, which also sharpens the depth buffer.
  view.cull = FogCullDistance(rs.fog, rs.fogStart, rs.fogEnd, rs.fogColor, bg);
  view.projection = camera->ProjectionMatrix(aspect, view.cull);
  MeshProgram::Frame frame;
  frame.view_proj = view.projection * camera->ViewMatrix();
  view.planes = PlanesOf(frame.view_proj);
  view.pixels_per_unit = static_cast<float>(size.y) * view.projection[1][1] * 0.5f;
  frame.cam_pos = camera->transform().position();
  frame.light_dir = light_ ? glm::normalize(light_->transform().forward())
                           : glm::normalize(glm::vec3(0.3f, -1.0f, 0.5f));
  frame.light_color = light_ ? glm::vec3(light_->color) * light_->intensity : glm::vec3(0.9f);
  frame.ambient = glm::vec3(rs.ambientColor);
  frame.fog_color = rs.fogColor;
  frame.fog_range = glm::vec3(rs.fogStart, rs.fogEnd, rs.fog ? 1.0f : 0.0f);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  mesh_program_.Begin(frame);
  DrawOutlines();
  Sort(rs, view, frame);
  mesh_program_.DrawBatches(meshes_, batches_, frame.cam_pos);
  DrawShadows(frame.cam_pos);
  DrawTransparent(frame.cam_pos);
  particle_pass_.Draw(particles_, frame.view_proj, frame.cam_pos, rs.fogColor, frame.fog_range,
                      view.pixels_per_unit);
  glBindVertexArray(0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

// Outlines first: the hull's back faces, grown, around the meshes of the outlined subtree.
void ScenePass::DrawOutlines() {
  for (const Outline* ol : outlines_) {
    std::vector<MeshRenderer*> parts;
    CollectRenderers(ol->gameObject(), parts);
    for (const MeshRenderer* r : parts) mesh_program_.DrawOne(meshes_, *r, ol->color, 2, ol->width);
  }
}

void ScenePass::Sort(const RenderSettings& rs, const View& view, const MeshProgram::Frame& frame) {
  transparent_.clear();
  batches_.Clear();
  shadow_batches_.Clear();
  const glm::vec3& cam_pos = frame.cam_pos;
  const bool shadows = rs.shadows && frame.light_dir.y < -0.05f;
  const glm::mat4 flatten = GroundFlatten(frame.light_dir, rs.shadowGround + 0.01f);
  const glm::mat3 identity(1.0f);
  const BatchKey shadow_key{0, 2, true, rs.shadowColor, 0.0f};
  // Only what lies in the view and short of the thick fog is drawn: with hundreds of scenery
  // copies and a long finish most are not.
  // The transforms lie all over the heap and the loop does little with each: asking for a
  // few ahead keeps it from waiting on memory at every step.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < renderers_.size(); ++i) {
    if (i + kAhead < renderers_.size()) Prefetch(renderers_[i + kAhead]->transform());
    MeshRenderer* r = renderers_[i];
    const glm::mat4 model = r->transform().LocalToWorld();
    const Bounds box = PrimitiveBounds(r->mesh, model);
    const glm::vec4 color = r->EffectiveColor();
    const bool opaque = color.a >= 0.999f;
    const Material* mat = r->GetMaterial();
    const bool flat = mat && mat->flatShading && !mat->unlit;
    const int mesh = DetailLevel(r->mesh, box, cam_pos, view.pixels_per_unit, flat) * 6 +
                     static_cast<int>(r->mesh);
    if (shadows && opaque && r->castShadows && r->mesh != Primitive::Plane &&
        box.max().y > rs.shadowGround) {
      const Bounds shade = ShadowBounds(box, flatten);
      if (NearestDistance(shade, cam_pos) <= view.cull && BoxInView(view.planes, shade)) {
        BatchKey key = shadow_key;
        key.mesh = SceneMeshes::kShadowMeshes + static_cast<int>(r->mesh);
        shadow_batches_.Add(key, flatten * model, identity);
      }
    }
    if (NearestDistance(box, cam_pos) > view.cull) continue;
    if (!opaque) {
      transparent_.push_back(r);
      continue;
    }
    if (!BoxInView(view.planes, box)) continue;
    // Boxes and planes carry one normal per face already, so their smooth shading is the
    // flat look without the per-pixel face normal.
    const bool faceted = r->mesh == Primitive::Box || r->mesh == Primitive::Plane;
    const int mode = mat && mat->unlit ? 2 : mat && mat->flatShading && !faceted ? 1 : 0;
    const glm::mat3 m3(model);
    const float det = glm::determinant(m3);
    if (std::abs(det) < 1e-12f) continue;  // scaled to nothing
    const BatchKey key{mesh, mode, det > 0.0f, color, mat ? mat->gloss : 0.25f};
    batches_.Add(key, model, glm::transpose(glm::inverse(m3)));
  }
}

// Planar shadows: the casters flattened along the light onto the ground, blended once per
// pixel through the stencil, lying just above the ground to win the depth test. A closed
// caster flattens into two layers of opposite winding, the faces toward the light and those
// away from it, each covering the whole shadow: culling keeps one, which halves the pixels.
void ScenePass::DrawShadows(const glm::vec3& eye) {
  if (shadow_batches_.instanceCount() == 0) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_EQUAL, 0, 0xff);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  mesh_program_.DrawBatches(meshes_, shadow_batches_, eye);
  glDisable(GL_STENCIL_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Transparent meshes last, farthest first, blended over everything opaque.
void ScenePass::DrawTransparent(const glm::vec3& eye) {
  if (transparent_.empty()) return;
  std::sort(transparent_.begin(), transparent_.end(), [&](MeshRenderer* a, MeshRenderer* b) {
    return glm::distance(a->transform().position(), eye) >
           glm::distance(b->transform().position(), eye);
  });
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const MeshRenderer* r : transparent_) {
    const Material* mat = r->GetMaterial();
    mesh_program_.DrawOne(meshes_, *r, r->EffectiveColor(), mat && mat->unlit ? 2 : 0, 0.0f);
  }
  glDepthMask(GL_TRUE);
}

}  // namespace hd
