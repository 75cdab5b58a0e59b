/*
 * Draws the particles of all given systems as one batch of blended points. Init builds the program
 * and a vertex layout that mirrors Vertex. Draw then flattens the systems into vertices_, whose
 * capacity is reused from frame to frame, uploads it and issues a single draw. It belongs after
 * the opaque meshes, because the points test against their depth but write none.
 */
#include "platform/render/particle_pass.h"
#include "platform/render/draw_stats.h"

#include <algorithm>
#include <cstddef>

#include "platform/render/gl_program.h"
#include "platform/render/particle_system.h"
#include "platform/render/scene_shaders.h"

namespace hd {

bool ParticlePass::Init(std::string* error) {
  program_ =
      gl::BuildProgram(shaders::kParticleVertex, shaders::kParticleFragment, "particle", error);
  if (!program_) return false;
  auto loc = [this](const char* n) { return glGetUniformLocation(program_, n); };
  u_view_proj_ = loc("uViewProj");
  u_scale_ = loc("uScale");
  u_fog_color_ = loc("uFogColor");
  u_fog_range_ = loc("uFogRange");
  u_cam_ = loc("uCamPos");

  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The attribute numbers 0, 1 and 2 have to agree with the vertex shader's inputs, and the
  // offsets follow Vertex, so a change to either must be made here too.
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, size)));
  glBindVertexArray(0);
  return true;
}

void ParticlePass::Release() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
  // Zeroed names make a second Release harmless, since GL ignores deletes of 0.
  program_ = vao_ = vbo_ = 0;
}

void ParticlePass::Draw(const std::vector<ParticleSystem*>& particles, const glm::mat4& view_proj,
                        const glm::vec3& cam_pos, const glm::vec4& fog_color,
                        const glm::vec3& fog_range, float scale) {
  vertices_.clear();
  for (const ParticleSystem* p : particles) {
    for (const auto& q : p->particles()) {
      // The share of its life a particle has used: age 0.2 of life 0.8 gives 0.25, a quarter of
      // the way from color to endColor. The lower bound on life avoids dividing by zero.
      const float t = std::clamp(q.age / std::max(q.life, 1e-3f), 0.0f, 1.0f);
      vertices_.push_back({q.position, glm::mix(p->color, p->endColor, t), p->size});
    }
  }
  if (vertices_.empty()) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // With depth writes off, the unsorted points cannot cut holes into each other where their quads
  // overlap.
  glDepthMask(GL_FALSE);
  glUseProgram(program_);
  glUniformMatrix4fv(u_view_proj_, 1, GL_FALSE, &view_proj[0][0]);
  glUniform1f(u_scale_, scale);
  glUniform3fv(u_cam_, 1, &cam_pos[0]);
  glUniform4fv(u_fog_color_, 1, &fog_color[0]);
  glUniform3fv(u_fog_range_, 1, &fog_range[0]);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
               vertices_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(vertices_.size()));
  // Points count as a draw with no triangles.
  CountDraw(0);
  // Writes go back on because glClear obeys this mask too, and a later depth clear would otherwise
  // do nothing.
  glDepthMask(GL_TRUE);
}

}  // namespace hd
