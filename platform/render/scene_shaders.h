#pragma once
// Internal to the renderer: the GLSL ES sources of the scene's mesh and particle programs.

namespace hd::shaders {

// Without their #version line: see the .cpp.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;

}  // namespace hd::shaders
