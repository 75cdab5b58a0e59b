/*
 * Turns the laid-out interface into one list of quads and draws it in that order, later quads over
 * earlier ones. Lay walks the layout and appends quads through Shape and Label; each vertex
 * carries its kind in params.y, by which Submit picks the program. LaySameTail also compares the
 * new list with the one it kept, so that a caller can tell which trailing quads are unchanged.
 * Cover and Submit read the current list, so Lay or LaySameTail has to run before them.
 */
#include "platform/render/ui_pass.h"
#include "platform/render/draw_stats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/cover_cells.h"
#include "platform/render/gl_program.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_layout.h"

namespace hd {

namespace {
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalf;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec3 aParams;
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vHalf;
out vec2 vUv;
out vec4 vColor;
out vec3 vParams;
void main() {
  vLocal = aLocal;
  vHalf = aHalf;
  vUv = aUv;
  vColor = aColor;
  vParams = aParams;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// After a header that defines MODE (0 shape, 1 text, 2 radial fill, 3 star): one program
// per kind of quad, so no fragment pays for the others' arithmetic.
const char* kFragment = R"(
precision highp float;
in vec2 vLocal;
in vec2 vHalf;
in vec2 vUv;
in vec4 vColor;
in vec3 vParams;
uniform sampler2D uFont;
out vec4 fragColor;
void main() {
  float a;
#if MODE == 1
  a = texture(uFont, vUv).r;
#elif MODE == 3
  // A five-pointed star, point up, by folding the plane into one tenth of it.
  float R = min(vHalf.x, vHalf.y) - 1.0;
  vec2 p = vec2(abs(vLocal.x), -vLocal.y);
  const vec2 k1 = vec2(0.809016994, -0.587785252);
  const vec2 k2 = vec2(-k1.x, k1.y);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= R;
  vec2 ba = 0.45 * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
  float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, R);
  float d = length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
  a = clamp(0.5 - d, 0.0, 1.0);
#else
  float r = min(vParams.x, min(vHalf.x, vHalf.y));
  vec2 q = abs(vLocal) - vHalf + vec2(r);
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  a = clamp(0.5 - d, 0.0, 1.0);
#if MODE == 2
  // Clockwise from the top; y grows downward.
  float ang = atan(vLocal.x, -vLocal.y);
  if (ang < 0.0) ang += 6.2831853;
  if (ang > vParams.z * 6.2831853) a = 0.0;
#endif
#endif
  if (a <= 0.0) discard;
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Scales a rectangle (x, y, w, h) about its centre: {100, 100, 200, 40} at 0.95 becomes {105, 101,
// 190, 38}.
glm::vec4 Shrink(const glm::vec4& r, float f) {
  const glm::vec2 c(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
  return {c.x - r.z * 0.5f * f, c.y - r.w * 0.5f * f, r.z * f, r.w * f};
}

// The views point into s, which must outlive them. Running i up to s.size() closes the last line,
// so "a\n" gives "a" and an empty line, and the result holds at least one entry.
std::vector<std::string_view> Lines(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '\n') {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}
}  // namespace

bool UiPass::Init(const std::string& font_path, std::string* error) {
  for (int mode = 0; mode < kModes; ++mode) {
    // The #version line has to come first in the source, so kFragment carries none and gets it
    // here. The MODE number is also the index into programs_ and the value stored in params.y; the
    // three must stay in step.
    const std::string fragment =
        "#version 300 es\n#define MODE " + std::to_string(mode) + "\n" + kFragment;
    Program& p = programs_[mode];
    p.id = gl::BuildProgram(kVertex, fragment.c_str(), "interface", error);
    if (!p.id) return false;
    p.u_screen = glGetUniformLocation(p.id, "uScreen");
    p.u_font = glGetUniformLocation(p.id, "uFont");
  }
  if (!font_.Load(font_path, error)) return false;
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  // Offsets and counts go by attribute location, as in kVertex. A change to Vertex has to be made
  // in both arrays and in the shader.
  const std::size_t offsets[] = {offsetof(Vertex, pos),   offsetof(Vertex, local),
                                 offsetof(Vertex, half),  offsetof(Vertex, uv),
                                 offsetof(Vertex, color), offsetof(Vertex, params)};
  const GLint counts[] = {2, 2, 2, 2, 4, 3};
  for (GLuint i = 0; i < 6; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, counts[i], GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsets[i]));
  }
  glBindVertexArray(0);
  return true;
}

void UiPass::Release() {
  font_.Release();
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  for (Program& p : programs_) {
    glDeleteProgram(p.id);
    p = {};
  }
  vao_ = vbo_ = 0;
}

// The quad is one pixel larger on each side than the shape, while half keeps the true size. A 100
// by 40 rectangle gets half = (50, 20) and local corners at (±51, ±21), so the edge's soft outer
// part is not cut off. An empty or fully transparent shape adds no quad.
void UiPass::Shape(glm::vec4 r, glm::vec4 color, float radius, int mode, float fill) {
  if (r.z <= 0.0f || r.w <= 0.0f || color.a <= 0.0f) return;
  const glm::vec2 half(r.z * 0.5f, r.w * 0.5f);
  const float pad = 1.0f;  // room for the antialiased edge
  const glm::vec2 c(r.x + half.x, r.y + half.y);
  const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    const glm::vec2 local = corners[i] * (half + pad);
    v[i] = {c + local, local, half, {0, 0}, color, {radius, static_cast<float>(mode), fill}};
  }
  vertices_.insert(vertices_.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
}

// The pen sits on the baseline, and s turns the font's baked units into pixels. params.y = 1
// selects the text program, which does not read the local and half fields, so they stay zero.
void UiPass::Glyphs(const std::vector<unsigned>& line, glm::vec2 pen, float s, glm::vec4 color) {
  for (unsigned cp : line) {
    const auto& g = font_.Get(cp);
    const glm::vec4 q(pen.x + g.quad.x * s, pen.y + g.quad.y * s, pen.x + g.quad.z * s,
                      pen.y + g.quad.w * s);
    const glm::vec3 params(0.0f, 1.0f, 0.0f);
    const Vertex a{{q.x, q.y}, {}, {}, {g.uv.x, g.uv.y}, color, params};
    const Vertex b{{q.z, q.y}, {}, {}, {g.uv.z, g.uv.y}, color, params};
    const Vertex c{{q.z, q.w}, {}, {}, {g.uv.z, g.uv.w}, color, params};
    const Vertex d{{q.x, q.w}, {}, {}, {g.uv.x, g.uv.w}, color, params};
    vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
    pen.x += g.advance * s;
  }
}

void UiPass::Label(const Text& text, glm::vec4 rect, float scale) {
  if (text.text.empty() || text.color.a <= 0.0f) return;
  const auto lines = Lines(text.text);
  // Measure works at the baked size, so widths are multiplied by s to get pixels. If the widest
  // line measures 600 and the box is 300 wide, s is cut to 0.5 for all lines, which keeps them the
  // same size.
  float s = text.fontSize * scale / FontAtlas::kBakedSize;
  float widest = 0.0f;
  for (auto l : lines) widest = std::max(widest, font_.Measure(l));
  // Text that would overflow its box is shrunk to fit rather than cut.
  if (widest * s > rect.z && widest > 0.0f) s = rect.z / widest;
  const float line_h = FontAtlas::kBakedSize * 1.15f * s;
  // The block reaches from the top of the first line's capitals to the last baseline. One line
  // with capitals 20 pixels high in a box 100 high has its baseline at 40 + 20 = 60, which centres
  // the capitals rather than the full line height.
  const float block = line_h * static_cast<float>(lines.size() - 1) + font_.capHeight() * s;
  float baseline = rect.y + (rect.w - block) * 0.5f + font_.capHeight() * s;
  for (auto l : lines) {
    const auto cps = DecodeUtf8(l);
    const float w = font_.Measure(l) * s;
    float x = rect.x + (rect.z - w) * 0.5f;
    if (text.alignment() == TextAlign::Left) x = rect.x;
    if (text.alignment() == TextAlign::Right) x = rect.x + rect.z - w;
    if (text.shadow) {
      // Shadow and outline are laid before the face so that they end up beneath it, and their
      // alpha is multiplied by the text's so that they fade with it. At scale 0.5 the shadow moves
      // 1 pixel right and 2 down.
      const float off = std::max(1.0f, 4.0f * scale);
      Glyphs(cps, {x + off * 0.5f, baseline + off}, s, {0.0f, 0.0f, 0.0f, 0.35f * text.color.a});
    }
    if (text.outline.a > 0.0f && text.outlineWidth > 0.0f) {
      const float w = std::max(1.0f, text.outlineWidth * scale);
      const glm::vec4 edge(glm::vec3(text.outline), text.outline.a * text.color.a);
      // Keeps the diagonal copies at the same distance as the straight ones, since 0.7071 squared
      // twice is about 1.
      constexpr float kDiagonal = 0.7071f;
      const glm::vec2 around[8] = {{1, 0},
                                   {-1, 0},
                                   {0, 1},
                                   {0, -1},
                                   {kDiagonal, kDiagonal},
                                   {-kDiagonal, kDiagonal},
                                   {kDiagonal, -kDiagonal},
                                   {-kDiagonal, -kDiagonal}};
      for (const glm::vec2 d : around) Glyphs(cps, glm::vec2(x, baseline) + d * w, s, edge);
    }
    Glyphs(cps, {x, baseline}, s, text.color);
    baseline += line_h;
  }
}

// Returns how many quads at the end of the list match the kept one. Counting from the end means
// that a quad added near the start does not shift the rest: if 50 quads become 51 and the last 48
// are equal, the result is 48. Another size gives 0, as the same pixels would land elsewhere in
// clip space.
std::size_t UiPass::LaySameTail(const Engine& engine, glm::ivec2 size) {
  Lay(engine, size);
  std::size_t same = 0;
  if (size == laid_size_ && !vertices_.empty() && !laid_.empty()) {
    const std::size_t n = std::min(quads(), laid_.size() / kQuad);
    const Vertex* now = vertices_.data() + vertices_.size();
    const Vertex* before = laid_.data() + laid_.size();
    while (same < n && std::memcmp(now - (same + 1) * kQuad, before - (same + 1) * kQuad,
                                   kQuad * sizeof(Vertex)) == 0)
      ++same;
  }
  // Both tests are needed. If 10 quads shrink to their last 8, all 8 match, yet the kept list is
  // longer and must be replaced.
  if (same == quads() && vertices_.size() == laid_.size()) return same;
  laid_ = vertices_;
  laid_size_ = size;
  return same;
}

std::vector<glm::ivec4> UiPass::Cover(glm::ivec2 size, std::size_t first) const {
  // Cells of this size: the rectangles stay a few dozen, and every pixel of them is blended
  // on every frame, so they should reach little beyond the quads (16-pixel cells covered a
  // fifth more of the menu).
  constexpr int kCell = 4;
  std::vector<glm::vec4> boxes;
  boxes.reserve(vertices_.size() / kQuad);
  for (std::size_t q = first * kQuad; q + kQuad <= vertices_.size(); q += kQuad) {
    glm::vec2 lo = vertices_[q].pos, hi = lo;
    for (std::size_t i = q + 1; i < q + kQuad; ++i) {
      lo = glm::min(lo, vertices_[i].pos);
      hi = glm::max(hi, vertices_[i].pos);
    }
    // Stored as two corners, least and greatest, not as position and size like the rectangles
    // elsewhere here.
    boxes.emplace_back(lo, hi);
  }
  return CoverCells(boxes, size, kCell);
}

void UiPass::Lay(const Engine& engine, glm::ivec2 size) {
  vertices_.clear();
  const auto layout = LayoutUi(engine, glm::vec2(size));
  for (const auto& e : layout) {
    const GameObject& o = *e.object;
    if (!o.activeInHierarchy()) continue;
    glm::vec4 rect = e.rect;
    // A held button shrinks all that is drawn for its object but darkens only the image. The fade
    // reaches the image and the slider; Label uses the text's own colour.
    float tint = 1.0f;
    float fade = 1.0f;
    if (const auto* b = o.GetComponent<Button>()) {
      if (b->held()) {
        rect = Shrink(rect, 0.95f);
        tint = 0.82f;
      }
      if (!b->interactable) fade = 0.5f;
    }
    if (const auto* img = o.GetComponent<Image>(); img && img->enabled()) {
      glm::vec4 c = img->color();
      c = glm::vec4(glm::vec3(c) * tint, c.a * fade);
      const float radius = img->radius * e.scale;
      switch (img->fillMethod()) {
        case FillMethod::None:
          Shape(rect, c, radius, img->star() ? 3 : 0);
          break;
        case FillMethod::Horizontal: {
          glm::vec4 r = rect;
          // With width 200, amount 0.05 and radius 20, the bar is 10 wide and its radius drops to
          // 5. An amount of 0 gives no width, and Shape adds nothing.
          r.z *= img->fillAmount();
          // Keep the rounded ends: a sliver narrower than the radius becomes a dot.
          Shape(r, c, std::min(radius, r.z * 0.5f));
          break;
        }
        case FillMethod::Radial:
          // Zero is skipped here because the shader drops only angles greater than the fill, so
          // pixels straight above the centre, at angle 0, would remain.
          if (img->fillAmount() > 0.0f) Shape(rect, c, radius, 2, img->fillAmount());
          break;
      }
    }
    if (const auto* s = o.GetComponent<Slider>(); s && s->enabled()) {
      const float h = rect.w;
      // The track takes the middle 30 percent of the height: for h = 40 it starts 14 pixels down
      // and is 12 high, with round ends of radius 6.
      const glm::vec4 track(rect.x, rect.y + h * 0.35f, rect.z, h * 0.3f);
      Shape(track, s->trackColor * glm::vec4(1, 1, 1, fade), h * 0.15f);
      // The handle is centred on the value, so at either end half of it reaches past the
      // rectangle. It comes after the track and the fill, with its larger dark disc first, to lie
      // on top.
      const float hx = rect.x + rect.z * s->normalized();
      Shape({track.x, track.y, hx - track.x, track.w}, s->fillColor * glm::vec4(1, 1, 1, fade),
            h * 0.15f);
      Shape({hx - h * 0.5f, rect.y, h, h}, glm::vec4(0, 0, 0, 0.18f * fade), h * 0.5f);
      Shape({hx - h * 0.42f, rect.y + h * 0.08f, h * 0.84f, h * 0.84f},
            s->handleColor * glm::vec4(1, 1, 1, fade), h * 0.42f);
    }
    if (const auto* t = o.GetComponent<Text>(); t && t->enabled()) Label(*t, rect, e.scale);
  }
}

// Draws the quads from first up to but not including end. Both are clamped to the list, so an end
// beyond it means the rest, and an empty range leaves the GL state untouched.
void UiPass::Submit(glm::ivec2 size, std::size_t first, std::size_t end) {
  const std::size_t from = std::min(first, quads()) * kQuad;
  const std::size_t to = std::min(end, quads()) * kQuad;
  if (from >= to) return;
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own source factor so that a transparent target gathers correct coverage: white
  // at alpha 0.5 over a cleared layer leaves 0.5 in colour and alpha alike. With GL_SRC_ALPHA for
  // both, alpha would come out as 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, font_.texture());
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Only the chosen range is uploaded, so the buffer starts at from and the draws below subtract
  // it.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>((to - from) * sizeof(Vertex)),
               vertices_.data() + from, GL_STREAM_DRAW);
  // Runs of quads of one kind, in the order they were laid out.
  for (std::size_t run = from; run < to;) {
    // Only neighbours of one kind are joined, as gathering all of a kind would change what covers
    // what. Shape, shape, text, shape makes three draws.
    const float mode = vertices_[run].params.y;
    std::size_t run_end = run + kQuad;
    while (run_end < to && vertices_[run_end].params.y == mode) run_end += kQuad;
    const Program& p = programs_[std::clamp(static_cast<int>(mode), 0, kModes - 1)];
    glUseProgram(p.id);
    glUniform2f(p.u_screen, static_cast<float>(size.x), static_cast<float>(size.y));
    glUniform1i(p.u_font, 0);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run - from), static_cast<GLsizei>(run_end - run));
    CountDraw(static_cast<std::int64_t>((run_end - run) / 3));
    run = run_end;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

}  // namespace hd
