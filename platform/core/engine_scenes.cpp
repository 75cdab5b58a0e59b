// The engine's objects and scenes: making objects, building scenes and templates through the
// scene builder, and finding objects.
#include "platform/core/engine.h"

#include <algorithm>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/subtree.h"

namespace hd {

namespace {

// Checks build every object, waiting children included, so that they find every fault.
struct BuildEverything {
  // Clears the flag for as long as the guard lives and puts the old value back on the way out,
  // also when a SceneError ends the check early.
  explicit BuildEverything(bool& flag) : flag_(flag), was_(std::exchange(flag, false)) {}
  ~BuildEverything() { flag_ = was_; }
  BuildEverything(const BuildEverything&) = delete;
  BuildEverything& operator=(const BuildEverything&) = delete;
  bool& flag_;
  bool was_;
};

}  // namespace

// Appends with a rising seq_, which keeps objects_ sorted for the binary search in EraseDead. The
// object stays inert until its maker sets hooks_live_.
GameObject* Engine::NewInertObject(std::string name) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  objects_.back()->seq_ = next_object_seq_++;
  return objects_.back().get();
}

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
  GameObject* o = NewInertObject(std::move(name));
  if (parent) o->transform().SetParent(parent, false);
  o->hooks_live_ = true;
  return o;
}

// Every subtree is flagged before any hook runs, so a hook in the first root can already find
// objects of the others; the lookups below skip objects that are not live.
void Engine::AdoptAndCreate(const std::vector<GameObject*>& roots) {
  for (GameObject* r : roots) ForEachInSubtree(*r, [](GameObject& o) { o.hooks_live_ = true; });
  // Refs, because a hook run for one root may get another torn down before its turn; that one is
  // then skipped.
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
  // The parent comes first, so that the world position and rotation have the last word. Activation
  // follows all three, so hooks see the object in its final place.
  if (parent) root->transform().SetParent(parent, false);
  root->transform().SetPosition(position);
  root->transform().SetRotation(rotation);
  AdoptAndCreate({root});
  return root;
}

// Takes the same count from both counters and returns where each range starts: with the next
// numbers at 10 and 7, a count of 3 returns {10, 7} and leaves 13 and 10.
std::pair<std::uint64_t, std::uint64_t> Engine::ReserveNumbers(std::uint64_t count) {
  const std::pair<std::uint64_t, std::uint64_t> first{next_object_seq_, next_order_};
  next_object_seq_ += count;
  next_order_ += count;
  return first;
}

std::uint64_t Engine::BoundOfObjects(const nlohmann::json& data,
                                     const std::shared_ptr<const nlohmann::json>& file, int depth) {
  const auto key = std::make_pair(&data, depth);
  if (auto it = known_bounds_.find(key); it != known_bounds_.end() && it->second.file == file)
    return it->second.bound;
  const std::uint64_t bound = SceneBuilder::UpperBoundOfObjects(*assets_, data, depth);
  known_bounds_[key] = {file, bound};
  return bound;
}

// Rewinds both counters to the child's own range, builds, then restores them. With the object
// counter at 50 and a range of 5 from 12, the new objects take numbers from 12 to 16 and are
// merged in between 11 and 17 instead of staying behind 49.
GameObject* Engine::BuildWaitingChild(GameObject& parent, std::size_t index) {
  const DeferredChild& c = parent.waiting_->children[index];
  const std::uint64_t first_seq = c.first_seq, first_order = c.first_order;
  const std::uint64_t reserved = c.reserved;
  const std::uint64_t seq = std::exchange(next_object_seq_, first_seq);
  const std::uint64_t order = std::exchange(next_order_, first_order);
  const std::size_t objects_before = objects_.size();
  const std::size_t behaviours_before = behaviours_.size();
  GameObject* built = nullptr;
  // A failure does not return from here: the counters must still go back and anything half made
  // must still be merged, or the lists would lose their order.
  try {
    built = SceneBuilder::BuildWaiting(*this, parent, index);
  } catch (const SceneError& e) {
    LogError(e.what());  // what was half made goes at the next removal
  }
  if (next_object_seq_ - first_seq > reserved || next_order_ - first_order > reserved)
    LogError("a waiting child outgrew the numbers set aside for it");
  next_object_seq_ = seq;
  next_order_ = order;
  // The new entries carry numbers from inside the lists: merge them into place.
  auto by_seq = [](const auto& a, const auto& b) { return a->seq_ < b->seq_; };
  std::sort(objects_.begin() + static_cast<std::ptrdiff_t>(objects_before), objects_.end(), by_seq);
  std::inplace_merge(objects_.begin(),
                     objects_.begin() + static_cast<std::ptrdiff_t>(objects_before), objects_.end(),
                     by_seq);
  auto by_order = [](const Behaviour* a, const Behaviour* b) { return a->order_ < b->order_; };
  std::sort(behaviours_.begin() + static_cast<std::ptrdiff_t>(behaviours_before), behaviours_.end(),
            by_order);
  std::inplace_merge(behaviours_.begin(),
                     behaviours_.begin() + static_cast<std::ptrdiff_t>(behaviours_before),
                     behaviours_.end(), by_order);
  if (!built) return nullptr;
  // Under a parent that is not live yet the child stays inert too. Under a live but switched-off
  // parent it is flagged but not activated, since its own activity is then false.
  if (parent.hooks_live_) {
    ForEachInSubtree(*built, [](GameObject& o) { o.hooks_live_ = true; });
    if (built->activeInHierarchy()) built->RunActivation();
  }
  return built;
}

void* Engine::BuildService(std::type_index type) {
  if (type == std::type_index(typeid(Engine))) return this;
  return nullptr;
}

// Moved to the root because ReplaceScene looks for the flag on roots alone: a flagged child would
// go down with its parent.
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

// For "A/B/C" the root must be named A, and "B/C" is looked up below it. Roots may share a name,
// so a miss under one goes on to the next.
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

// The built objects never pass through AdoptAndCreate, so they stay inert and TearDown calls no
// OnDestroyed on them.
void Engine::ValidateScene(int build_index) {
  const BuildEverything everything(defer_switched_off_);
  const SceneSource source = assets_->Scene(build_index);
  SceneBuilder builder(*this, source.where);
  const auto roots = builder.BuildScene(*source.data);
  for (GameObject* r : roots) MarkForDestroy(*r);
  DestroyPending();
}

void Engine::ValidateTemplate(const std::string& name) {
  const BuildEverything everything(defer_switched_off_);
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
    SceneBuilder builder(*this, source.where, source.data);
    roots = builder.BuildScene(*source.data);
  } catch (const SceneError&) {
    DestroyPending();
    throw;
  }
  for (auto& o : objects_) {
    // The new roots are in objects_ too and are passed over because they are not live yet. Marking
    // roots is enough, as a subtree goes with its top.
    if (!o->transform().parent() && !o->kept_across_loads_ && o->hooks_live_) MarkForDestroy(*o);
  }
  DestroyPending();
  scheduler_.ForgetRemovals();
  scheduler_.DropOrphanedCalls();
  // Set after the old scene's removal hooks and before the new scene's activation hooks, so each
  // side reads its own index.
  active_scene_ = build_index;
  AdoptAndCreate(roots);
}

}  // namespace hd
