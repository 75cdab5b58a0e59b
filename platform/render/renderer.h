#pragma once
// Draws the engine's scene and interface into the current GL context. Needs a current
// OpenGL ES 3.0 context for its whole life (the window and screenshot code make one).
// From its first frame it follows the engine's components as they come and go, so the
// engine it draws must outlive it.
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace hd {

class Engine;

// The interface font inside an assets folder (scripts/make-font puts it there), so every
// platform finds it where it finds the rest of the game's files.
inline std::filesystem::path InterfaceFontIn(const std::filesystem::path& assets) {
  return assets / "fonts" / "interface.ttf";
}

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // False with a message when the shaders or the font cannot be set up.
  bool Init(std::string* error, const std::string& font_path);
  // The same with the font of the default assets folder.
  bool Init(std::string* error);
  // One frame: the scene, then the interface. dt moves poses and particles on.
  void Render(Engine& engine, glm::ivec2 size, float dt);
  // With debug drawing on, every frame collects the behaviours' debug lines and draws them
  // over the scene.
  void SetDebugDraw(bool on);
  // Only clears (the frame benchmark's baseline).
  void Clear(glm::ivec2 size);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hd
