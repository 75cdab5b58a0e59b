#include "platform/render/renderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "platform/core/assets.h"
#include "platform/render/debug_draw.h"
#include "platform/render/line_pass.h"
#include "platform/render/render_list.h"
#include "platform/render/scaled_scene.h"
#include "platform/render/scene_pass.h"
#include "platform/render/ui_layer.h"
#include "platform/render/ui_pass.h"

namespace hd {

namespace {
double Seconds() {
  using clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}
}  // namespace

struct Renderer::Impl {
  RenderList list;
  ScenePass scene;
  ScaledScene scaled;
  UiPass ui;
  UiLayer layer;
  LinePass lines;
  DebugDraw debug;
  RenderScale scale_setting;
  AutoRenderScale auto_scale;
  float scale = 1.0f;
  double last_frame = -1.0;  // when the last frame started; < 0: judge no interval
  DrawStats stats;
  bool debug_on = false;
  bool ready = false;
  // The interface's last quads that stayed the same from frame to frame, for the last few
  // frames (a ring), and how many of them the layer holds while it is fresh. Filling the
  // layer costs a pass of its own and a wait for it, repaid only by the frames that then
  // blend it: quads that pause for a frame between changes would never repay it.
  std::array<std::size_t, kSteadyInterfaceFrames> same_tails{};
  std::size_t next_tail = 0;
  std::size_t held = 0;
  ~Impl() {
    if (ready) {
      lines.Release();
      layer.Release();
      ui.Release();
      scaled.Release();
      scene.Release();
    }
  }

  // The scale for this frame: the setting's, or the rule's from the last frame's wall time.
  float NextScale() {
    if (!scale_setting.automatic) {
      last_frame = -1.0;
      return std::clamp(scale_setting.fixed, kMinRenderScale, kMaxRenderScale);
    }
    const double now = Seconds();
    const float s = last_frame < 0.0 ? auto_scale.scale() : auto_scale.Note(now - last_frame);
    last_frame = now;
    return s;
  }

  // Draws the last `tail` quads the interface pass laid out into the layer.
  void FillLayer(glm::ivec2 size, std::size_t tail) {
    if (!layer.Bind(size)) return;
    const std::size_t first = ui.quads() - tail;
    ui.Submit(size, first);
    layer.Filled(ui.Cover(size, first));
    held = tail;
  }
};

namespace {
// A steady tail shorter than this, behind quads that keep changing, is drawn straight: the
// layer's extra pass would cost more than a glyph or two.
constexpr std::size_t kFewestLayeredQuads = 8;
}  // namespace

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::Init(std::string* error) {
  return Init(error, InterfaceFontIn(AssetLibrary::DefaultRoot()).string());
}

bool Renderer::Init(std::string* error, const std::string& font_path) {
  if (!impl_->scene.Init(error) || !impl_->scaled.Init(error) ||
      !impl_->ui.Init(font_path, error) || !impl_->layer.Init(error) || !impl_->lines.Init(error))
    return false;
  impl_->ready = true;
  return true;
}

void Renderer::Render(Engine& engine, glm::ivec2 size, float dt) {
  if (!impl_->ready) return;
  Impl& m = *impl_;
  CurrentDrawStats() = {};
  m.list.Follow(engine);
  m.scale = m.NextScale();
  const glm::ivec2 scene_size =
      glm::max(glm::ivec2(glm::round(glm::vec2(size) * m.scale)), glm::ivec2(1));
  GLint out = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &out);
  // The interface's quads are drawn in order, each over the ones before. Those at the end
  // that have held still for a few frames go into the layer once and are blended from there;
  // the ones before them, which keep changing (a moving bar), are drawn straight first.
  const std::size_t same_tail = m.ui.LaySameTail(engine, size);
  const std::size_t quads = m.ui.quads();
  if (same_tail < m.held) m.layer.Forget();
  m.same_tails[m.next_tail] = same_tail;
  m.next_tail = (m.next_tail + 1) % m.same_tails.size();
  const std::size_t steady_tail = *std::min_element(m.same_tails.begin(), m.same_tails.end());
  bool scaled = false;
  if (scene_size != size && size.x > 0 && size.y > 0) {
    // Drawn below the window's resolution into a target of its own, as smooth at the edges
    // as the window itself, then stretched over the window.
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    scaled = m.scaled.Bind(scene_size, samples);
    if (!scaled) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(out));
  }
  if (!scaled) m.scale = 1.0f;
  m.scene.Draw(m.list, scaled ? scene_size : size, dt);
  if (scaled) m.scaled.Present(static_cast<GLuint>(out), size);
  if (m.debug_on) {
    CollectDebugDraw(engine, m.debug);
    m.lines.Draw(engine, m.debug, size);
  }
  // The interface at the window's resolution, whatever the scene's.
  const std::size_t held = m.layer.fresh(size) ? m.held : 0;
  if (steady_tail > held && (steady_tail == quads || steady_tail >= kFewestLayeredQuads)) {
    m.FillLayer(size, steady_tail);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(out));
  }
  if (m.layer.fresh(size)) {
    m.ui.Submit(size, 0, quads - m.held);
    m.layer.Overlay();
  } else {
    m.ui.Submit(size);
  }
  m.stats = CurrentDrawStats();
}

void Renderer::SetDebugDraw(bool on) {
  impl_->debug_on = on;
}

void Renderer::SetRenderScale(const RenderScale& scale) {
  impl_->scale_setting = scale;
}

float Renderer::renderScale() const {
  return impl_->scale;
}

const DrawStats& Renderer::lastFrameStats() const {
  return impl_->stats;
}

void Renderer::Clear(glm::ivec2 size) {
  impl_->last_frame = -1.0;
  glViewport(0, 0, size.x, size.y);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace hd
