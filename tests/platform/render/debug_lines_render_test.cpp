// Debug lines reach the screen when the renderer's debug drawing is on, and only then.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/debug_draw.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/backend/desktop/sdl_gl_window.h"
#include "platform/render/frame_capture.h"
#include "platform/window/presentation.h"

namespace hd {
namespace {

class RedCross : public Behaviour {
 public:
  void OnDebugDraw(DebugDraw& draw) override {
    draw.SetColor({1, 0, 0, 1});
    draw.AddLine({-3, 0, 5}, {3, 0, 5});
    draw.AddLine({0, -3, 5}, {0, 3, 5});
  }
};

// Red pixels in a frame of a grey scene with the camera looking at the cross.
int RedPixels(bool debug_on) {
  RegisterPresentationTypes();
  TypeRegistry::Global().Register<RedCross>("RedCross");
  Engine engine;
  engine.LoadSceneFromJson(
      {{"objects",
        {{{"name", "Cam"}, {"components", {{{"type", "Camera"}, {"background", {0.5, 0.5, 0.5}}}}}},
         {{"name", "Cross"}, {"components", {{{"type", "RedCross"}}}}}}}},
      "lines.json");
  const glm::ivec2 size{64, 64};
  SdlGlWindow window;
  OffscreenTarget target;
  Renderer renderer;
  std::string error;
  if (!window.Open("lines", size, false, &error) || !target.Make(size, &error) ||
      !renderer.Init(&error)) {
    ADD_FAILURE() << error;
    return -1;
  }
  renderer.SetDebugDraw(debug_on);
  engine.Step();
  target.Bind();
  renderer.Render(engine, size, engine.deltaTime());
  const std::vector<unsigned char> rgba = target.Read();
  int red = 0;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    // Thin lines blend with the grey under multisampling: count clearly reddened pixels.
    if (rgba[i] > rgba[i + 1] + 40 && rgba[i] > rgba[i + 2] + 40) ++red;
  }
  return red;
}

TEST(DebugLinesRender, DrawnOnlyWithDebugDrawingOn) {
  EXPECT_GT(RedPixels(true), 40);
  EXPECT_EQ(RedPixels(false), 0);
}

}  // namespace
}  // namespace hd
