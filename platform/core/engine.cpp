#include "platform/core/engine.h"

#include <algorithm>

#include "platform/audio/audio_output.h"
#include "platform/audio/clip_library.h"
#include "platform/audio/silent_output.h"
#include "platform/core/log.h"
#include "platform/profile/profile_store.h"
#include "platform/core/reflect.h"
#include "platform/core/scene_builder.h"

namespace hd {

namespace {
// Well under a frame, and above the rounding of float waits against double time.
constexpr double kTimeEpsilon = 1e-6;

void ForSubtree(GameObject& o, const std::function<void(GameObject&)>& f) {
  f(o);
  const auto& kids = o.transform().children();
  for (std::size_t i = 0; i < kids.size(); ++i) ForSubtree(kids[i]->gameObject(), f);
}
}  // namespace

namespace detail {
void BeginWait(Sequence::promise_type& p, double seconds) {
  p.wait_start = p.engine ? p.engine->time() : 0.0;
  p.wait_frame = p.engine ? p.engine->frameIndex() : 0;
  p.wait_seconds = seconds;
}
}  // namespace detail

Engine::Engine(EngineOptions options)
    : options_(options), assets_(std::make_shared<AssetLibrary>()), random_(options.seed) {
  frame_ = -1;  // no frame has run yet; a scene loaded now gets its first frame next
}

Engine::~Engine() {
  for (auto& s : sequences_) {
    if (s.handle) s.handle.destroy();
  }
  sequences_.clear();
  // Tear down without hooks: the process is ending, nothing should run any more.
  for (auto& o : objects_) {
    for (auto& c : o->components_) {
      for (auto* sys : systems_) sys->ComponentRemoved(*c);
      c->ReleaseRefs();
    }
    o->transform().ReleaseRefs();
    o->ReleaseRefs();
  }
  objects_.clear();
}

void Engine::SetProfile(ProfileStore* store) {
  profile_ = store;
}

ProfileStore& Engine::profile() {
  if (!profile_) {
    if (!own_profile_) own_profile_ = ProfileStore::InMemory();
    profile_ = own_profile_.get();
  }
  return *profile_;
}

void Engine::SetAudio(AudioOutput* output, ClipLibrary* clips) {
  audio_ = output;
  clips_ = clips;
}

AudioOutput& Engine::audio() {
  if (!audio_) {
    if (!own_audio_) own_audio_ = MakeSilentOutput();
    audio_ = own_audio_.get();
  }
  return *audio_;
}

ClipLibrary& Engine::clips() {
  if (!clips_) {
    if (!own_clips_) {
      own_clips_ = std::make_unique<ClipLibrary>(assets_->root().empty()
                                                     ? AssetLibrary::DefaultRoot() / "sounds"
                                                     : assets_->root() / "sounds");
    }
    clips_ = own_clips_.get();
  }
  return *clips_;
}

void Engine::AddSystem(EngineSystem* system) {
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end())
    systems_.push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

// ---------------------------------------------------------------- frame loop

void Engine::Step(double dt) {
  if (failed()) return;
  ++frame_;
  if (options_.headless) {
    delta_ = kHeadlessFrame;
    time_ = static_cast<double>(frame_) / 60.0;
  } else {
    delta_ = std::clamp(dt, 0.0, 0.1);
    if (frame_ > 0) time_ += delta_;
  }
  frame_running_ = true;
  for (auto* s : systems_) s->FrameStart();
  RunFirstFrameSteps();

  while (static_cast<double>(physics_steps_) * kFixedStep <= time_ + kTimeEpsilon) {
    const float step = static_cast<float>(kFixedStep);
    ForLiveBehaviours([step](Behaviour* b) {
      if (b->started_ && b->isActiveAndEnabled()) b->OnPhysicsStep(step);
    });
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->PhysicsStep(step);
    ++physics_steps_;
    RunFirstFrameSteps();
  }

  const float dtf = static_cast<float>(delta_);
  ForLiveBehaviours([dtf](Behaviour* b) {
    if (b->started_ && b->isActiveAndEnabled()) b->OnFrame(dtf);
  });
  RunSequencesAndCalls();
  audio().Advance(delta_);
  EndOfFrame();
  frame_running_ = false;
}

template <class F>
void Engine::ForLiveBehaviours(F&& f) {
  const std::uint64_t limit = next_order_;
  std::uint64_t after = 0;
  std::size_t i = 0;
  std::uint64_t seen = live_changes_;
  for (;;) {
    if (live_changes_ != seen) {  // a hook switched something: find our place again
      seen = live_changes_;
      i = static_cast<std::size_t>(
          std::upper_bound(live_.begin(), live_.end(), after,
                           [](std::uint64_t o, const Behaviour* b) { return o < b->order_; }) -
          live_.begin());
    }
    if (i >= live_.size() || live_[i]->order_ >= limit) return;
    Behaviour* b = live_[i++];
    after = b->order_;
    f(b);
  }
}

void Engine::AddLive(Behaviour& b) {
  auto at = std::upper_bound(live_.begin(), live_.end(), b.order_,
                             [](std::uint64_t o, const Behaviour* x) { return o < x->order_; });
  if (at != live_.begin() && *(at - 1) == &b) return;
  live_.insert(at, &b);
  ++live_changes_;
}

void Engine::RemoveLive(Behaviour& b) {
  auto at = std::lower_bound(live_.begin(), live_.end(), b.order_,
                             [](const Behaviour* x, std::uint64_t o) { return x->order_ < o; });
  if (at == live_.end() || *at != &b) return;
  live_.erase(at);
  ++live_changes_;
}

void Engine::RunFrames(int count) {
  for (int i = 0; i < count && !failed(); ++i) Step();
}

void Engine::RunFirstFrameSteps() {
  while (!first_frame_queue_.empty()) {
    std::vector<Ref<Behaviour>> batch;
    batch.swap(first_frame_queue_);
    for (auto& ref : batch) {
      Behaviour* b = ref.Get();
      if (!b) continue;
      b->start_queued_ = false;
      if (b->started_ || !b->isActiveAndEnabled()) continue;  // queued again on activation
      b->started_ = true;
      b->OnFirstFrame();
    }
  }
}

bool Engine::Due(double start, std::int64_t frame, double delay) const {
  return frame_ > frame && time_ - start + kTimeEpsilon >= delay;
}

void Engine::RunSequencesAndCalls() {
  const std::size_t n = sequences_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Sequence::Handle h = sequences_[i].handle;
    if (!h) continue;
    if (!sequences_[i].owner) {
      h.destroy();
      sequences_[i].handle = {};
      continue;
    }
    const auto& p = h.promise();
    if (!Due(p.wait_start, p.wait_frame, p.wait_seconds)) continue;
    h.resume();  // may start further sequences, so index again afterwards
    if (h.done()) {
      h.destroy();
      sequences_[i].handle = {};
    }
  }
  std::erase_if(sequences_, [](const RunningSequence& s) { return !s.handle; });

  std::vector<ScheduledCall> due;
  for (auto it = calls_.begin(); it != calls_.end();) {
    if (!it->owner) {
      it = calls_.erase(it);
    } else if (Due(it->start, it->frame, it->delay) || (it->delay <= 0.0 && it->frame == frame_)) {
      due.push_back(std::move(*it));
      it = calls_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& call : due) {
    Behaviour* b = call.owner.Get();
    if (!b || !b->type()) continue;
    if (const OperationInfo* op = b->type()->FindOperation(call.operation)) op->call(*b, {});
  }
}

void Engine::EndOfFrame() {
  for (auto it = delayed_destroys_.begin(); it != delayed_destroys_.end();) {
    if (!it->object) {
      it = delayed_destroys_.erase(it);
    } else if (Due(it->start, it->frame, it->delay)) {
      MarkForDestroy(*it->object);
      it = delayed_destroys_.erase(it);
    } else {
      ++it;
    }
  }
  DestroyPending();
  if (pending_scene_ >= 0) {
    const int index = std::exchange(pending_scene_, -1);
    try {
      ReplaceScene(assets_->Scene(index), index);
    } catch (const SceneError& e) {
      failure_ = e.what();
      LogError(failure_);
      return;  // no commit: a broken load must not leave half a frame on disk
    }
  }
  for (auto* s : systems_) s->FrameEnd();
  if (profile_ || own_profile_) profile().Commit();
}

// ---------------------------------------------------------------- lifecycle

void Engine::ComponentAdded(Component& c) {
  if (auto* b = detail::ComponentCast<Behaviour>(&c)) {
    b->order_ = next_order_++;
    behaviours_.push_back(b);
  }
  for (auto* s : systems_) s->ComponentAdded(c);
}

void Engine::ActivityChanged(Component& c) {
  for (auto* s : systems_) s->ComponentActivityChanged(c);
}

void Engine::ActivateComponent(Component& c) {
  GameObject& o = c.gameObject();
  if (!o.hooks_live_) return;
  ActivityChanged(c);
  auto* b = detail::ComponentCast<Behaviour>(&c);
  if (!b) return;
  if (!b->created_) {
    b->created_ = true;
    b->OnCreate();
  }
  if (!b->enabled() || !o.activeInHierarchy() || b->activated_) return;
  b->activated_ = true;
  AddLive(*b);
  b->OnActivate();
  if (!b->started_ && !b->start_queued_) {
    b->start_queued_ = true;
    first_frame_queue_.emplace_back(b);
  }
}

void Engine::DeactivateComponent(Component& c) {
  ActivityChanged(c);
  auto* b = detail::ComponentCast<Behaviour>(&c);
  if (!b || !b->activated_) return;
  b->activated_ = false;
  RemoveLive(*b);
  b->OnDeactivate();
}

GameObject* Engine::NewObjectForLoader(std::string name) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  objects_.back()->seq_ = next_object_seq_++;
  return objects_.back().get();
}

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
  GameObject* o = NewObjectForLoader(std::move(name));
  if (parent) o->transform().SetParent(parent, false);
  o->hooks_live_ = true;
  return o;
}

void Engine::AdoptAndCreate(const std::vector<GameObject*>& roots) {
  for (GameObject* r : roots) ForSubtree(*r, [](GameObject& o) { o.hooks_live_ = true; });
  std::vector<Ref<GameObject>> refs(roots.begin(), roots.end());
  for (auto& r : refs) {
    if (r && r->activeInHierarchy()) r->RunActivation();
  }
}

GameObject* Engine::Instantiate(const Template& tmpl, const glm::vec3& position,
                                const glm::quat& rotation, Transform* parent) {
  if (!tmpl) return nullptr;
  GameObject* root = nullptr;
  try {
    SceneBuilder builder(*this, tmpl.where());
    root = builder.BuildTemplate(tmpl, "");
  } catch (const SceneError& e) {
    LogError(e.what());
    DestroyPending();  // whatever the builder left half made (never live) goes now
    return nullptr;
  }
  if (parent) root->transform().SetParent(parent, false);
  root->transform().SetPosition(position);
  root->transform().SetRotation(rotation);
  AdoptAndCreate({root});
  return root;
}

void Engine::Destroy(GameObject* object, float delay) {
  if (!object) return;
  if (delay > 0.0f) {
    delayed_destroys_.push_back({object, time_, frame_, static_cast<double>(delay)});
    return;
  }
  MarkForDestroy(*object);
}

void Engine::Destroy(Component* component) {
  if (component) component_destroys_.emplace_back(component);
}

void Engine::MarkForDestroy(GameObject& o) {
  if (o.destroy_pending_) return;
  o.destroy_pending_ = true;
  pending_destroys_.emplace_back(&o);
}

void Engine::DestroyPending() {
  // Single components first.
  for (auto& ref : component_destroys_) {
    Component* c = ref.Get();
    if (!c) continue;
    GameObject::StructureChanged();
    GameObject& o = c->gameObject();
    DeactivateComponent(*c);
    if (auto* b = detail::ComponentCast<Behaviour>(c); b && b->created_) b->OnDestroyed();
    for (auto* s : systems_) s->ComponentRemoved(*c);
    c->ReleaseRefs();
    if (auto* b = detail::ComponentCast<Behaviour>(c)) {
      RemoveLive(*b);
      std::erase(behaviours_, b);
    }
    std::erase_if(o.components_, [c](const auto& p) { return p.get() == c; });
  }
  component_destroys_.clear();
  if (pending_destroys_.empty()) return;
  // Marks made by the hooks below wait for the next end of frame.
  std::vector<Ref<GameObject>> pending;
  pending.swap(pending_destroys_);

  // Topmost doomed objects, in creation order; their subtrees go with them.
  std::vector<GameObject*> tops;
  for (auto& ref : pending) {
    GameObject* o = ref.Get();
    if (!o) continue;
    bool under_doomed = false;
    for (Transform* p = o->transform().parent(); p; p = p->parent()) {
      if (p->gameObject().destroy_pending_) under_doomed = true;
    }
    if (!under_doomed) tops.push_back(o);
  }
  std::sort(tops.begin(), tops.end(),
            [](const GameObject* a, const GameObject* b) { return a->seq_ < b->seq_; });
  for (GameObject* top : tops) {
    if (top->activeInHierarchy() && top->hooks_live_) top->RunDeactivation();
  }
  for (GameObject* top : tops) {
    if (Transform* p = top->transform().parent()) {
      auto& sib = const_cast<std::vector<Transform*>&>(p->children());
      std::erase(sib, &top->transform());
    }
    ForSubtree(*top, [this](GameObject& o) { TearDown(o); });
  }
  // Torn-down components read as dead until their objects are freed just below. Both lists
  // are compacted only from the first torn-down entry on: what dies is mostly recent.
  EraseDead(
      behaviours_, dead_behaviours_, [](const Behaviour* b) { return b; },
      [](const Behaviour* b) { return b->order_; });
  EraseDead(
      objects_, dead_objects_, [](const std::unique_ptr<GameObject>& o) { return o.get(); },
      [](const GameObject* o) { return o->seq_; });
}

// Removes the torn-down entries of a list kept in creation order. A few are found by binary
// search and the rest shifted down (no walk over every entry: what dies in a frame is mostly
// a handful of recent effects); a scene's worth goes by one pass.
template <class List, class Dead, class Get, class Seq>
void Engine::EraseDead(List& list, Dead& dead, Get get, Seq seq) {
  if (dead.empty()) return;
  if (dead.size() * 16 > list.size()) {
    std::erase_if(list, [&](const auto& e) { return !get(e)->IsAlive(); });
    dead.clear();
    return;
  }
  std::sort(dead.begin(), dead.end(), [&](auto* a, auto* b) { return seq(a) < seq(b); });
  auto w = list.begin();
  auto r = list.begin();
  for (auto* d : dead) {
    auto at = std::lower_bound(r, list.end(), seq(d),
                               [&](const auto& e, std::uint64_t s) { return seq(get(e)) < s; });
    if (at == list.end() || get(*at) != d) continue;
    w = w == r ? at : std::move(r, at, w);  // nothing removed yet: the front stays put
    r = at + 1;
  }
  w = std::move(r, list.end(), w);
  list.erase(w, list.end());
  dead.clear();
}

void Engine::TearDown(GameObject& o) {
  GameObject::StructureChanged();
  o.destroy_pending_ = true;
  dead_objects_.push_back(&o);
  for (auto& c : o.components_) {
    if (auto* b = detail::ComponentCast<Behaviour>(c.get()); b && b->created_ && o.hooks_live_)
      b->OnDestroyed();
  }
  for (auto& c : o.components_) {
    for (auto* s : systems_) s->ComponentRemoved(*c);
    if (auto* b = detail::ComponentCast<Behaviour>(c.get())) {
      StopSequences(*b);
      RemoveLive(*b);
      dead_behaviours_.push_back(b);
    }
    c->ReleaseRefs();
  }
  o.transform().ReleaseRefs();
  o.ReleaseRefs();
}

void Engine::KeepAcrossLoads(GameObject& object) {
  if (object.transform().parent()) object.transform().SetParent(nullptr, true);
  object.kept_across_loads_ = true;
}

GameObject* Engine::FindActiveByName(std::string_view name) const {
  for (const auto& o : objects_) {
    if (o->name() == name && o->hooks_live_ && o->activeInHierarchy()) return o.get();
  }
  return nullptr;
}

std::vector<GameObject*> Engine::RootObjects() const {
  std::vector<GameObject*> roots;
  for (const auto& o : objects_) {
    if (!o->transform().parent() && o->hooks_live_) roots.push_back(o.get());
  }
  return roots;
}

GameObject* Engine::FindByPath(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (GameObject* r : RootObjects()) {
    if (r->name() != head) continue;
    if (slash == std::string_view::npos) return r;
    if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

// ---------------------------------------------------------------- scenes

void Engine::LoadScene(int build_index) {
  pending_scene_ = build_index;
}

void Engine::LoadSceneNow(int build_index) {
  ReplaceScene(assets_->Scene(build_index), build_index);
}

void Engine::LoadSceneFromJson(const nlohmann::json& scene, const std::string& where,
                               int build_index) {
  AssetLibrary::CheckNesting(scene, where);      // before the copy, which recurses
  assets_->AddScene(build_index, scene, where);  // so that reloads by index find it
  ReplaceScene(assets_->Scene(build_index), build_index);
}

void Engine::ValidateScene(int build_index) {
  const SceneSource source = assets_->Scene(build_index);
  SceneBuilder builder(*this, source.where);
  const auto roots = builder.BuildScene(*source.data);
  for (GameObject* r : roots) MarkForDestroy(*r);
  DestroyPending();
}

void Engine::ValidateTemplate(const std::string& name) {
  const Template t = assets_->GetTemplate(name);
  SceneBuilder builder(*this, t.where());
  GameObject* root = builder.BuildTemplate(t, "");
  MarkForDestroy(*root);
  DestroyPending();
}

void Engine::ReplaceScene(const SceneSource& source, int build_index) {
  // Build first: a broken file leaves the running scene as it was.
  std::vector<GameObject*> roots;
  try {
    SceneBuilder builder(*this, source.where);
    roots = builder.BuildScene(*source.data);
  } catch (const SceneError&) {
    DestroyPending();
    throw;
  }
  for (auto& o : objects_) {
    if (!o->transform().parent() && !o->kept_across_loads_ && o->hooks_live_) MarkForDestroy(*o);
  }
  DestroyPending();
  delayed_destroys_.clear();
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](auto& c) { return !c.owner; }),
               calls_.end());
  active_scene_ = build_index;
  AdoptAndCreate(roots);
}

// ---------------------------------------------------------------- sequences and calls

void Engine::StartSequence(Behaviour& owner, Sequence sequence) {
  Sequence::Handle h = sequence.Release();
  if (!h) return;
  h.promise().engine = this;
  sequences_.push_back({&owner, h});
  h.resume();
  if (h.done()) {
    for (auto& s : sequences_) {
      if (s.handle == h) s.handle = {};
    }
    h.destroy();
  }
}

void Engine::StopSequences(Behaviour& owner) {
  for (auto& s : sequences_) {
    if (s.handle && s.owner.Get() == &owner) {
      s.handle.destroy();
      s.handle = {};
    }
  }
}

void Engine::Schedule(Behaviour& owner, std::string_view operation, float delay) {
  if (!owner.type() || !owner.type()->FindOperation(operation)) {
    LogError("delayed call of unknown operation '" + std::string(operation) + "' on " +
             (owner.type() ? owner.type()->name : std::string("an unregistered type")));
    return;
  }
  calls_.push_back({&owner, std::string(operation), time_, frame_, static_cast<double>(delay)});
}

void Engine::CancelScheduled(Behaviour& owner, std::string_view operation) {
  std::erase_if(calls_, [&](const ScheduledCall& c) {
    return c.owner.Get() == &owner && c.operation == operation;
  });
}

bool Engine::IsScheduled(const Behaviour& owner, std::string_view operation) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const ScheduledCall& c) {
    return c.owner.Get() == &owner && c.operation == operation;
  });
}

int Engine::SendCommand(std::string_view operation, const OperationArg& arg) {
  int count = 0;
  std::vector<Ref<Behaviour>> targets;
  for (Behaviour* b : live_) {
    if (b->isActiveAndEnabled() && b->type() && b->type()->FindOperation(operation))
      targets.emplace_back(b);
  }
  for (auto& ref : targets) {
    if (Behaviour* b = ref.Get()) {
      b->type()->FindOperation(operation)->call(*b, arg);
      ++count;
    }
  }
  return count;
}

}  // namespace hd
