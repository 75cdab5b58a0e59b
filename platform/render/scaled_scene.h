#pragma once
// Internal to the renderer: the target a scene drawn below the window's resolution goes
// into, and the pass that stretches the scene over the window; the interface goes over it
// afterwards at the window's resolution.
#include "platform/render/gl.h"

#include <glm/glm.hpp>
#include <string>

namespace hd {

class ScaledScene {
 public:
  bool Init(std::string* error);
  void Release();
  // Draws into a target of `size` with `samples` per pixel (0: one), remade when either
  // changes. False when the driver refuses such a target; nothing is bound then.
  bool Bind(glm::ivec2 size, int samples);
  // Stretches the scene over the whole of `framebuffer`, `out` pixels in size, and leaves
  // `framebuffer` bound.
  void Present(GLuint framebuffer, glm::ivec2 out);

 private:
  void FreeTarget();

  GLuint program_ = 0, vao_ = 0;
  GLint u_scene_ = -1;
  // Drawn into: the multisampled buffers when samples > 0, else the texture's framebuffer.
  GLuint msaa_fbo_ = 0, msaa_color_ = 0;
  GLuint fbo_ = 0, texture_ = 0, depth_ = 0;
  glm::ivec2 size_{0};
  int samples_ = -1;
};

}  // namespace hd
