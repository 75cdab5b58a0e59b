/*
 * Builds six variants of one mesh shader, one for each of three shading modes with the matrices
 * coming either from uniforms or from per-instance attributes, and issues the draws that use them.
 * Init has to succeed before anything is drawn. In each frame Begin loads the shared uniforms into
 * all six, after which DrawOne and DrawBatches set only what differs from draw to draw. Both pick
 * their variant through Use, which remembers the bound program in current_ to skip needless
 * switches. Winding and culling are set by the draws themselves and left that way on return.
 */
#include "platform/render/mesh_program.h"

#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"
#include "platform/render/draw_stats.h"
#include "platform/render/gl_program.h"
#include "platform/render/mesh_batch.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/scene_meshes.h"
#include "platform/render/scene_shaders.h"

namespace hd {

bool MeshProgram::Init(std::string* error) {
  for (int mode = 0; mode < kModes; ++mode) {
    for (int instanced = 0; instanced < 2; ++instanced) {
      // GLSL wants #version before anything else, so the defines that select the variant follow it
      // and the shared source comes last.
      const std::string header = "#version 300 es\n#define MODE " + std::to_string(mode) +
                                 "\n#define INSTANCED " + std::to_string(instanced) + "\n";
      const std::string vertex = header + shaders::kMeshVertex;
      const std::string fragment = header + shaders::kMeshFragment;
      Program& p = programs_[mode][instanced];
      p.id = gl::BuildProgram(vertex.c_str(), fragment.c_str(), "mesh", error);
      if (!p.id) return false;
      auto loc = [&p](const char* n) { return glGetUniformLocation(p.id, n); };
      // A uniform that a variant does not use gets location -1, which glUniform calls ignore, so
      // the code below sets uniforms without asking which variant has them.
      p.u_model = loc("uModel");
      p.u_view_proj = loc("uViewProj");
      p.u_normal = loc("uNormalMat");
      p.u_inflate = loc("uInflate");
      p.u_color = loc("uColor");
      p.u_light_dir = loc("uLightDir");
      p.u_light_color = loc("uLightColor");
      p.u_ambient = loc("uAmbient");
      p.u_cam = loc("uCamPos");
      p.u_fog_color = loc("uFogColor");
      p.u_fog_range = loc("uFogRange");
      p.u_gloss = loc("uGloss");
    }
  }
  return true;
}

void MeshProgram::Release() {
  for (auto& by_mode : programs_) {
    for (Program& p : by_mode) {
      glDeleteProgram(p.id);
      p = {};
    }
  }
  current_ = 0;
}

const MeshProgram::Program& MeshProgram::Use(int mode, bool instanced) {
  // A mode outside the range is clamped: 5 draws as 2, unlit.
  const Program& p = programs_[std::clamp(mode, 0, kModes - 1)][instanced ? 1 : 0];
  // current_ knows nothing of programs bound elsewhere, such as the particle pass's. Begin binds
  // without this test and so brings it back in step.
  if (current_ != p.id) {
    glUseProgram(p.id);
    current_ = p.id;
  }
  return p;
}

void MeshProgram::Begin(const Frame& f) {
  for (auto& by_mode : programs_) {
    for (const Program& p : by_mode) {
      glUseProgram(p.id);
      glUniformMatrix4fv(p.u_view_proj, 1, GL_FALSE, &f.view_proj[0][0]);
      glUniform3fv(p.u_light_dir, 1, &f.light_dir[0]);
      glUniform3fv(p.u_light_color, 1, &f.light_color[0]);
      glUniform3fv(p.u_ambient, 1, &f.ambient[0]);
      glUniform3fv(p.u_cam, 1, &f.cam_pos[0]);
      glUniform4fv(p.u_fog_color, 1, &f.fog_color[0]);
      glUniform3fv(p.u_fog_range, 1, &f.fog_range[0]);
      current_ = p.id;
    }
  }
}

void MeshProgram::DrawOne(const SceneMeshes& meshes, const MeshRenderer& r, const glm::vec4& color,
                          int mode, float inflate) {
  const glm::mat4 model = r.transform().LocalToWorld();
  const glm::mat3 m3(model);
  const float det = glm::determinant(m3);
  // The determinant is the product of the axis scales, so one axis at zero is enough to skip the
  // mesh. It also keeps the inverse below from dividing by zero.
  if (std::abs(det) < 1e-12f) return;  // scaled to nothing
  // The inverse transpose keeps normals perpendicular to the surface under uneven scale: a scale
  // of (2, 1, 1) multiplies a normal's x by 0.5.
  const glm::mat3 normal = glm::transpose(glm::inverse(m3));
  // Meshes wind counter-clockwise in right-handed terms; the left-handed view mirrors
  // that, and a mirroring scale mirrors it back.
  const bool front_cw = det > 0.0f;
  const bool hull = inflate > 0.0f;
  glFrontFace(front_cw ? GL_CW : GL_CCW);
  // Culling the front faces of the grown hull leaves only its far side, which the mesh itself
  // covers except for a rim around the silhouette.
  glCullFace(hull ? GL_FRONT : GL_BACK);
  const Program& p = Use(mode, false);
  glUniformMatrix4fv(p.u_model, 1, GL_FALSE, &model[0][0]);
  glUniformMatrix3fv(p.u_normal, 1, GL_FALSE, &normal[0][0]);
  glUniform1f(p.u_inflate, inflate);
  glUniform4fv(p.u_color, 1, &color[0]);
  const Material* mat = r.GetMaterial();
  // Same fallback as BatchKey's default gloss.
  glUniform1f(p.u_gloss, mat ? mat->gloss : 0.25f);
  const SceneMeshes::Mesh& mesh = meshes[static_cast<int>(r.mesh)];
  glBindVertexArray(mesh.vao);
  glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
  CountDraw(mesh.count / 3);
}

void MeshProgram::DrawBatches(const SceneMeshes& meshes, MeshBatches& batches,
                              const glm::vec3& eye) {
  glCullFace(GL_BACK);
  // The array buffer binding is not part of a vertex array object, so this one bind serves each
  // glBufferData below even though the loop changes the VAO.
  glBindBuffer(GL_ARRAY_BUFFER, meshes.instanceBuffer());
  for (const MeshBatches::Draw& draw : batches.Draws(eye)) {
    const BatchKey& key = *draw.key;
    glFrontFace(key.front_cw ? GL_CW : GL_CCW);
    Use(key.mode, true);
    // Replacing the whole store lets the driver keep the previous rows for draws still in flight
    // instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(draw.rows.size() * sizeof(BatchInstance)),
                 draw.rows.data(), GL_STREAM_DRAW);
    const SceneMeshes::Mesh& mesh = meshes[key.mesh];
    glBindVertexArray(mesh.instanced_vao);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(draw.rows.size()));
    // Widened before multiplying, so that many copies of a large mesh cannot overflow an int.
    CountDraw(static_cast<std::int64_t>(mesh.count / 3) *
              static_cast<std::int64_t>(draw.rows.size()));
  }
}

}  // namespace hd
