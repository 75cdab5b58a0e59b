#pragma once
// Internal to the renderer: the interface drawn into a full-resolution layer of its own, kept
// while it does not change, and put over the scene from there: a steady interface then costs
// one blend over the parts of the window it covers instead of all its shapes and glyphs
// again, at any render scale.
#include "platform/render/gl.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace hd {

class UiLayer {
 public:
  bool Init(std::string* error);
  void Release();
  // Binds the layer of `size` for drawing and empties it. False when the driver refuses
  // such a layer; nothing is bound then.
  bool Bind(glm::ivec2 size);
  // What the layer holds is no longer the interface to show.
  void Forget() { fresh_ = false; }
  // After drawing into the layer: it holds the interface now, inside `cover` (x, y, w, h
  // from the top left; the rest is transparent).
  void Filled(const std::vector<glm::ivec4>& cover);
  // Whether the layer holds the interface at `size`.
  bool fresh(glm::ivec2 size) const { return fresh_ && size == size_; }
  // Blends the layer (premultiplied) over the bound framebuffer inside the cover.
  void Overlay();

 private:
  void Free();

  GLuint program_ = 0, vao_ = 0, vbo_ = 0;
  GLint u_layer_ = -1;
  GLuint fbo_ = 0, texture_ = 0;
  // A copy of the layer that was never drawn into, which Overlay reads: a software
  // rasteriser makes the frame wait for all drawing so far before it samples a texture
  // that has been a render target, and a steady interface is read on every frame.
  GLuint copy_ = 0;
  bool copied_ = false;
  glm::ivec2 size_{0};
  GLsizei vertices_ = 0;  // of the cover, two triangles a rectangle
  bool fresh_ = false;
};

}  // namespace hd
