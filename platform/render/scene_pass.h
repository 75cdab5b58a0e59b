#pragma once
// Internal to the renderer: draws the 3D scene (meshes, outlines, particles) with the main
// camera, the directional light, ambient light and linear fog.
#include "platform/render/gl.h"

#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/render/mesh_batch.h"
#include "platform/render/primitive.h"

namespace hd {

class Engine;
class MeshRenderer;
class ParticleSystem;

class ScenePass {
 public:
  bool Init(std::string* error);
  void Release();
  // Clears to the camera's background and draws; advances animators and particles by dt.
  void Draw(Engine& engine, glm::ivec2 size, float dt);

 private:
  struct Mesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLuint instanced_vao = 0;
    GLsizei count = 0;
  };
  struct ParticleVertex {
    glm::vec3 position;
    glm::vec4 color;
    float size;
  };

  void DrawBatches(MeshBatches& batches, const glm::vec3& eye);
  void DrawShadows(const glm::vec3& eye);
  void DrawParticles(const std::vector<ParticleSystem*>& particles, const glm::mat4& view_proj,
                     const glm::vec3& cam_pos, const glm::vec4& fog_color,
                     const glm::vec3& fog_range, float scale);

  GLuint program_ = 0;
  GLuint instance_vbo_ = 0;
  MeshBatches batches_;
  MeshBatches shadow_batches_;
  std::vector<MeshRenderer*> renderers_;
  GLuint particle_program_ = 0;
  GLuint particle_vao_ = 0, particle_vbo_ = 0;
  std::array<Mesh, 6 * kDetailLevels> meshes_{};  // by detail level, then shape
  std::vector<ParticleVertex> particle_vertices_;
  // uniform locations
  GLint u_model_ = -1, u_view_proj_ = -1, u_normal_ = -1, u_inflate_ = -1, u_color_ = -1,
        u_light_dir_ = -1, u_light_color_ = -1, u_ambient_ = -1, u_cam_ = -1, u_fog_color_ = -1,
        u_fog_range_ = -1, u_mode_ = -1, u_gloss_ = -1, u_instanced_ = -1;
  GLint up_view_proj_ = -1, up_scale_ = -1, up_fog_color_ = -1, up_fog_range_ = -1, up_cam_ = -1;
};

}  // namespace hd
