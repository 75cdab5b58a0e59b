#pragma once
// The OpenGL ES 3.0 API the renderer is written against. Which header provides it is the
// build's choice: the desktop loads entry points through epoxy, a browser build gets WebGL2
// through the plain GLES 3 headers. Every GL-calling file includes this one, never a loader.
#if defined(HORNDASH_GL_GLES3)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
