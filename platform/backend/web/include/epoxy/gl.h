#pragma once
// Browser build: WebGL2 is OpenGL ES 3.0 and its functions are linked directly, so the GL
// headers stand in for the desktop's function loader under the loader's own include name.
#include <GLES3/gl3.h>

// A WebGL2 context is ES 3.0 or not created at all.
inline int epoxy_gl_version() {
  return 30;
}
