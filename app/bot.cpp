#include "app/bot.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "game/box.h"
#include "game/bull_control.h"
#include "game/enemy.h"
#include "game/fence_detection.h"
#include "game/game_manager.h"
#include "game/level_manager.h"
#include "game/vocab.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/profile/profile_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/ui_rect.h"

namespace hd::app {

namespace {

constexpr int kDecideEvery = 6;      // frames between steering decisions
constexpr float kSteerStep = 0.25f;  // the slider positions tried, this far apart
// What the bot makes of a thing in its way, beside the power a pickup gives or a hazard costs.
constexpr float kFullPowerTaste = 0.5f;  // a pickup the bull cannot use at full power
constexpr float kCashTaste = 3.0f;
constexpr float kRunEnds = 1000.0f;  // a hit that leaves too little power outweighs all

Ref<GameObject> Find(Engine& e, const char* path) {
  return Ref<GameObject>(e.FindByPath(path));
}

}  // namespace

Bot::Bot(Engine& engine, UiInput& ui, BotOptions options, std::ostream& out)
    : engine_(engine),
      ui_(ui),
      options_(options),
      out_(out),
      rng_(options.seed),
      traits_(TraitsOf(options.skill)),
      skill_rng_(options.seed ^ 0x5eed5eedull) {}

bool Bot::Shown(const Ref<GameObject>& o) const {
  return o && o->activeInHierarchy();
}

// The interface's layout for one element: its outermost canvas's scale, then each rectangle
// on the way down placed in its parent's, as LayoutUi does for the whole screen.
std::optional<glm::vec4> Bot::ScreenRect(const GameObject& o) const {
  std::vector<const GameObject*> chain;
  for (const Transform* t = &o.transform(); t; t = t->parent()) chain.push_back(&t->gameObject());
  const Canvas* canvas = nullptr;
  std::size_t top = 0;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (const auto* c = chain[i]->GetComponent<Canvas>()) {
      canvas = c;
      top = i;
    }
  }
  const GameObject& root = *chain[top];
  if (!canvas || !canvas->enabled() || root.destroyPending() || !root.activeInHierarchy())
    return std::nullopt;
  const glm::vec2 screen = ui_.screen();
  const float scale = canvas->ScaleFor(screen.x, screen.y);
  glm::vec4 r(0.0f, 0.0f, screen.x / scale, screen.y / scale);
  for (std::size_t i = top + 1; i-- > 0;) {
    if (!chain[i]->activeSelf()) return std::nullopt;
    if (const auto* rect = chain[i]->GetComponent<UiRect>()) r = rect->Place(r);
  }
  return r * scale;
}

void Bot::NewScene() {
  canvas_ = Find(engine_, "Canvas");
  play_ = Find(engine_, "Canvas/Main/Play");
  steer_ = Find(engine_, "Canvas/Game/SteerPad/Steer");
  tap_ = Find(engine_, "Canvas/TapTap/Tap");
  complete_ = Find(engine_, "Canvas/Complete");
  next_ = Find(engine_, "Canvas/Complete/Next");
  fail_ = Find(engine_, "Canvas/Fail");
  restart_ = Find(engine_, "Canvas/Fail/Restart");
  rate_close_ = Find(engine_, "Canvas/Rate/Close");
  things_.clear();
  surveyed_ = false;
  reported_ = false;
  scene_start_ = engine_.time();
  std::uniform_real_distribution<double> pause(0.4, 1.2);
  wait_until_ = engine_.time() + pause(rng_);
  std::uniform_real_distribution<float> sight(traits_.sight_min, traits_.sight_max);
  lookahead_ = sight(rng_);
  dazed_until_ = 0.0;
  target_ = 0.0f;
  fight_rate_ = 0.0;
  pending_.clear();
  fought_ = false;
}

// What lies on the course, once the level is switched on.
void Bot::Survey() {
  surveyed_ = true;
  for (const auto& o : engine_.objects()) {
    if (!o->activeInHierarchy()) continue;
    auto* c = o->GetComponent<Collider>();
    if (!c) continue;
    Thing thing{Ref<GameObject>(o.get()), Ref<Collider>(c), Thing::Kind::Cash, 0.0f, 0.0f};
    const std::string& tag = o->tag();
    if (tag == game::tag::Drink) {
      thing.kind = Thing::Kind::Drink;
    } else if (tag == game::tag::DrinkPack) {
      thing.kind = Thing::Kind::Pack;
    } else if (tag == game::tag::Cash) {
      thing.kind = Thing::Kind::Cash;
    } else if (const auto* box = o->GetComponent<game::Box>()) {
      thing.kind = Thing::Kind::Box;
      thing.cost = box->_hurdlePower;
      thing.keep_going = game::Box::kKeepGoing;
    } else if (const auto* fence = o->GetComponent<game::Fencedetection>()) {
      thing.kind = Thing::Kind::Fence;
      thing.cost = fence->_hurdlePower;
      thing.keep_going = game::Fencedetection::kKeepGoing;
    } else if (o->GetComponent<game::Enemy>()) {
      thing.kind = Thing::Kind::Enemy;
      thing.cost = game::Enemy::kBlow;
      thing.keep_going = game::Enemy::kKeepGoing;
    } else {
      continue;
    }
    if (traits_.overlook > 0.0 &&
        std::uniform_real_distribution<double>(0.0, 1.0)(skill_rng_) < traits_.overlook)
      continue;
    things_.push_back(thing);
  }
  auto* bull = game::BullControl::inst.Get();
  const auto* body = bull ? bull->gameObject().GetComponent<BoxCollider>() : nullptr;
  bull_half_width_ = body ? body->size.x * 0.5f : 0.0f;
  bull_nose_ = body ? body->center.z + body->size.z * 0.5f : 0.0f;
}

bool Bot::Click(const Ref<GameObject>& o) {
  if (!Shown(o)) return false;
  const auto rect = ScreenRect(*o);
  if (!rect) return false;
  const glm::vec2 centre(rect->x + rect->z * 0.5f, rect->y + rect->w * 0.5f);
  ui_.PointerDown(centre);
  ui_.PointerUp(centre);
  return true;
}

// What is within sight now; every candidate target of one decision is scored against it.
void Bot::LookAhead(float bull_z) {
  seen_.clear();
  for (Thing& t : things_) {
    if (!t.object || !t.collider || !t.collider->isActiveAndEnabled()) continue;
    const Collider& c = *t.collider;
    const std::uint64_t version = c.transform().worldVersion();
    const glm::vec4 fields = c.ShapeFields();
    if (!t.has_box || version != t.box_version || c.center != t.box_center ||
        fields != t.box_fields) {
      t.box = c.bounds();
      t.has_box = true;
      t.box_version = version;
      t.box_center = c.center;
      t.box_fields = fields;
    }
    const Bounds& b = t.box;
    const float ahead = b.min().z - (bull_z + bull_nose_);
    if (b.max().z < bull_z - 1.0f || ahead > lookahead_) continue;
    seen_.push_back({b, t.kind, t.cost, t.keep_going});
  }
  look_z_ = bull_z;
}

void Bot::Weigh(const game::BullControl& bull) {
  const float follow = bull._speed_leftright;
  const float speed = std::max(bull._speed_forward, 1.0f);
  for (Seen& t : seen_) {
    const float ahead = t.box.min().z - (look_z_ + bull_nose_);
    const float d = std::max(ahead, 0.0f);
    t.decay = std::exp(-follow * d / speed);
    t.weight = 1.0f / (1.0f + d / 8.0f);
  }
}

// The score of steering toward `target`: what the bull would take and hit on its way there
// within sight, nearer things counting more. A hit that would end the run outweighs all.
float Bot::Score(const game::BullControl& bull, float total, float target, float bull_x) const {
  const float power = bull._bullPower;
  // The pickups give power only below the total, as the bull takes them.
  const float drink = power < total ? game::BullControl::kDrinkPower : kFullPowerTaste;
  const float pack = power < total ? game::BullControl::kPackPower : kFullPowerTaste;
  float score = -0.02f * std::abs(target - bull_x);
  for (const Seen& t : seen_) {
    const Bounds& b = t.box;
    // Where the bull will be across the road when it gets there.
    const float x = target + (bull_x - target) * t.decay;
    const bool touches =
        x + bull_half_width_ > b.min().x - 0.1f && x - bull_half_width_ < b.max().x + 0.1f;
    if (!touches) continue;
    const float weight = t.weight;
    switch (t.kind) {
      case Thing::Kind::Drink:
        score += drink * weight;
        break;
      case Thing::Kind::Pack:
        score += pack * weight;
        break;
      case Thing::Kind::Cash:
        score += kCashTaste * weight;
        break;
      case Thing::Kind::Box:
      case Thing::Kind::Fence:
      case Thing::Kind::Enemy:
        score -= (power - t.cost > t.keep_going ? t.cost : kRunEnds) * weight;
        break;
    }
  }
  return score;
}

void Bot::Steer() {
  auto* bull = game::BullControl::inst.Get();
  if (!bull || !Shown(steer_) || bull->CheckBarrier_finish) return;
  while (!pending_.empty() && pending_.front().due <= engine_.time()) {
    MoveSlider(pending_.front().x);
    pending_.erase(pending_.begin());
  }
  if (frame_ % kDecideEvery != 0) return;
  // Now and then a person looks away for a moment and keeps the slider where it is.
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  if (engine_.time() < dazed_until_) return;
  if (chance(rng_) < traits_.daze_chance) {
    dazed_until_ = engine_.time() + 0.6 + chance(rng_);
    return;
  }
  const glm::vec3 p = bull->transform().position();
  LookAhead(p.z);
  Weigh(*bull);
  auto* slider = steer_->GetComponent<Slider>();
  if (!slider) return;
  float best = target_;
  const float total = engine_.profile().GetFloat(game::key::TotalPower);
  float best_score = Score(*bull, total, target_, p.x);
  for (float x = slider->minimum; x <= slider->maximum + 1e-3f; x += kSteerStep) {
    const float s = Score(*bull, total, x, p.x);
    if (s > best_score + 1e-4f) {
      best_score = s;
      best = x;
    }
  }
  const bool changed = best != target_;
  target_ = best;
  if (traits_.reaction > 0.0) {
    if (changed) pending_.push_back({engine_.time() + traits_.reaction, best});
    return;
  }
  MoveSlider(best);
}

void Bot::MoveSlider(float x) {
  auto* slider = steer_ ? steer_->GetComponent<Slider>() : nullptr;
  if (!slider) return;
  if (traits_.steer_noise > 0.0f) {
    x += std::normal_distribution<float>(0.0f, traits_.steer_noise)(skill_rng_);
    x = std::clamp(x, slider->minimum, slider->maximum);
  }
  if (std::abs(slider->value() - x) < 0.05f) return;
  const auto rect = ScreenRect(*steer_);
  if (!rect) return;
  const float span = slider->maximum - slider->minimum;
  const float t = span == 0.0f ? 0.0f : (x - slider->minimum) / span;
  const float y = rect->y + rect->w * 0.5f;
  const float inner = std::max(0.0f, rect->z - 1.0f);
  const glm::vec2 from(rect->x + inner * slider->normalized(), y);
  const glm::vec2 to(rect->x + inner * std::clamp(t, 0.0f, 1.0f), y);
  // Press on the handle and let go at the target: the release drags the handle there.
  ui_.PointerDown(from);
  ui_.PointerUp(to);
}

void Bot::ReportEnd(bool complete) {
  reported_ = true;
  ++ends_;
  if (complete) ++wins_;
  auto* lm = game::LevelManager::inst.Get();
  auto* bull = game::BullControl::inst.Get();
  const game::Level* level = lm ? lm->current() : nullptr;
  char power[32];
  std::snprintf(power, sizeof power, "%.2f", bull ? bull->_bullPower : 0.0f);
  char secs[32];
  std::snprintf(secs, sizeof secs, "%.2f", engine_.time() - scene_start_);
  out_ << "{\"level\":" << (lm ? lm->crnt_lvl : -1)
       << ",\"levelText\":" << engine_.profile().GetInt(game::key::LevelText) << ",\"finish\":\""
       << (level && level->end_onfight ? "fight" : "barrier") << "\",\"outcome\":\""
       << (complete ? "complete" : "fail") << "\",\"cash\":" << (bull ? bull->collectcash : 0)
       << ",\"power\":" << power << ",\"simSeconds\":" << secs;
  if (options_.detail)
    out_ << ",\"skill\":\"" << SkillName(options_.skill)
         << "\",\"fought\":" << (fought_ ? "true" : "false");
  out_ << "}\n";
  out_.flush();
}

void Bot::BeforeFrame() {
  ++frame_;
  if (done_) return;
  if (!canvas_) NewScene();
  if (!canvas_) return;
  if (!surveyed_ && game::LevelManager::inst && engine_.time() > scene_start_) Survey();

  const bool complete = Shown(complete_);
  const bool fail = Shown(fail_);
  if (!reported_ && (complete || fail)) {
    ReportEnd(complete);
    std::uniform_real_distribution<double> pause(0.5, 1.5);
    wait_until_ = engine_.time() + pause(rng_);
  }
  if (reported_ && ends_ >= options_.levels) {
    // The last level's payout is in the profile once the next-level button shows.
    if (fail || Shown(next_)) done_ = true;
    return;
  }
  const double now = engine_.time();
  if (now < wait_until_) {
    Steer();
    return;
  }
  // The rate panel opens once over the menu (level 3) and takes the clicks until closed.
  if (Shown(rate_close_)) {
    Click(rate_close_);
    wait_until_ = now + 0.3;
    return;
  }
  if (Shown(play_) && !game::GameManager::_startlevel) {
    Click(play_);
    wait_until_ = now + 0.5;
    return;
  }
  if (Shown(next_) && Click(next_)) {
    canvas_ = {};  // the scene reloads at the end of this frame
    return;
  }
  if (Shown(restart_) && Click(restart_)) {
    canvas_ = {};
    return;
  }
  if (Shown(tap_)) fought_ = true;
  if (Shown(tap_) && options_.tap_rate > 0.0) {
    if (fight_rate_ == 0.0) {
      // A person taps a little faster or slower from one fight to the next.
      std::uniform_real_distribution<double> form(traits_.tap_form_min, traits_.tap_form_max);
      fight_rate_ = options_.tap_rate * form(rng_);
      next_tap_ = now;  // no catch-up burst from the last fight's schedule
    }
    if (now >= next_tap_) {
      Click(tap_);
      next_tap_ = std::max(next_tap_ + 1.0 / fight_rate_, now - 0.5 / fight_rate_);
    }
    return;
  }
  Steer();
}

}  // namespace hd::app
