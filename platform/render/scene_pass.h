#pragma once
// Internal to the renderer: draws the 3D scene (meshes, outlines, shadows, particles) with the
// main camera, the directional light, ambient light and linear fog.
#include "platform/render/gl.h"

#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/render/mesh_batch.h"
#include "platform/render/mesh_program.h"
#include "platform/render/particle_pass.h"
#include "platform/render/scene_meshes.h"

namespace hd {

class Camera;
class Light;
class MeshRenderer;
class Outline;
class ParticleSystem;
class RenderList;
class RenderSettings;

class ScenePass {
 public:
  bool Init(std::string* error);
  void Release();
  // Clears to the camera's background and draws; advances animators and particles by dt.
  void Draw(RenderList& list, glm::ivec2 size, float dt);

 private:
  // What the frame's draws share beyond the program's uniforms.
  struct View {
    glm::mat4 projection{1.0f};
    std::array<glm::vec4, 6> planes{};
    float cull = 0.0f;             // nothing farther is drawn
    float pixels_per_unit = 0.0f;  // screen size of one unit at distance 1
  };

  // Moves animators and particles on and gathers what the frame draws.
  void Gather(const RenderList& list, float dt);
  // Sorts the meshes in view into instanced groups, shadow groups and transparent ones.
  void Sort(const RenderSettings& rs, const View& view, const MeshProgram::Frame& frame);
  void DrawOutlines();
  void DrawShadows(const glm::vec3& eye);
  void DrawTransparent(const glm::vec3& eye);

  MeshProgram mesh_program_;
  SceneMeshes meshes_;
  ParticlePass particle_pass_;
  MeshBatches batches_;
  MeshBatches shadow_batches_;
  // Gathered each frame.
  std::vector<MeshRenderer*> renderers_;
  std::vector<Outline*> outlines_;
  std::vector<ParticleSystem*> particles_;
  std::vector<MeshRenderer*> transparent_;
  const Light* light_ = nullptr;
};

}  // namespace hd
