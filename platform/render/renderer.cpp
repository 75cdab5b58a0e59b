#include "platform/render/renderer.h"

#include "platform/core/assets.h"
#include "platform/render/debug_draw.h"
#include "platform/render/line_pass.h"
#include "platform/render/render_list.h"
#include "platform/render/scene_pass.h"
#include "platform/render/ui_pass.h"

namespace hd {

struct Renderer::Impl {
  RenderList list;
  ScenePass scene;
  UiPass ui;
  LinePass lines;
  DebugDraw debug;
  bool debug_on = false;
  bool ready = false;
  ~Impl() {
    if (ready) {
      lines.Release();
      ui.Release();
      scene.Release();
    }
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::Init(std::string* error) {
  return Init(error, InterfaceFontIn(AssetLibrary::DefaultRoot()).string());
}

bool Renderer::Init(std::string* error, const std::string& font_path) {
  if (!impl_->scene.Init(error) || !impl_->ui.Init(font_path, error) || !impl_->lines.Init(error))
    return false;
  impl_->ready = true;
  return true;
}

void Renderer::Render(Engine& engine, glm::ivec2 size, float dt) {
  if (!impl_->ready) return;
  impl_->list.Follow(engine);
  impl_->scene.Draw(impl_->list, size, dt);
  if (impl_->debug_on) {
    CollectDebugDraw(engine, impl_->debug);
    impl_->lines.Draw(engine, impl_->debug, size);
  }
  impl_->ui.Draw(engine, size);
}

void Renderer::SetDebugDraw(bool on) {
  impl_->debug_on = on;
}

void Renderer::Clear(glm::ivec2 size) {
  glViewport(0, 0, size.x, size.y);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace hd
