#pragma once
// An offscreen frame to draw into and read back (screenshots, tests, runs without a
// visible window), and writing such a frame as a PNG. Needs a current GL context.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/render/gl.h"

namespace hd {

class OffscreenTarget {
 public:
  OffscreenTarget() = default;
  // Frees the target; the context it was made in must still be current.
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  // A multisampled colour and depth target of `size`; Bind draws into it.
  bool Make(glm::ivec2 size, std::string* error);
  void Bind();
  // Resolves the target and reads it back as RGBA rows, top row first.
  std::vector<unsigned char> Read();
  glm::ivec2 size() const { return size_; }
  void Free();

 private:
  GLuint msaa_fbo_ = 0, msaa_color_ = 0, msaa_depth_ = 0;
  GLuint resolve_fbo_ = 0, resolve_color_ = 0;
  glm::ivec2 size_{0};
};

// Writes RGBA rows (top first) as a PNG; false with a message naming the file on failure.
bool WritePng(const std::string& file, glm::ivec2 size, const std::vector<unsigned char>& rgba,
              std::string* error);

}  // namespace hd
