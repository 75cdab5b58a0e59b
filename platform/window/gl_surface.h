#pragma once
// Internal: an SDL window with an OpenGL ES 3.0 context, and an offscreen target to render
// into when the frame is to be read back. Never include from game code.
#include <epoxy/gl.h>

#include <SDL.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace hd {

class GlSurface {
 public:
  GlSurface() = default;
  ~GlSurface();
  GlSurface(const GlSurface&) = delete;
  GlSurface& operator=(const GlSurface&) = delete;

  // visible=false gives a hidden window (or SDL's offscreen driver when there is no
  // display); draw into the offscreen target then.
  // `samples` asks for multisampled edges in a visible window (0: none).
  bool Open(const std::string& title, glm::ivec2 size, bool visible, std::string* error,
            int samples = 0);
  void Close();
  SDL_Window* window() const { return window_; }
  glm::ivec2 DrawableSize() const;
  void SetVsync(bool on);
  void Swap();

  // A multisampled colour and depth target of `size`; Bind draws into it.
  bool MakeTarget(glm::ivec2 size, std::string* error);
  void BindTarget();
  // Resolves the target and reads it back as RGBA rows, top row first.
  std::vector<unsigned char> ReadTarget();
  glm::ivec2 targetSize() const { return target_size_; }

 private:
  void FreeTarget();

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool sdl_up_ = false;
  GLuint msaa_fbo_ = 0, msaa_color_ = 0, msaa_depth_ = 0;
  GLuint resolve_fbo_ = 0, resolve_color_ = 0;
  glm::ivec2 target_size_{0};
};

// Writes RGBA rows (top first) as a PNG; false with a message naming the file on failure.
bool WritePng(const std::string& file, glm::ivec2 size, const std::vector<unsigned char>& rgba,
              std::string* error);

}  // namespace hd
