#pragma once
// Draws the engine's scene and interface into the current GL context. Needs a current
// OpenGL ES 3.0 context for its whole life (the window and screenshot code make one).
// From its first frame it follows the engine's components as they come and go, so the
// engine it draws must outlive it.
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/render/draw_stats.h"
#include "platform/render/render_scale.h"

namespace hd {

class Engine;

// The interface font inside an assets folder (scripts/make-font puts it there), so every
// platform finds it where it finds the rest of the game's files.
inline std::filesystem::path InterfaceFontIn(const std::filesystem::path& assets) {
  return assets / "fonts" / "interface.ttf";
}

class Renderer {
 public:
  // An interface whose layout held still this many frames in a row goes into a layer of its
  // own and is blended from there until it changes; one that changes is drawn afresh.
  static constexpr int kSteadyInterfaceFrames = 3;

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
  // Only clears (the frame benchmark's baseline). The next frame's wall time is not judged
  // by the automatic render scale.
  void Clear(glm::ivec2 size);

  // The scene's share of the window's pixels (1 unless set); the interface always gets all.
  void SetRenderScale(const RenderScale& scale);
  // The scale the last frame's scene was drawn at.
  float renderScale() const;
  // What the last frame handed the driver.
  const DrawStats& lastFrameStats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hd
