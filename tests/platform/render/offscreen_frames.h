// Frames of a scene rendered into an offscreen target and read back, for tests that look at
// pixels; skipped where no GL context can be had.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/backend/desktop/sdl_gl_window.h"
#include "platform/core/engine.h"
#include "platform/render/frame_capture.h"
#include "platform/render/renderer.h"
#include "platform/window/presentation.h"

namespace hd::testing {

// An interface rectangle at a fixed place and size in the canvas's units, with one component.
inline nlohmann::json UiBox(const char* name, glm::vec2 position, glm::vec2 size,
                            nlohmann::json content) {
  return {{"name", name},
          {"components",
           {{{"type", "UiRect"},
             {"anchorTopLeft", {0, 0}},
             {"anchorBottomRight", {0, 0}},
             {"origin", {0, 0}},
             {"position", {position.x, position.y}},
             {"size", {size.x, size.y}}},
            content}}};
}

// A camera on grey, no fog, an unlit red box turned a little before it, and a canvas of the
// given reference size holding `interface`.
inline nlohmann::json BoxOnGrey(glm::ivec2 canvas, nlohmann::json interface) {
  return {{"objects",
           {{{"name", "Cam"},
             {"components", {{{"type", "Camera"}, {"background", {0.5, 0.5, 0.5}}, {"fov", 40}}}}},
            {{"name", "Look"}, {"components", {{{"type", "RenderSettings"}, {"fog", false}}}}},
            {{"name", "Box"},
             {"position", {0, 0, 4}},
             {"rotation", {0, 30, 0}},
             {"components",
              {{{"type", "MeshRenderer"}, {"mesh", "box"}, {"color", {0.9, 0.1, 0.1}}},
               {{"type", "Material"}, {"color", {0.9, 0.1, 0.1}}, {"unlit", true}}}}},
            {{"name", "Canvas"},
             {"components",
              {{{"type", "Canvas"}, {"referenceWidth", canvas.x}, {"referenceHeight", canvas.y}}}},
             {"children", std::move(interface)}}}}};
}

class OffscreenFrames : public ::testing::Test {
 protected:
  explicit OffscreenFrames(glm::ivec2 size) : size_(size) {}

  // Loads the scene and opens the window, the target and the renderer, or skips the test.
  void Open(const nlohmann::json& scene, const char* name) {
    RegisterPresentationTypes();
    engine.LoadSceneFromJson(scene, name);
    std::string error;
    if (!window.Open(name, size_, false, &error) || !target.Make(size_, &error) ||
        !renderer.Init(&error))
      GTEST_SKIP() << error;
  }
  // One engine step and its frame, read back as RGBA rows, top row first.
  std::vector<unsigned char> Frame() {
    engine.Step();
    target.Bind();
    renderer.Render(engine, size_, engine.deltaTime());
    return target.Read();
  }
  glm::ivec3 At(const std::vector<unsigned char>& px, int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size_.x) +
                           static_cast<std::size_t>(x)) *
                          4;
    return {px[i], px[i + 1], px[i + 2]};
  }

  Engine engine;
  SdlGlWindow window;
  OffscreenTarget target;
  Renderer renderer;

 private:
  glm::ivec2 size_;
};

}  // namespace hd::testing
