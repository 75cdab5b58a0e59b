/*
 * Keeps an offscreen target for the scene and stretches its picture over another framebuffer.
 * After Init(), a frame calls Bind(), draws the scene, then calls Present(), which reads the size
 * and sample count that Bind() recorded. The target is kept from frame to frame and rebuilt only
 * when one of those two changes. Release() needs the GL context still current.
 */
#include "platform/render/scaled_scene.h"

#include "platform/render/draw_stats.h"
#include "platform/render/gl_program.h"
#include "platform/render/gl_texture.h"

namespace hd {

namespace {
// One triangle over the whole view, its corners made from the vertex number.
const char* const kStretchVertex = R"(#version 300 es
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The scene filtered up. A single texture read and nothing else: the cheapest pass a
// software rasteriser can run over every pixel of the window.
const char* const kStretchFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() {
  fragColor = vec4(texture(uScene, vUv).rgb, 1.0);
}
)";

}  // namespace

bool ScaledScene::Init(std::string* error) {
  program_ = gl::BuildProgram(kStretchVertex, kStretchFragment, "scaled scene", error);
  if (!program_) return false;
  u_scene_ = glGetUniformLocation(program_, "uScene");
  glGenVertexArrays(1, &vao_);
  return true;
}

void ScaledScene::Release() {
  FreeTarget();
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
  vao_ = program_ = 0;
}

// Shared by Release(), by a rebuild and by a failed Bind(). Resetting the size and setting samples
// to -1 keeps the next Bind() from matching a target that is gone. Deleting the framebuffer that
// is bound also returns the binding to 0, so a caller drawing elsewhere must bind its own again
// after a failure.
void ScaledScene::FreeTarget() {
  if (msaa_fbo_) glDeleteFramebuffers(1, &msaa_fbo_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  GLuint rbs[] = {msaa_color_, depth_};
  for (GLuint rb : rbs) {
    if (rb) glDeleteRenderbuffers(1, &rb);
  }
  if (texture_) glDeleteTextures(1, &texture_);
  msaa_fbo_ = msaa_color_ = fbo_ = texture_ = depth_ = 0;
  size_ = glm::ivec2(0);
  samples_ = -1;
}

bool ScaledScene::Bind(glm::ivec2 size, int samples) {
  // Only the binding is restored here: the old contents stay and the viewport is not set, so both
  // are left to the caller.
  if (size == size_ && samples == samples_) {
    glBindFramebuffer(GL_FRAMEBUFFER, samples_ > 0 ? msaa_fbo_ : fbo_);
    return true;
  }
  FreeTarget();
  texture_ = gl::ColourTexture(size, GL_LINEAR);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  if (samples > 0) {
    // The samples are resolved into the texture when the frame is stretched.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, size.x, size.y);
    // This framebuffer has colour only, since it just receives the resolved picture; the depth
    // buffer goes to the multisampled one, whose sample count it must share.
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glGenFramebuffers(1, &msaa_fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_);
    glGenRenderbuffers(1, &msaa_color_);
    glBindRenderbuffer(GL_RENDERBUFFER, msaa_color_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!ok) {
      FreeTarget();
      return false;
    }
  } else {
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      FreeTarget();
      return false;
    }
  }
  // Recorded only once the target is complete, so a refused size is tried afresh on the next call.
  size_ = size;
  samples_ = samples;
  return true;
}

void ScaledScene::Present(GLuint framebuffer, glm::ivec2 out) {
  // A multisampled blit cannot change size in OpenGL ES, so the samples are first resolved at the
  // scene's own size; the enlarging is left to the texture's linear filter below.
  if (samples_ > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, out.x, out.y);
  // State left by the scene pass could drop or blend parts of the triangle, so these tests are
  // switched off; they stay off for whatever draws next.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glUseProgram(program_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glUniform1i(u_scene_, 0);
  glBindVertexArray(vao_);
  // No attributes are read: vertices 0, 1 and 2 become (-1,-1), (3,-1) and (-1,3), a triangle that
  // covers the view, with texture coordinates from 0 to 1 inside it.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  CountDraw(1);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace hd
