#include "platform/window/gl_surface.h"

#include <stb/stb_image_write.h>

namespace hd {

GlSurface::~GlSurface() {
  Close();
}

namespace {

// A software rasteriser pays for every sample in full: smooth edges there would cost the
// frame rate, so such a driver gets plain buffers. Asked once, of a hidden probe window, so
// the real window is made only once and keeps its focus.
bool SoftwareRenderer() {
  static const bool software = [] {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) return false;
    SDL_GLContext context = SDL_GL_CreateContext(probe);
    bool soft = false;
    if (context) {
      SDL_GL_MakeCurrent(probe, context);
      const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
      const std::string renderer = name ? name : "";
      for (const char* s : {"llvmpipe", "softpipe", "swrast"}) {
        soft = soft || renderer.find(s) != std::string::npos;
      }
      SDL_GL_MakeCurrent(probe, nullptr);
      SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return soft;
  }();
  return software;
}

}  // namespace

bool GlSurface::Open(const std::string& title, glm::ivec2 size, bool visible, std::string* error,
                     int samples) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  sdl_up_ = true;
  // One extra hold on the GL library for the whole process: SDL unloads it with the last GL
  // window otherwise, stranding the driver's allocations and reloading it for the next one.
  static const bool gl_held = SDL_GL_LoadLibrary(nullptr) == 0;
  (void)gl_held;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // ground shadows darken each pixel once
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  const bool msaa = visible && samples > 0 && !SoftwareRenderer();
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, msaa ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, msaa ? samples : 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= visible ? (SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE) : SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                             size.y, flags);
  if (!window_ && msaa) {
    // No multisampling on this display: plain buffers still work.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               size.x, size.y, flags);
  }
  if (!window_) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    Close();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    if (error) *error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
    Close();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  if (epoxy_gl_version() < 30) {
    if (error) *error = "the OpenGL ES context is older than 3.0";
    Close();
    return false;
  }
  return true;
}

void GlSurface::Close() {
  if (context_) {
    FreeTarget();
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
  }
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  // SDL video stays up for the process: shutting it down unloads the GL driver, which
  // strands the driver's own allocations, and the next window would load it all again.
  sdl_up_ = false;
}

glm::ivec2 GlSurface::DrawableSize() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

void GlSurface::SetVsync(bool on) {
  // Adaptive first, then plain; some drivers refuse one or the other.
  if (on) {
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
}

void GlSurface::Swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

bool GlSurface::MakeTarget(glm::ivec2 size, std::string* error) {
  FreeTarget();
  target_size_ = size;
  GLint max_samples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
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
  glGenFramebuffers(1, &resolve_fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, resolve_fbo_);
  glGenRenderbuffers(1, &resolve_color_);
  glBindRenderbuffer(GL_RENDERBUFFER, resolve_color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolve_color_);
  ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok && error) *error = "cannot make an offscreen render target";
  return ok;
}

void GlSurface::BindTarget() {
  glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_);
}

std::vector<unsigned char> GlSurface::ReadTarget() {
  const glm::ivec2 s = target_size_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo_);
  glBlitFramebuffer(0, 0, s.x, s.y, 0, 0, s.x, s.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve_fbo_);
  std::vector<unsigned char> rows(static_cast<std::size_t>(s.x) * static_cast<std::size_t>(s.y) *
                                  4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, s.x, s.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL reads bottom row first.
  const std::size_t stride = static_cast<std::size_t>(s.x) * 4;
  for (int y = 0; y < s.y / 2; ++y) {
    std::swap_ranges(rows.begin() + static_cast<std::ptrdiff_t>(y * stride),
                     rows.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride),
                     rows.begin() + static_cast<std::ptrdiff_t>((s.y - 1 - y) * stride));
  }
  for (std::size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;  // the frame is opaque
  return rows;
}

void GlSurface::FreeTarget() {
  if (msaa_fbo_) glDeleteFramebuffers(1, &msaa_fbo_);
  if (resolve_fbo_) glDeleteFramebuffers(1, &resolve_fbo_);
  GLuint rbs[] = {msaa_color_, msaa_depth_, resolve_color_};
  for (GLuint rb : rbs) {
    if (rb) glDeleteRenderbuffers(1, &rb);
  }
  msaa_fbo_ = resolve_fbo_ = msaa_color_ = msaa_depth_ = resolve_color_ = 0;
}

bool WritePng(const std::string& file, glm::ivec2 size, const std::vector<unsigned char>& rgba,
              std::string* error) {
  if (!stbi_write_png(file.c_str(), size.x, size.y, 4, rgba.data(), size.x * 4)) {
    if (error) *error = file + ": cannot write the PNG";
    return false;
  }
  return true;
}

}  // namespace hd
