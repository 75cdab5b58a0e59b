/*
 * Keeps a drawn interface in an offscreen texture and blends it over whatever framebuffer is
 * bound. A refresh goes in a fixed order: Bind, the caller's drawing, then Filled, which turns the
 * cover into triangles and marks the layer fresh. Overlay can then run any number of times; the
 * first run after a refresh copies the render target into the texture that is sampled.
 */
#include "platform/render/ui_layer.h"

#include "platform/render/draw_stats.h"
#include "platform/render/gl_program.h"
#include "platform/render/gl_texture.h"

namespace hd {

namespace {
const char* const kOverlayVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
void main() {
  gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

// The layer pixel for pixel; the blend puts it over what is there.
const char* const kOverlayFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uLayer;
out vec4 fragColor;
void main() {
  fragColor = texelFetch(uLayer, ivec2(gl_FragCoord.xy), 0);
}
)";
}  // namespace

bool UiLayer::Init(std::string* error) {
  program_ = gl::BuildProgram(kOverlayVertex, kOverlayFragment, "interface layer", error);
  if (!program_) return false;
  u_layer_ = glGetUniformLocation(program_, "uLayer");
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
  return true;
}

void UiLayer::Release() {
  Free();
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
  vbo_ = vao_ = program_ = 0;
}

// The size goes back to zero too, so the next Bind for a real size sees a mismatch and allocates
// again.
void UiLayer::Free() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  GLuint textures[] = {texture_, copy_};
  for (GLuint t : textures) {
    if (t) glDeleteTextures(1, &t);
  }
  fbo_ = texture_ = copy_ = 0;
  size_ = glm::ivec2(0);
  fresh_ = false;
}

bool UiLayer::Bind(glm::ivec2 size) {
  // Both flags drop before any drawing: the old content is about to be cleared, and the copy taken
  // from it is out of date.
  fresh_ = copied_ = false;
  if (size != size_) {
    Free();
    texture_ = gl::ColourTexture(size, GL_NEAREST);
    copy_ = gl::ColourTexture(size, GL_NEAREST);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Free();
      return false;
    }
    size_ = size;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, size.x, size.y);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  return true;
}

void UiLayer::Filled(const std::vector<glm::ivec4>& cover) {
  // A refused Bind leaves size_ at zero, so the layer cannot become fresh after it.
  fresh_ = size_.x > 0;
  if (!fresh_) return;
  // In clip space, the layer's rows as the interface pass lays them (y down).
  std::vector<float> v;
  v.reserve(cover.size() * 12);
  const glm::vec2 s(size_);
  for (const glm::ivec4& r : cover) {
    // In a layer 200 wide, a rectangle with x = 50 and width 100 runs from -0.5 to 0.5. For y the
    // sign flips: the top row, 0, maps to 1.
    const float x0 = static_cast<float>(r.x) / s.x * 2.0f - 1.0f;
    const float x1 = static_cast<float>(r.x + r.z) / s.x * 2.0f - 1.0f;
    const float y0 = 1.0f - static_cast<float>(r.y) / s.y * 2.0f;
    const float y1 = 1.0f - static_cast<float>(r.y + r.w) / s.y * 2.0f;
    v.insert(v.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
  }
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
               GL_STATIC_DRAW);
  // An empty cover gives zero vertices, and Overlay then returns at once.
  vertices_ = static_cast<GLsizei>(v.size() / 2);
}

void UiLayer::Overlay() {
  if (!fresh_ || vertices_ == 0) return;
  if (!copied_) {
    // The copy reads from the read framebuffer, so the layer is bound there for a moment. The
    // caller's draw framebuffer is remembered and bound again, or the blend below would miss its
    // target.
    GLint drawing = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawing);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindTexture(GL_TEXTURE_2D, copy_);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, size_.x, size_.y);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawing));
    copied_ = true;
  }
  glViewport(0, 0, size_.x, size_.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_BLEND);
  // The colours were multiplied by alpha when they were drawn into the layer: half-transparent
  // white is stored as 0.5 in all four channels. A source factor of GL_SRC_ALPHA would apply alpha
  // twice and darken it.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, copy_);
  glUniform1i(u_layer_, 0);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, vertices_);
  CountDraw(vertices_ / 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_BLEND);
}

}  // namespace hd
