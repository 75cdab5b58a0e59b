/*
 * Drives the frame loop and the life of components. Step sets the clock, runs due first-frame
 * hooks, catches up on physics steps, calls OnFrame, then runs the scheduler, audio and
 * end-of-frame work. Activation puts a behaviour in lists sorted by creation order, which the loop
 * walks while hooks may change them. Removals and scene changes wait for EndOfFrame.
 */
#include "platform/core/engine.h"

#include <algorithm>

#include "platform/audio/audio_output.h"
#include "platform/audio/clip_library.h"
#include "platform/audio/silent_output.h"
#include "platform/core/log.h"
#include "platform/profile/profile_store.h"

namespace hd {

Engine::Engine(EngineOptions options)
    : options_(options), assets_(std::make_shared<AssetLibrary>()), random_(options.seed) {}

Engine::~Engine() {
  scheduler_.StopAllSequences();
  // Tear down without hooks: the process is ending, nothing should run any more.
  for (auto& o : objects_) {
    for (auto& c : o->components_) {
      for (auto* sys : systems_) sys->ComponentRemoved(*c);
      // Refs are released on all objects before objects_.clear() frees the first, so objects that
      // refer to each other can go in any order.
      c->ReleaseRefs();
    }
    o->transform().ReleaseRefs();
    o->ReleaseRefs();
  }
  objects_.clear();
  GameObject::StructureChanged();  // nothing kept from this engine's objects may be reused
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
      // The folder is settled on the first call; a later change of assets_ does not move it.
      own_clips_ = std::make_unique<ClipLibrary>(assets_->root().empty()
                                                     ? AssetLibrary::DefaultRoot() / "sounds"
                                                     : assets_->root() / "sounds");
    }
    clips_ = own_clips_.get();
  }
  return *clips_;
}

void Engine::AddSystem(EngineSystem* system) {
  // A system added twice would get each notification twice.
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end())
    systems_.push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

// ---------------------------------------------------------------- frame loop

void Engine::Step(double dt) {
  if (failed()) return;
  ++clock_.frame;
  if (options_.headless) {
    delta_ = kHeadlessFrame;
    // Derived from the frame number, not summed, so rounding does not build up: frame 90 is 1.5
    // seconds. The dt argument is ignored here.
    clock_.time = static_cast<double>(clock_.frame) / 60.0;
  } else {
    // A two-second stall counts as 0.1, which bounds the physics steps the loop below must catch
    // up on.
    delta_ = std::clamp(dt, 0.0, 0.1);
    if (clock_.frame > 0) clock_.time += delta_;
  }
  frame_running_ = true;
  for (auto* s : systems_) s->FrameStart();
  RunFirstFrameSteps();

  // Step n is due once the time reaches n * kFixedStep, so step 0 runs at time 0. The epsilon
  // keeps rounding from pushing a due step into the next frame.
  while (static_cast<double>(physics_steps_) * kFixedStep <= clock_.time + FrameTime::kEpsilon) {
    const float step = static_cast<float>(kFixedStep);
    ForLiveBehaviours(live_steps_, [step](Behaviour* b) {
      if (b->started_ && b->isActiveAndEnabled()) b->OnPhysicsStep(step);
    });
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->PhysicsStep(step);
    ++physics_steps_;
    // Behaviours activated during this step get OnFirstFrame before the next step or OnFrame.
    RunFirstFrameSteps();
  }

  const float dtf = static_cast<float>(delta_);
  ForLiveBehaviours(live_frames_, [dtf](Behaviour* b) {
    if (b->started_ && b->isActiveAndEnabled()) b->OnFrame(dtf);
  });
  scheduler_.RunDue();
  audio().Advance(delta_);
  EndOfFrame();
  frame_running_ = false;
}

template <class F>
void Engine::ForLiveBehaviours(const std::vector<Behaviour*>& list, F&& f) {
  // Behaviours created during the walk have orders from here up and wait for the next walk.
  const std::uint64_t limit = next_order_;
  std::uint64_t after = 0;
  std::size_t i = 0;
  std::uint64_t seen = live_changes_;
  for (;;) {
    // Example: in orders 3, 7, 9 the hook of 7 removes 3. The old index 2 would now be past the
    // end; searching for the first order above 7 gives index 1, so 9 still gets its call.
    if (live_changes_ != seen) {  // a hook switched something: find our place again
      seen = live_changes_;
      i = static_cast<std::size_t>(
          std::upper_bound(list.begin(), list.end(), after,
                           [](std::uint64_t o, const Behaviour* b) { return o < b->order_; }) -
          list.begin());
    }
    if (i >= list.size() || list[i]->order_ >= limit) return;
    Behaviour* b = list[i++];
    after = b->order_;
    f(b);
  }
}

namespace {
// Lists of behaviours sorted by creation order; false when b is in already.
bool InsertByOrder(std::vector<Behaviour*>& list, Behaviour& b) {
  auto at =
      std::upper_bound(list.begin(), list.end(), b.creationOrder(),
                       [](std::uint64_t o, const Behaviour* x) { return o < x->creationOrder(); });
  // Orders are unique, so b, if present, sits just before the upper bound.
  if (at != list.begin() && *(at - 1) == &b) return false;
  list.insert(at, &b);
  return true;
}

bool EraseByOrder(std::vector<Behaviour*>& list, Behaviour& b) {
  auto at =
      std::lower_bound(list.begin(), list.end(), b.creationOrder(),
                       [](const Behaviour* x, std::uint64_t o) { return x->creationOrder() < o; });
  if (at == list.end() || *at != &b) return false;
  list.erase(at);
  return true;
}
}  // namespace

// The hooks_ bits must not change while b is live, as RemoveLive uses them to pick the lists to
// erase from.
void Engine::AddLive(Behaviour& b) {
  if (!InsertByOrder(live_, b)) return;
  if (b.Handles(kHookPhysicsStep)) InsertByOrder(live_steps_, b);
  if (b.Handles(kHookFrame)) InsertByOrder(live_frames_, b);
  ++live_changes_;
}

void Engine::RemoveLive(Behaviour& b) {
  if (!EraseByOrder(live_, b)) return;
  if (b.Handles(kHookPhysicsStep)) EraseByOrder(live_steps_, b);
  if (b.Handles(kHookFrame)) EraseByOrder(live_frames_, b);
  ++live_changes_;
}

void Engine::RunFrames(int count) {
  for (int i = 0; i < count && !failed(); ++i) Step();
}

void Engine::RunFirstFrameSteps() {
  while (!first_frame_queue_.empty()) {
    std::vector<Ref<Behaviour>> batch;
    // Hooks may queue more behaviours; those land in the emptied queue and run in the next pass of
    // this same call.
    batch.swap(first_frame_queue_);
    for (auto& ref : batch) {
      Behaviour* b = ref.Get();
      if (!b) continue;
      b->start_queued_ = false;
      if (b->started_ || !b->isActiveAndEnabled()) continue;  // queued again on activation
      // Set before the hook, so a behaviour that switches itself off and on inside it is not
      // queued again.
      b->started_ = true;
      b->OnFirstFrame();
    }
  }
}

void Engine::EndOfFrame() {
  for (GameObject* o : scheduler_.TakeDueRemovals()) MarkForDestroy(*o);
  DestroyPending();
  if (pending_scene_ >= 0) {
    // Cleared before loading, so a failed load is not repeated.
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
  // Checked first because profile() would create an in-memory store just to commit it.
  if (profile_ || own_profile_) profile().Commit();
}

// ---------------------------------------------------------------- lifecycle

void Engine::ComponentAdded(Component& c) {
  c.order_ = next_order_++;
  if (auto* b = detail::ComponentCast<Behaviour>(&c)) behaviours_.push_back(b);
  for (auto* s : systems_) s->ComponentAdded(c);
}

void Engine::ActivityChanged(Component& c) {
  for (auto* s : systems_) s->ComponentActivityChanged(c);
}

void Engine::TransformChanged(Transform& t) {
  for (auto* s : systems_) s->TransformChanged(t);
}

void Engine::ComponentChanged(Component& c) {
  for (auto* s : systems_) s->ComponentChanged(c);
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
  // OnCreate may have disabled the behaviour or its object, or already activated it through a
  // nested call, so all three are tested again.
  if (!b->enabled() || !o.activeInHierarchy() || b->activated_) return;
  // Set before OnActivate, so that switching off inside the hook still sends the matching
  // OnDeactivate. The behaviour is then queued anyway, and RunFirstFrameSteps skips it while it is
  // inactive.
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
  // OnDeactivate goes only to a behaviour that was activated, which keeps the two hooks paired.
  if (!b || !b->activated_) return;
  b->activated_ = false;
  RemoveLive(*b);
  b->OnDeactivate();
}

int Engine::SendCommand(std::string_view operation, const OperationArg& arg) {
  int count = 0;
  // Targets are gathered first because an operation may change live_. One destroyed by an earlier
  // call is skipped and not counted; one merely switched off is still called.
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
