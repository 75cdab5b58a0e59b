#include "platform/render/mesh_program.h"

#include <cmath>

#include "platform/core/transform.h"
#include "platform/render/gl_program.h"
#include "platform/render/mesh_batch.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/scene_meshes.h"
#include "platform/render/scene_shaders.h"

namespace hd {

bool MeshProgram::Init(std::string* error) {
  program_ = gl::BuildProgram(shaders::kMeshVertex, shaders::kMeshFragment, "mesh", error);
  if (!program_) return false;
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
  return true;
}

void MeshProgram::Release() {
  glDeleteProgram(program_);
  program_ = 0;
}

void MeshProgram::Begin(const Frame& f) {
  glUseProgram(program_);
  glUniformMatrix4fv(u_view_proj_, 1, GL_FALSE, &f.view_proj[0][0]);
  glUniform3fv(u_light_dir_, 1, &f.light_dir[0]);
  glUniform3fv(u_light_color_, 1, &f.light_color[0]);
  glUniform3fv(u_ambient_, 1, &f.ambient[0]);
  glUniform3fv(u_cam_, 1, &f.cam_pos[0]);
  glUniform4fv(u_fog_color_, 1, &f.fog_color[0]);
  glUniform3fv(u_fog_range_, 1, &f.fog_range[0]);
  glUniform1i(u_instanced_, 0);
}

void MeshProgram::DrawOne(const SceneMeshes& meshes, const MeshRenderer& r, const glm::vec4& color,
                          int mode, float inflate) {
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
  const SceneMeshes::Mesh& mesh = meshes[static_cast<int>(r.mesh)];
  glBindVertexArray(mesh.vao);
  glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
}

void MeshProgram::DrawBatches(const SceneMeshes& meshes, MeshBatches& batches,
                              const glm::vec3& eye) {
  glUniform1i(u_instanced_, 1);
  glUniform1f(u_inflate_, 0.0f);
  glCullFace(GL_BACK);
  glBindBuffer(GL_ARRAY_BUFFER, meshes.instanceBuffer());
  for (const MeshBatches::Group* group : batches.DrawOrder(eye)) {
    const auto& [key, list] = *group;
    glFrontFace(key.front_cw ? GL_CW : GL_CCW);
    glUniform4fv(u_color_, 1, &key.color[0]);
    glUniform1i(u_mode_, key.mode);
    glUniform1f(u_gloss_, key.gloss);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(BatchInstance)),
                 list.data(), GL_STREAM_DRAW);
    const SceneMeshes::Mesh& mesh = meshes[key.mesh];
    glBindVertexArray(mesh.instanced_vao);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(list.size()));
  }
  glUniform1i(u_instanced_, 0);
}

}  // namespace hd
