#include "platform/render/renderer.h"

#include "platform/render/scene_pass.h"
#include "platform/render/ui_pass.h"

namespace hd {

struct Renderer::Impl {
  ScenePass scene;
  UiPass ui;
  bool ready = false;
  ~Impl() {
    if (ready) {
      ui.Release();
      scene.Release();
    }
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::Init(std::string* error, const std::string& font_path) {
  if (!impl_->scene.Init(error) || !impl_->ui.Init(font_path, error)) return false;
  impl_->ready = true;
  return true;
}

void Renderer::Render(Engine& engine, glm::ivec2 size, float dt) {
  if (!impl_->ready) return;
  impl_->scene.Draw(engine, size, dt);
  impl_->ui.Draw(engine, size);
}

void Renderer::Clear(glm::ivec2 size) {
  glViewport(0, 0, size.x, size.y);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace hd
