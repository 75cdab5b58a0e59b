#include "platform/render/scene_pass.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/gl_program.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/outline.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitive.h"
#include "platform/render/render_settings.h"
#include "platform/render/scene_shaders.h"
#include "platform/render/view_cull.h"

namespace hd {

namespace {
bool Visible(const GameObject& o) {
  return !o.destroyPending() && o.activeInHierarchy();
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
  program_ = gl::BuildProgram(shaders::kMeshVertex, shaders::kMeshFragment, "mesh", error);
  particle_program_ =
      gl::BuildProgram(shaders::kParticleVertex, shaders::kParticleFragment, "particle", error);
  if (!program_ || !particle_program_) return false;
  auto loc = [this](const char* n) { return glGetUniformLocation(program_, n); };
  u_model_ = loc("uModel");
  u_view_proj_ = loc("uViewProj");
  u_normal_ = loc("uNormalMat");
  u_inflate_ = loc("uInflate");
  u_color_ = loc("uColor");
  u_light_dir_ = loc("uLightDir");
  u_light_color_ = loc("uLightColor");
  u_ambient_ = loc("uAmbient");
  u_cam_ = loc("uCamPos");
  u_fog_color_ = loc("uFogColor");
  u_fog_range_ = loc("uFogRange");
  u_mode_ = loc("uMode");
  u_gloss_ = loc("uGloss");
  u_instanced_ = loc("uInstanced");
  auto ploc = [this](const char* n) { return glGetUniformLocation(particle_program_, n); };
  up_view_proj_ = ploc("uViewProj");
  up_scale_ = ploc("uScale");
  up_fog_color_ = ploc("uFogColor");
  up_fog_range_ = ploc("uFogRange");
  up_cam_ = ploc("uCamPos");

  for (int i = 0; i < static_cast<int>(meshes_.size()); ++i) {
    const MeshData data = BuildPrimitive(static_cast<Primitive>(i % 6), i / 6);
    std::vector<float> interleaved;
    for (std::size_t v = 0; v < data.positions.size(); ++v) {
      const auto& p = data.positions[v];
      const auto& n = data.normals[v];
      interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    Mesh& m = meshes_[static_cast<std::size_t>(i)];
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    m.count = static_cast<GLsizei>(data.indices.size());
  }
  // A second vertex array per mesh that also reads the per-instance matrices.
  glGenBuffers(1, &instance_vbo_);
  for (std::size_t i = 0; i < meshes_.size(); ++i) {
    Mesh& m = meshes_[i];
    glGenVertexArrays(1, &m.instanced_vao);
    glBindVertexArray(m.instanced_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(BatchInstance));
    for (GLuint col = 0; col < 4; ++col) {
      glEnableVertexAttribArray(2 + col);
      glVertexAttribPointer(
          2 + col, 4, GL_FLOAT, GL_FALSE, stride,
          reinterpret_cast<const void*>(offsetof(BatchInstance, model) + col * 4 * sizeof(float)));
      glVertexAttribDivisor(2 + col, 1);
    }
    for (GLuint col = 0; col < 3; ++col) {
      glEnableVertexAttribArray(6 + col);
      glVertexAttribPointer(
          6 + col, 3, GL_FLOAT, GL_FALSE, stride,
          reinterpret_cast<const void*>(offsetof(BatchInstance, normal) + col * 3 * sizeof(float)));
      glVertexAttribDivisor(6 + col, 1);
    }
  }
  glGenVertexArrays(1, &particle_vao_);
  glBindVertexArray(particle_vao_);
  glGenBuffers(1, &particle_vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, particle_vbo_);
  const auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ParticleVertex, color)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ParticleVertex, size)));
  glBindVertexArray(0);
  return true;
}

void ScenePass::Release() {
  for (auto& m : meshes_) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.vao);
    glDeleteVertexArrays(1, &m.instanced_vao);
    m = {};
  }
  glDeleteBuffers(1, &instance_vbo_);
  instance_vbo_ = 0;
  glDeleteBuffers(1, &particle_vbo_);
  glDeleteVertexArrays(1, &particle_vao_);
  glDeleteProgram(program_);
  glDeleteProgram(particle_program_);
  program_ = particle_program_ = particle_vao_ = particle_vbo_ = 0;
}

// One instanced draw per group; the frame's shared uniforms are already set.
void ScenePass::DrawBatches(MeshBatches& batches, const glm::vec3& eye) {
  glUniform1i(u_instanced_, 1);
  glUniform1f(u_inflate_, 0.0f);
  glCullFace(GL_BACK);
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  for (const MeshBatches::Group* group : batches.DrawOrder(eye)) {
    const auto& [key, list] = *group;
    glFrontFace(key.front_cw ? GL_CW : GL_CCW);
    glUniform4fv(u_color_, 1, &key.color[0]);
    glUniform1i(u_mode_, key.mode);
    glUniform1f(u_gloss_, key.gloss);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(BatchInstance)),
                 list.data(), GL_STREAM_DRAW);
    const Mesh& mesh = meshes_[static_cast<std::size_t>(key.mesh)];
    glBindVertexArray(mesh.instanced_vao);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(list.size()));
  }
  glUniform1i(u_instanced_, 0);
}

// Planar shadows: the casters flattened along the light onto the ground, blended once per
// pixel through the stencil, lying just above the ground to win the depth test.
void ScenePass::DrawShadows(const glm::vec3& eye) {
  if (shadow_batches_.instanceCount() == 0) return;
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_EQUAL, 0, 0xff);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  DrawBatches(shadow_batches_, eye);
  glDisable(GL_STENCIL_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
}

void ScenePass::DrawParticles(const std::vector<ParticleSystem*>& particles,
                              const glm::mat4& view_proj, const glm::vec3& cam_pos,
                              const glm::vec4& fog_color, const glm::vec3& fog_range, float scale) {
  particle_vertices_.clear();
  for (const ParticleSystem* p : particles) {
    for (const auto& q : p->particles()) {
      const float t = std::clamp(q.age / std::max(q.life, 1e-3f), 0.0f, 1.0f);
      particle_vertices_.push_back({q.position, glm::mix(p->color, p->endColor, t), p->size});
    }
  }
  if (particle_vertices_.empty()) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glUseProgram(particle_program_);
  glUniformMatrix4fv(up_view_proj_, 1, GL_FALSE, &view_proj[0][0]);
  glUniform1f(up_scale_, scale);
  glUniform3fv(up_cam_, 1, &cam_pos[0]);
  glUniform4fv(up_fog_color_, 1, &fog_color[0]);
  glUniform3fv(up_fog_range_, 1, &fog_range[0]);
  glBindVertexArray(particle_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, particle_vbo_);
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(particle_vertices_.size() * sizeof(ParticleVertex)),
               particle_vertices_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(particle_vertices_.size()));
  glDepthMask(GL_TRUE);
}

void ScenePass::Draw(Engine& engine, glm::ivec2 size, float dt) {
  Camera* camera = Camera::Active(engine);
  const glm::vec4 bg = camera ? camera->background : glm::vec4(0.45f, 0.75f, 0.95f, 1.0f);
  glViewport(0, 0, size.x, size.y);
  glClearColor(bg.r, bg.g, bg.b, 1.0f);
  glClearDepthf(1.0f);
  glDepthMask(GL_TRUE);
  glClearStencil(0);
  glStencilMask(0xff);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

  // Poses and particles move on with the drawn frames, before anything is drawn.
  renderers_.clear();
  std::vector<Outline*> outlines;
  std::vector<ParticleSystem*> particles;
  const Light* light = nullptr;
  for (const auto& o : engine.objects()) {
    if (!Visible(*o)) continue;
    for (const auto& c : o->components()) {
      if (!c->enabled()) continue;
      if (auto* r = dynamic_cast<MeshRenderer*>(c.get())) {
        renderers_.push_back(r);  // by far the most common, and none of the others
        continue;
      }
      if (auto* a = dynamic_cast<Animator*>(c.get())) a->Advance(dt);
      if (auto* p = dynamic_cast<ParticleSystem*>(c.get())) {
        p->Simulate(dt);
        particles.push_back(p);
      }
      if (auto* ol = dynamic_cast<Outline*>(c.get())) outlines.push_back(ol);
      if (!light) light = dynamic_cast<Light*>(c.get());
    }
  }
  if (!camera || size.x <= 0 || size.y <= 0) return;

  const RenderSettings* settings = RenderSettings::Find(engine);
  const RenderSettings defaults;
  const RenderSettings& rs = settings ? *settings : defaults;
  const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
  // Past the fog's end nothing shows but the background: not drawn, and the far plane moves
  // in, which also sharpens the depth buffer.
  const float cull = FogCullDistance(rs.fog, rs.fogStart, rs.fogEnd, rs.fogColor, bg);
  const glm::mat4 projection = camera->ProjectionMatrix(aspect, cull);
  const glm::mat4 view_proj = projection * camera->ViewMatrix();
  const auto planes = PlanesOf(view_proj);
  const glm::vec3 cam_pos = camera->transform().position();
  const glm::vec3 light_dir = light ? glm::normalize(light->transform().forward())
                                    : glm::normalize(glm::vec3(0.3f, -1.0f, 0.5f));
  const glm::vec3 light_color =
      light ? glm::vec3(light->color) * light->intensity : glm::vec3(0.9f);
  const glm::vec3 fog_range(rs.fogStart, rs.fogEnd, rs.fog ? 1.0f : 0.0f);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(program_);
  glUniformMatrix4fv(u_view_proj_, 1, GL_FALSE, &view_proj[0][0]);
  glUniform3fv(u_light_dir_, 1, &light_dir[0]);
  glUniform3fv(u_light_color_, 1, &light_color[0]);
  glUniform3fv(u_ambient_, 1, &rs.ambientColor[0]);
  glUniform3fv(u_cam_, 1, &cam_pos[0]);
  glUniform4fv(u_fog_color_, 1, &rs.fogColor[0]);
  glUniform3fv(u_fog_range_, 1, &fog_range[0]);
  glUniform1i(u_instanced_, 0);

  auto draw = [&](const MeshRenderer& r, const glm::vec4& color, int mode, float inflate) {
    const glm::mat4 model = r.transform().LocalToWorld();
    const glm::mat3 m3(model);
    const float det = glm::determinant(m3);
    if (std::abs(det) < 1e-12f) return;  // scaled to nothing
    const glm::mat3 normal = glm::transpose(glm::inverse(m3));
    // Meshes wind counter-clockwise in right-handed terms; the left-handed view mirrors
    // that, and a mirroring scale mirrors it back.
    const bool front_cw = det > 0.0f;
    const bool hull = inflate > 0.0f;
    glFrontFace(front_cw ? GL_CW : GL_CCW);
    glCullFace(hull ? GL_FRONT : GL_BACK);
    glUniformMatrix4fv(u_model_, 1, GL_FALSE, &model[0][0]);
    glUniformMatrix3fv(u_normal_, 1, GL_FALSE, &normal[0][0]);
    glUniform1f(u_inflate_, inflate);
    glUniform4fv(u_color_, 1, &color[0]);
    glUniform1i(u_mode_, mode);
    const Material* mat = r.GetMaterial();
    glUniform1f(u_gloss_, mat ? mat->gloss : 0.25f);
    const Mesh& mesh = meshes_[static_cast<std::size_t>(r.mesh)];
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
  };

  for (const Outline* ol : outlines) {
    std::vector<MeshRenderer*> parts;
    CollectRenderers(ol->gameObject(), parts);
    for (const MeshRenderer* r : parts) draw(*r, ol->color, 2, ol->width);
  }
  std::vector<MeshRenderer*> transparent;
  batches_.Clear();
  shadow_batches_.Clear();
  const bool shadows = rs.shadows && light_dir.y < -0.05f;
  const glm::mat4 flatten = GroundFlatten(light_dir, rs.shadowGround + 0.01f);
  const glm::mat3 identity(1.0f);
  const BatchKey shadow_key{0, 2, true, rs.shadowColor, 0.0f};
  const float pixels_per_unit = static_cast<float>(size.y) * projection[1][1] * 0.5f;
  // Only what lies in the view and short of the thick fog is drawn: with hundreds of scenery
  // copies and a long finish most are not.
  for (MeshRenderer* r : renderers_) {
    const glm::mat4 model = r->transform().LocalToWorld();
    const AxisBox box = PrimitiveBounds(r->mesh, model);
    const glm::vec4 color = r->EffectiveColor();
    const bool opaque = color.a >= 0.999f;
    const Material* mat = r->GetMaterial();
    const bool flat = mat && mat->flatShading && !mat->unlit;
    const int mesh =
        DetailLevel(r->mesh, box, cam_pos, pixels_per_unit, flat) * 6 + static_cast<int>(r->mesh);
    if (shadows && opaque && r->castShadows && r->mesh != Primitive::Plane &&
        box.max().y > rs.shadowGround) {
      const AxisBox shade = ShadowBounds(box, flatten);
      if (NearestDistance(shade, cam_pos) <= cull && BoxInView(planes, shade)) {
        BatchKey key = shadow_key;
        key.mesh = mesh;
        shadow_batches_.Add(key, flatten * model, identity);
      }
    }
    if (NearestDistance(box, cam_pos) > cull) continue;
    if (!opaque) {
      transparent.push_back(r);
      continue;
    }
    if (!BoxInView(planes, box)) continue;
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
  DrawBatches(batches_, cam_pos);
  DrawShadows(cam_pos);
  if (!transparent.empty()) {
    std::sort(transparent.begin(), transparent.end(), [&](MeshRenderer* a, MeshRenderer* b) {
      return glm::distance(a->transform().position(), cam_pos) >
             glm::distance(b->transform().position(), cam_pos);
    });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const MeshRenderer* r : transparent) {
      const Material* mat = r->GetMaterial();
      draw(*r, r->EffectiveColor(), mat && mat->unlit ? 2 : 0, 0.0f);
    }
    glDepthMask(GL_TRUE);
  }
  DrawParticles(particles, view_proj, cam_pos, rs.fogColor, fog_range, pixels_per_unit);
  glBindVertexArray(0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace hd
