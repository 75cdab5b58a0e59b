/*
 * Builds inert game objects from scene and template JSON. BuildObject creates an object, applies
 * its keys and recurses into its children, while reference fields queue up as fixups; Resolve runs
 * once the whole file is built, so paths may point forward. A template goes through a nested
 * builder with its own roots and fixups. Children of a switched-off object may be stored as
 * DeferredChildren and built later by BuildWaiting against the same roots. Objects made so far are
 * tracked in built_, so that a failed build can discard them.
 */
#include "platform/core/scene_builder.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/subtree.h"

namespace hd {

namespace {
// Levels 1 to 16 build and the 17th fails, which also ends templates that contain themselves.
// UpperBoundOfObjects stops at the same level.
constexpr int kMaxTemplateDepth = 16;

}  // namespace

// One pass over an object's keys; scenes hold thousands of objects, each looked up once.
bool SceneBuilder::ObjectKeys::Take(const std::string& k, const nlohmann::json& v) {
  const nlohmann::json** slot = nullptr;
  // The length narrows the candidates, so a key is compared with at most four names; "rotation"
  // has 8 letters and is tested against the 8-letter keys alone.
  switch (k.size()) {
    case 3:
      if (k == "tag") slot = &tag;
      break;
    case 4:
      if (k == "name") slot = &name;
      break;
    case 5:
      if (k == "scale") slot = &scale;
      break;
    case 6:
      if (k == "active") slot = &active;
      break;
    case 8:
      if (k == "position")
        slot = &position;
      else if (k == "rotation")
        slot = &rotation;
      else if (k == "children")
        slot = &children;
      else if (k == "template")
        slot = &tmpl;
      break;
    case 10:
      if (k == "components") slot = &components;
      break;
    default:
      break;
  }
  // False means an unknown key, which BuildObject turns into an error. A recognized key is kept as
  // a pointer into the JSON, so the document must outlive the keys.
  if (!slot) return false;
  *slot = &v;
  return true;
}

SceneBuilder::SceneBuilder(BuildHost& host, std::string where,
                           std::shared_ptr<const nlohmann::json> source)
    : host_(host), where_(std::move(where)), source_(std::move(source)) {}

void SceneBuilder::DeferRef(std::string path, std::string json_path,
                            std::function<std::string(GameObject*)> assign) {
  fixups_.push_back({std::move(path), std::move(json_path), std::move(assign)});
}

// The library's error is rethrown with the place that asked for the template, since its own text
// cannot know that.
Template SceneBuilder::FindTemplate(const std::string& name, const std::string& json_path) {
  try {
    return host_.BuildAssets().GetTemplate(name);
  } catch (const SceneError& e) {
    Fail(json_path, std::string("template '") + name + "' cannot be used (" + e.what() + ")");
  }
}

void* SceneBuilder::Service(std::type_index type) {
  return host_.BuildService(type);
}

// An object enters built_ before its children do, so the list runs from parents to children.
void SceneBuilder::DiscardBuilt() {
  for (GameObject* o : built_) host_.DiscardInert(*o);
  built_.clear();
}

std::vector<GameObject*> SceneBuilder::BuildScene(const nlohmann::json& scene) {
  std::vector<GameObject*> roots;
  try {
    if (!scene.is_object()) Expected("", "a scene object {\"objects\": [...]}", scene);
    for (auto it = scene.begin(); it != scene.end(); ++it) {
      if (it.key() != "objects") Fail("/" + it.key(), "unknown key; a scene holds \"objects\"");
    }
    // The contains test must come first: operator[] on a const JSON object requires the key to
    // exist.
    if (!scene.contains("objects") || !scene["objects"].is_array())
      Fail("/objects", "expected an array of objects");
    const auto& objects = scene["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
      roots.push_back(BuildObject(objects[i], "/objects/" + std::to_string(i), nullptr));
    }
    // Must follow the loop, because a reference in the first object may name the last one.
    Resolve(roots);
  } catch (...) {
    // A scene is built whole or not at all; objects already made are discarded before the error
    // goes on to the caller.
    DiscardBuilt();
    throw;
  }
  return roots;
}

GameObject* SceneBuilder::BuildTemplate(const Template& tmpl, const std::string& json_path) {
  if (++depth_ > kMaxTemplateDepth) {
    Fail(json_path, "templates nest more than " + std::to_string(kMaxTemplateDepth) +
                        " deep (a template that contains itself?)");
  }
  // A template is its own file: its paths and references resolve inside it.
  SceneBuilder inner(host_, tmpl.where().empty() ? "template " + tmpl.name() : tmpl.where(),
                     tmpl.shared());
  // The nested builder continues the count, so the limit applies to the whole chain and not to one
  // file.
  inner.depth_ = depth_;
  GameObject* root = nullptr;
  try {
    root = inner.BuildObject(*tmpl.data(), "", nullptr);
    // Resolved with the template's root as the only root, and before BuildCopy renames it. Paths
    // inside a template therefore start with the name its own file gives, whatever the copy is
    // called.
    inner.Resolve({root});
  } catch (...) {
    inner.DiscardBuilt();
    --depth_;
    throw;
  }
  // Taken over only on success, so a later failure in this builder discards the copy too; on
  // failure the nested builder has already discarded its own.
  built_.insert(built_.end(), inner.built_.begin(), inner.built_.end());
  --depth_;
  return root;
}

GameObject* SceneBuilder::BuildObject(const nlohmann::json& o, const std::string& jp,
                                      Transform* parent) {
  // All keys are checked before anything is created, so a misspelled key leaves no object behind
  // at this level.
  if (!o.is_object()) Expected(jp, "an object description", o);
  ObjectKeys keys;
  for (auto it = o.begin(); it != o.end(); ++it) {
    if (!keys.Take(it.key(), it.value()))
      Fail(jp + "/" + it.key(),
           "unknown key; expected name, tag, active, position, rotation, scale, components, "
           "children or template");
  }
  if (keys.tmpl) return BuildCopy(keys, jp, parent);

  std::string name = "Object";
  if (keys.name) ReadString(*keys.name, name, jp, "/name");
  GameObject* go = host_.NewInertObject(name);
  // Recorded straight away, because applying the keys can throw and the object must then be found
  // by DiscardBuilt.
  built_.push_back(go);
  if (parent) go->transform().SetParent(parent, false);
  ApplyObjectKeys(*go, keys, jp, false);
  return go;
}

void SceneBuilder::ReadString(const nlohmann::json& v, std::string& out, const std::string& jp,
                              const char* key) {
  // The common case is read directly, without building the path string; the codec below runs only
  // for a wrong value, to throw the error.
  if (v.is_string()) {
    out = v.get_ref<const std::string&>();
    return;
  }
  FieldCodec<std::string>::Read(v, out, *this, jp + key);  // reports what is wrong
}

void SceneBuilder::ReadVec3(const nlohmann::json& v, glm::vec3& out, const std::string& jp,
                            const char* key) {
  if (v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() && v[2].is_number()) {
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    return;
  }
  FieldCodec<glm::vec3>::Read(v, out, *this, jp + key);
}

GameObject* SceneBuilder::BuildCopy(const ObjectKeys& keys, const std::string& jp,
                                    Transform* parent) {
  if (!keys.tmpl->is_string()) Expected(jp + "/template", "a template name", *keys.tmpl);
  const std::string tjp = jp + "/template";
  // Held in a local so the template data stays available while the copy is built from it.
  const Template tmpl = FindTemplate(keys.tmpl->get_ref<const std::string&>(), tjp);
  GameObject* go = BuildTemplate(tmpl, tjp);
  if (parent) go->transform().SetParent(parent, false);
  if (keys.name) {
    std::string name;
    ReadString(*keys.name, name, jp, "/name");
    go->SetName(name);
  }
  // Keys given beside "template" are applied over what the template set; absent ones leave its
  // values alone. References among these overrides belong to this file and wait for this builder's
  // Resolve.
  ApplyObjectKeys(*go, keys, jp, true);
  return go;
}

void SceneBuilder::ApplyObjectKeys(GameObject& go, const ObjectKeys& keys, const std::string& jp,
                                   bool is_copy) {
  if (keys.tag) {
    std::string tag;
    ReadString(*keys.tag, tag, jp, "/tag");
    go.SetTag(tag);
  }
  // Must come before the children, since the choice to defer them below reads activeSelf.
  if (keys.active) {
    bool active = true;
    if (keys.active->is_boolean()) {
      active = keys.active->get<bool>();
    } else {
      FieldCodec<bool>::Read(*keys.active, active, *this, jp + "/active");
    }
    go.SetActiveSelfQuietly(active);
  }
  glm::vec3 v;
  if (keys.position) {
    ReadVec3(*keys.position, v, jp, "/position");
    go.transform().SetLocalPosition(v);
  }
  if (keys.rotation) {
    ReadVec3(*keys.rotation, v, jp, "/rotation");
    go.transform().SetLocalEulerAngles(v);
  }
  if (keys.scale) {
    ReadVec3(*keys.scale, v, jp, "/scale");
    go.transform().SetLocalScale(v);
  }
  if (keys.components) {
    const auto& cs = *keys.components;
    if (!cs.is_array()) Expected(jp + "/components", "an array of components", cs);
    std::vector<std::string> overridden;
    for (std::size_t i = 0; i < cs.size(); ++i) {
      const std::string cp = jp + "/components/" + std::to_string(i);
      // A second override of one component would refill its arrays while references into
      // the first filling still wait to be resolved.
      if (is_copy && cs[i].is_object() && cs[i].contains("type") && cs[i]["type"].is_string()) {
        const std::string t = cs[i]["type"].get<std::string>();
        if (std::find(overridden.begin(), overridden.end(), t) != overridden.end())
          Fail(cp + "/type",
               "component type '" + t + "' is listed twice for this copy; list it once");
        overridden.push_back(t);
      }
      ApplyComponent(go, cs[i], cp, is_copy);
    }
  }
  if (keys.children) {
    const auto& ch = *keys.children;
    if (!ch.is_array()) Expected(jp + "/children", "an array of objects", ch);
    // Waiting children keep pointers into the JSON, so a shared source is required to keep it
    // alive. Copies are excluded because DeferChildren replaces waiting_, which may already hold
    // children left waiting by the template.
    if (!is_copy && !go.activeSelf() && !ch.empty() && source_ && host_.DefersSwitchedOff()) {
      DeferChildren(go, ch, jp);
      return;
    }
    // For a copy these children are added to the ones the template made; they do not replace them.
    for (std::size_t i = 0; i < ch.size(); ++i) {
      BuildObject(ch[i], jp + "/children/" + std::to_string(i), &go.transform());
    }
  }
}

void SceneBuilder::ApplyComponent(GameObject& go, const nlohmann::json& c, const std::string& jp,
                                  bool is_copy) {
  const auto type_it = c.is_object() ? c.find("type") : c.end();
  if (!c.is_object() || type_it == c.end() || !type_it->is_string())
    Expected(jp, "a component {\"type\": NAME, fields...}", c);
  const std::string& type_name = type_it->get_ref<const std::string&>();
  const TypeInfo* type = TypeRegistry::Global().Find(type_name);
  if (!type) {
    Fail(jp + "/type", "unknown component type '" + type_name +
                           "'; known: " + TypeRegistry::Global().TypeNames());
  }
  Component* comp = nullptr;
  // In a copy, an entry changes the first component of its type and adds one only when there is
  // none. In a plain object two entries of one type make two components.
  if (is_copy) {
    for (const auto& existing : go.components_) {
      if (existing->type_ == type) {
        comp = existing.get();
        break;
      }
    }
  }
  if (!comp) {
    std::unique_ptr<Component> made = type->create();
    // Set before the component is handed over, so it is already there when a later entry searches
    // by type.
    made->type_ = type;
    comp = go.AddComponent(std::move(made));
  }
  // One string is reused for the field paths, which saves an allocation per field in large scenes.
  std::string fp;
  for (auto it = c.begin(); it != c.end(); ++it) {
    const std::string& key = it.key();
    if (key == "type") continue;
    fp.assign(jp).append("/").append(key);
    // Stored in the base class and not described by any type, so it is handled before the field
    // lookup.
    if (key == "enabled") {
      bool on = true;
      FieldCodec<bool>::Read(it.value(), on, *this, fp);
      comp->enabled_ = on;
      continue;
    }
    const FieldInfo* f = type->FindField(key);
    if (!f) Fail(fp, "unknown field of " + type->name + "; expected one of: " + type->FieldNames());
    f->read(comp, it.value(), *this, fp);
  }
}

void SceneBuilder::Resolve(const std::vector<GameObject*>& roots) {
  // Children that wait resolve their paths later, from these same roots.
  if (file_) {
    // The names are copied as they are now. Paths of children built later still match after a root
    // is renamed, as BuildCopy does with "name".
    file_->roots.clear();
    for (GameObject* r : roots) file_->roots.emplace_back(r, r->name());
  }
  std::vector<std::pair<GameObject*, const std::string*>> named;
  for (GameObject* r : roots) named.emplace_back(r, &r->name());
  ResolveAmong(named);
}

// Uses the names saved by Resolve and skips roots destroyed since then, because their Ref reads
// empty.
void SceneBuilder::ResolveFrom(const DeferredFile& file) {
  std::vector<std::pair<GameObject*, const std::string*>> named;
  for (const auto& [ref, name] : file.roots) {
    if (GameObject* r = ref.Get()) named.emplace_back(r, &name);
  }
  ResolveAmong(named);
}

void SceneBuilder::ResolveAmong(
    const std::vector<std::pair<GameObject*, const std::string*>>& roots) {
  for (const Fixup& f : fixups_) {
    GameObject* found = nullptr;
    const auto slash = f.path.find('/');
    // The first segment selects a root and the rest is searched below it: "Root/Child/Grandchild"
    // gives head "Root" and Find("Child/Grandchild"). Without a slash the head is the whole path
    // and the root itself is the target.
    const std::string head = f.path.substr(0, slash);
    for (const auto& [r, name] : roots) {
      if (*name != head) continue;
      if (slash == std::string::npos) {
        found = r;
      } else if (Transform* t = r->transform().Find(f.path.substr(slash + 1))) {
        found = &t->gameObject();
      }
      // Roots may share a name. When the first lacks the rest of the path, the search goes on to
      // the next.
      if (found) break;
    }
    if (!found) Fail(f.json_path, "no object at path '" + f.path + "'");
    const std::string problem = f.assign(found);
    if (!problem.empty()) Fail(f.json_path, problem);
  }
  // Emptied so that resolving again does not write to the same fields twice.
  fixups_.clear();
}

// ---------------------------------------------------------------- children that wait

namespace {

// The name an object description gives the object it makes (see BuildObject and BuildCopy).
std::string DescribedName(AssetLibrary& assets, const nlohmann::json& o) {
  if (!o.is_object()) return {};
  // Follows the build's order of choice: an explicit name wins, then the name of the template's
  // root, then "Object".
  if (auto it = o.find("name"); it != o.end()) return it->is_string() ? it->get<std::string>() : "";
  if (auto it = o.find("template"); it != o.end() && it->is_string()) {
    try {
      const Template t = assets.GetTemplate(it->get<std::string>());
      return DescribedName(assets, *t.data());
    } catch (const SceneError&) {
      return {};  // the build names the fault
    }
  }
  return "Object";
}

}  // namespace

// Counts JSON objects at any depth, plus those of the templates they name. Components and records
// count too, so the result is a bound and not an exact number: an object with one component and
// one empty child gives 3, though only 2 game objects are built.
std::uint64_t SceneBuilder::UpperBoundOfObjects(AssetLibrary& assets, const nlohmann::json& data,
                                                int depth) {
  if (!data.is_structured()) return 0;
  std::uint64_t n = data.is_object() ? 1 : 0;
  for (const auto& v : data) n += UpperBoundOfObjects(assets, v, depth);
  if (data.is_object() && depth < kMaxTemplateDepth) {
    if (auto it = data.find("template"); it != data.end() && it->is_string()) {
      try {
        // A template that cannot be loaded adds nothing here; building it reports the error.
        const Template t = assets.GetTemplate(it->get<std::string>());
        n += UpperBoundOfObjects(assets, *t.data(), depth + 1);
      } catch (const SceneError&) {
      }
    }
  }
  return n;
}

// Counts afresh on each call and ignores the shared document argument.
std::uint64_t BuildHost::BoundOfObjects(const nlohmann::json& data,
                                        const std::shared_ptr<const nlohmann::json>&, int depth) {
  return SceneBuilder::UpperBoundOfObjects(BuildAssets(), data, depth);
}

// Created on first need and then shared by all waiting children of this file. Its roots start
// empty and are filled by Resolve when the file is complete.
DeferredFile& SceneBuilder::File() {
  if (!file_) file_ = std::make_shared<DeferredFile>(DeferredFile{where_, source_, {}});
  return *file_;
}

void SceneBuilder::DeferChildren(GameObject& go, const nlohmann::json& children,
                                 const std::string& jp) {
  // Called for its effect: it makes sure file_ is set before it is shared below.
  File();
  auto waiting = std::make_unique<DeferredChildren>();
  waiting->file = file_;
  waiting->depth = depth_;
  AssetLibrary& assets = host_.BuildAssets();
  for (std::size_t i = 0; i < children.size(); ++i) {
    DeferredChild c;
    // Points into the document, which the shared DeferredFile keeps alive until the child is
    // built.
    c.data = &children[i];
    c.json_path = jp + "/children/" + std::to_string(i);
    c.name = DescribedName(assets, children[i]);
    c.reserved = host_.BoundOfObjects(children[i], source_, depth_);
    // Numbers are set aside in child order, as many as the bound allows, before the build moves on
    // to other objects.
    std::tie(c.first_seq, c.first_order) = host_.ReserveNumbers(c.reserved);
    waiting->children.push_back(std::move(c));
  }
  waiting->waiting = waiting->children.size();
  go.waiting_ = std::move(waiting);
}

// Builds one stored child under its parent, resolves its references against the file's original
// roots and puts it among its siblings. The index must be that of a child which has not been built
// yet.
GameObject* SceneBuilder::BuildWaiting(BuildHost& host, GameObject& parent, std::size_t index) {
  DeferredChildren& w = *parent.waiting_;
  const std::shared_ptr<DeferredFile> file = w.file;  // outlives a parent torn down meanwhile
  DeferredChild& c = w.children[index];
  // Marked before the build starts, so a child whose build throws stays marked and is no longer
  // counted as waiting.
  c.done = true;
  --w.waiting;
  SceneBuilder b(host, file->where, file->keep_alive);
  // Sharing the record lets children deferred inside this one join the same file, with the roots
  // already known.
  b.file_ = file;
  b.depth_ = w.depth;
  GameObject* go = nullptr;
  try {
    go = b.BuildObject(*c.data, c.json_path, &parent.transform());
    // Not Resolve, which would replace the saved roots of the file.
    b.ResolveFrom(*file);
  } catch (...) {
    // Out of the child list at once: nothing finds half a build before it is removed.
    if (!b.built_.empty()) b.built_.front()->transform().SetParent(nullptr, false);
    b.DiscardBuilt();
    throw;
  }
  c.built = go;
  // Children can be built in any order, so the place is found from earlier siblings that are built
  // and still under this parent. If child 2 was built first and child 1 comes next while child 0
  // waits, after stays null; once child 0 exists, child 1 would go after it.
  Transform* after = nullptr;
  for (std::size_t j = 0; j < index; ++j) {
    GameObject* s = w.children[j].built.Get();
    if (s && s->transform().parent() == &parent.transform()) after = &s->transform();
  }
  parent.transform().PlaceAfter(go->transform(), after);
  return go;
}

// ---------------------------------------------------------------- LoadContext helpers

void LoadContext::Fail(const std::string& json_path, const std::string& what) const {
  // Reads like "level.json: /objects/0/name: expected a string, got the integer 5"; an empty path,
  // meaning the document itself, is shown as "/".
  throw SceneError(where() + ": " + (json_path.empty() ? "/" : json_path) + ": " + what);
}

void LoadContext::Expected(const std::string& json_path, const std::string& expected,
                           const nlohmann::json& got) const {
  Fail(json_path, "expected " + expected + ", got " + JsonTypeName(got));
}

}  // namespace hd
