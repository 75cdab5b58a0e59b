/*
 * Draws the collected debug lines in a single call, rebuilding the vertex buffer from the line
 * list each time. Init must succeed before Draw, and both, like Release, need the same current GL
 * context. Draw renders into whichever framebuffer is bound.
 */
#include "platform/render/line_pass.h"
#include "platform/render/draw_stats.h"

#include <cstddef>

#include "platform/render/debug_draw.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/gl_program.h"

namespace hd {

namespace {
const char* kLineVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kLineFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";
}  // namespace

bool LinePass::Init(std::string* error) {
  program_ = gl::BuildProgram(kLineVertex, kLineFragment, "debug lines", error);
  if (!program_) return false;
  u_view_proj_ = glGetUniformLocation(program_, "uViewProj");
  glGenVertexArrays(1, &vao_);
  // The vertex array records the two attributes and the buffer they read from, so Draw only has to
  // bind it.
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);
  return true;
}

// GL ignores the name 0 in these calls, so this also works after a failed Init or a second time.
void LinePass::Release() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
  program_ = vao_ = vbo_ = 0;
}

void LinePass::Draw(Engine& engine, const DebugDraw& lines, glm::ivec2 size) {
  const Camera* camera = Camera::Active(engine);
  // Refusing an empty size also keeps the aspect ratio below from dividing by zero.
  if (!camera || lines.lines().empty() || size.x <= 0 || size.y <= 0) return;
  // Clearing keeps the capacity for the next frame. Each line becomes two vertices, so one wire
  // box of 12 edges adds 24.
  vertices_.clear();
  for (const auto& l : lines.lines()) {
    vertices_.push_back({l.from, l.color});
    vertices_.push_back({l.to, l.color});
  }
  const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
  const glm::mat4 view_proj = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
  glViewport(0, 0, size.x, size.y);
  // Over everything: debug lines must show even inside solid objects.
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glUniformMatrix4fv(u_view_proj_, 1, GL_FALSE, &view_proj[0][0]);
  glBindVertexArray(vao_);
  // The array buffer binding isn't part of the vertex array, so the upload needs its own bind.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
               vertices_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices_.size()));
  CountDraw(0);
  glBindVertexArray(0);
  // Blending is switched off again, but the depth test stays off: a later pass that relies on
  // depth must enable it.
  glDisable(GL_BLEND);
}

}  // namespace hd
