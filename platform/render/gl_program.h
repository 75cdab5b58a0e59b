#pragma once
// Internal to the renderer: shader programs. Includes GL; never include from game code.
#include "platform/render/gl.h"

#include <string>

namespace hd::gl {

// Compiles and links; on failure returns 0 and fills `error` with the compiler's log.
GLuint BuildProgram(const char* vertex, const char* fragment, const char* name, std::string* error);

}  // namespace hd::gl
