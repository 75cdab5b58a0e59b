#pragma once
// Internal to the renderer: textures the passes draw into. Includes GL; never include from
// game code.
#include <glm/vec2.hpp>

#include "platform/render/gl.h"

namespace hd::gl {

// An RGBA8 texture of size, clamped at the edges, sampled with filter.
GLuint ColourTexture(glm::ivec2 size, GLint filter);

}  // namespace hd::gl
