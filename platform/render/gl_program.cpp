/*
 * Compiles a vertex and a fragment shader and links them into a program the caller owns and
 * deletes. Each failing step puts the program's name, the stage and the driver's log into the
 * error, and frees what was created before returning 0.
 */
#include "platform/render/gl_program.h"

#include <vector>

namespace hd::gl {

namespace {
std::string InfoLog(GLuint object, bool program) {
  GLint len = 0;
  if (program) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &len);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &len);
  }
  // The length includes the terminating zero. At least one byte is kept, so an absent log reads as
  // an empty string.
  std::vector<char> text(static_cast<std::size_t>(len > 0 ? len : 1), '\0');
  if (program) {
    glGetProgramInfoLog(object, len, nullptr, text.data());
  } else {
    glGetShaderInfoLog(object, len, nullptr, text.data());
  }
  return text.data();
}

GLuint Compile(GLenum kind, const char* source, const char* name, std::string* error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    if (error) {
      *error = std::string(name) + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
               " shader: " + InfoLog(s, false);
    }
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

GLuint BuildProgram(const char* vertex, const char* fragment, const char* name,
                    std::string* error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, name, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, name, error);
  if (!fs) {
    // No program holds the vertex shader yet, so it has to be freed by hand.
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion and go away with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (error) *error = std::string(name) + " program: " + InfoLog(p, true);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace hd::gl
