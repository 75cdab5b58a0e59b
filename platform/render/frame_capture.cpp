/*
 * Renders into a multisampled framebuffer and gets the pixels out through a second, single-sampled
 * one, since multisampled buffers can't be read directly. The order is Make, then Bind, then
 * drawing, then Read. Make and Read both leave the default framebuffer bound, so Bind is needed
 * again before drawing more. WritePng takes the rows in the layout Read returns.
 */
#include "platform/render/frame_capture.h"

#include <algorithm>
#include <stb/stb_image_write.h>

namespace hd {

OffscreenTarget::~OffscreenTarget() {
  Free();
}

bool OffscreenTarget::Make(glm::ivec2 size, std::string* error) {
  // Lets Make be called again for a new size without leaking the previous buffers.
  Free();
  size_ = size;
  GLint max_samples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
  // Asking for more samples than the driver offers would be a GL error, so the count is capped.
  const GLsizei samples = std::min<GLint>(4, max_samples);
  glGenFramebuffers(1, &msaa_fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_);
  glGenRenderbuffers(1, &msaa_color_);
  glBindRenderbuffer(GL_RENDERBUFFER, msaa_color_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_color_);
  glGenRenderbuffers(1, &msaa_depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, msaa_depth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, size.x, size.y);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            msaa_depth_);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // The resolve side has no depth buffer because only colour is copied to it.
  glGenFramebuffers(1, &resolve_fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, resolve_fbo_);
  glGenRenderbuffers(1, &resolve_color_);
  glBindRenderbuffer(GL_RENDERBUFFER, resolve_color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolve_color_);
  ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // On failure the objects made so far stay owned by this target until Free or the next Make.
  if (!ok && error) *error = "cannot make an offscreen render target";
  return ok;
}

void OffscreenTarget::Bind() {
  glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_);
}

std::vector<unsigned char> OffscreenTarget::Read() {
  const glm::ivec2 s = size_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo_);
  // A multisampled source needs equal source and destination rectangles, so this copy can't scale
  // or flip; the flip happens in memory below.
  glBlitFramebuffer(0, 0, s.x, s.y, 0, 0, s.x, s.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve_fbo_);
  std::vector<unsigned char> rows(static_cast<std::size_t>(s.x) * static_cast<std::size_t>(s.y) *
                                  4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, s.x, s.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL reads bottom row first.
  const std::size_t stride = static_cast<std::size_t>(s.x) * 4;
  // Stops at half the height: with 5 rows, 0 swaps with 4 and 1 with 3, and row 2 stays.
  for (int y = 0; y < s.y / 2; ++y) {
    std::swap_ranges(rows.begin() + static_cast<std::ptrdiff_t>(y * stride),
                     rows.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride),
                     rows.begin() + static_cast<std::ptrdiff_t>((s.y - 1 - y) * stride));
  }
  for (std::size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;  // the frame is opaque
  return rows;
}

// Names are zeroed after deletion, so repeated calls do nothing. A target that was never made
// issues no GL calls here, even from the destructor.
void OffscreenTarget::Free() {
  if (msaa_fbo_) glDeleteFramebuffers(1, &msaa_fbo_);
  if (resolve_fbo_) glDeleteFramebuffers(1, &resolve_fbo_);
  GLuint rbs[] = {msaa_color_, msaa_depth_, resolve_color_};
  for (GLuint rb : rbs) {
    if (rb) glDeleteRenderbuffers(1, &rb);
  }
  msaa_fbo_ = resolve_fbo_ = msaa_color_ = msaa_depth_ = resolve_color_ = 0;
}

// The buffer must hold width * height * 4 bytes with no padding between rows, as the stride passed
// on is width * 4.
bool WritePng(const std::string& file, glm::ivec2 size, const std::vector<unsigned char>& rgba,
              std::string* error) {
  if (!stbi_write_png(file.c_str(), size.x, size.y, 4, rgba.data(), size.x * 4)) {
    if (error) *error = file + ": cannot write the PNG";
    return false;
  }
  return true;
}

}  // namespace hd
