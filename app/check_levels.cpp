/*
 * Loads the boot scene, then the game scene, and collects a line of text for each fault found in
 * the level data instead of stopping at the first. Each level is walked twice, once object by
 * object for tags, names and power values and once for props whose collider boxes overlap; the
 * rest of the scene, the two finish templates and the skin table follow. The helpers share no
 * state beyond the problem list passed through them. The level manager is required, while a
 * missing bull is reported and only the checks that need it are dropped. The game scene is still
 * loaded on return, so the caller has to tear it down while its profile lives.
 */
#include "app/check_levels.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>

#include "game/box.h"
#include "game/enemy.h"
#include "game/props_force.h"
#include "game/bull_control.h"
#include "game/fence_detection.h"
#include "game/start_scene.h"
#include "game/weapon_caches.h"
#include "game/fighter.h"
#include "game/level_manager.h"
#include "game/shop.h"
#include "game/skin_table.h"
#include "game/vocab.h"
#include "platform/core/engine.h"
#include "platform/core/scene_builder.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace hd::app {

namespace {

using game::tag::BoxFinish;

// Climbs from the object to its root and puts each parent's name in front, so the result reads
// from the root down, as in "Level/Props/Box".
std::string PathOf(const GameObject& o) {
  std::string path = o.name();
  for (const Transform* p = o.transform().parent(); p; p = p->parent())
    path = p->gameObject().name() + "/" + path;
  return path;
}

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts matter too: tolower is undefined for a negative char.
bool SameLetters(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// CheckTree compares tags with this list exactly, case included, so a new tag in the game's
// vocabulary must be added here or each object carrying it is reported.
const char* const kTags[] = {game::tag::Player,   game::tag::Drink,  game::tag::DrinkPack,
                             game::tag::Cash,     game::tag::Finish, game::tag::BoxFinish,
                             game::tag::LeftRight};
const char* const kNames[] = {game::name::MidPoint, game::name::MainCamera};

// Tags, names and first children of one object tree.
void CheckTree(GameObject& root, const std::string& where, std::vector<std::string>& out) {
  std::vector<GameObject*> todo{&root};
  // An explicit stack replaces recursion. Children are pushed before the object's own checks, and
  // the last child is taken first, so problems don't come out in sibling order.
  while (!todo.empty()) {
    GameObject* o = todo.back();
    todo.pop_back();
    for (Transform* c : o->transform().children()) todo.push_back(&c->gameObject());
    const std::string& tag = o->tag();
    const std::string at = where + ": " + PathOf(*o) + ": ";
    if (!tag.empty() && tag != "Untagged" &&
        std::none_of(std::begin(kTags), std::end(kTags), [&](const char* t) { return tag == t; }))
      out.push_back(at + "tag '" + tag + "' is not one the game knows");
    // Only a name that differs from the expected one in case alone is reported: "midpoint" would
    // be caught for "MidPoint", while an unrelated name passes.
    for (const char* n : kNames) {
      if (o->name() != n && SameLetters(o->name(), n))
        out.push_back(at + "name '" + o->name() + "' should be spelt '" + n + "'");
    }
    // Numbers the run subtracts from the bull's power or compares with: a negative one makes a
    // hurdle that feeds the bull, and the level never ends.
    if (auto* box = o->GetComponent<game::Box>(); box && !(box->_hurdlePower >= 0.0f))
      out.push_back(at + "Box _hurdlePower " + std::to_string(box->_hurdlePower) + " is negative");
    // Written as a negated >= so that NaN, which fails every comparison, is reported as well.
    if (auto* fence = o->GetComponent<game::Fencedetection>();
        fence && !(fence->_hurdlePower >= 0.0f))
      out.push_back(at + "Fencedetection _hurdlePower " + std::to_string(fence->_hurdlePower) +
                    " is negative");
    // Pickups and finish volumes are known by their tag, the mid point by its name. That is why
    // the message below falls back to the name when the tag is empty.
    const bool needs_child = tag == game::tag::Drink || tag == game::tag::DrinkPack ||
                             tag == game::tag::Cash || tag == game::tag::Finish ||
                             o->name() == game::name::MidPoint;
    if (needs_child && o->transform().children().empty())
      out.push_back(at + (tag.empty() ? "'" + o->name() + "'" : "'" + tag + "' object") +
                    " has no first child");
  }
}

// The props (boxes, barrels, fences) and enemies of a level, each with the box around all its
// colliders, so that two standing in one another are caught before anyone runs into them.
struct Placed {
  // Borrowed from the scene, so the entry is good only while the level's tree stands.
  const GameObject* object;
  Bounds box;
};

bool Blocks(const GameObject& o) {
  return o.GetComponent<game::Box>() || o.GetComponent<game::Propsforce>() ||
         o.GetComponent<game::Enemy>() || o.GetComponent<game::Fencedetection>();
}

// The box around every collider of the subtree; false when it has none.
bool ColliderBox(const GameObject& o, bool any, Bounds& box) {
  // `any` says whether box already holds something. The first collider found overwrites box
  // instead of growing it, or the default box would be counted in.
  for (const Collider* c : o.GetComponents<Collider>()) {
    if (any)
      box.Encapsulate(c->bounds());
    else
      box = c->bounds();
    any = true;
  }
  // The call has to stand left of ||: with `any` first, a true value would skip the remaining
  // children and leave their colliders out of the box.
  for (const Transform* child : o.transform().children())
    any = ColliderBox(child->gameObject(), any, box) || any;
  return any;
}

void Gather(const GameObject& o, std::vector<Placed>& placed) {
  if (Blocks(o)) {
    // A trigger volume riding on a loose body (a box's) stands for that body.
    const Transform* parent = o.transform().parent();
    const GameObject* unit =
        !o.GetComponent<RigidBody>() && parent && parent->gameObject().GetComponent<RigidBody>()
            ? &parent->gameObject()
            : &o;
    Bounds box;
    // A body can be reached more than once, by itself and through each trigger riding on it. A
    // second entry would be reported as overlapping itself.
    const bool known = std::any_of(placed.begin(), placed.end(),
                                   [&](const Placed& p) { return p.object == unit; });
    if (!known && ColliderBox(*unit, false, box)) placed.push_back({unit, box});
    // Whatever hangs below the trigger is already inside the parent body's box, so the walk stops
    // here.
    if (unit != &o) return;
  }
  for (const Transform* child : o.transform().children()) Gather(child->gameObject(), placed);
}

void CheckOverlaps(const GameObject& level, const std::string& where,
                   std::vector<std::string>& out) {
  // Boxes that share only a face, or less than this much depth, are neighbours.
  constexpr float kSlack = 0.01f;
  std::vector<Placed> placed;
  Gather(level, placed);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      const Bounds& a = placed[i].box;
      const Bounds& b = placed[j].box;
      // Extents are half sizes, so this is how far the boxes reach into each other on each axis,
      // negative when there is a gap. Two boxes of half width 0.5 with centres 0.9 apart give 0.1,
      // an overlap on that axis; at 0.995 they give 0.005 and count as neighbours. All three axes
      // must pass the slack.
      const glm::vec3 depth = a.extents + b.extents - glm::abs(a.center - b.center);
      if (depth.x > kSlack && depth.y > kSlack && depth.z > kSlack)
        out.push_back(where + ": " + PathOf(*placed[i].object) + " and " +
                      PathOf(*placed[j].object) + " overlap");
    }
  }
}

// Depth first, with the root itself included; null when no object has the name.
GameObject* FindNamed(GameObject& root, const std::string& name) {
  if (root.name() == name) return &root;
  for (Transform* c : root.transform().children())
    if (GameObject* f = FindNamed(c->gameObject(), name)) return f;
  return nullptr;
}

bool HasTag(GameObject& root, const std::string& tag) {
  if (root.tag() == tag) return true;
  for (Transform* c : root.transform().children())
    if (HasTag(c->gameObject(), tag)) return true;
  return false;
}

void CheckFinish(Engine& engine, const game::LevelManager& lm, bool fight,
                 std::vector<std::string>& out) {
  const Template& t = fight ? lm.onfight_finish : lm.barrier_finish;
  const std::string where =
      std::string(fight ? "onfight_finish" : "barrier_finish") + " (" + t.name() + ")";
  // The template is placed as a real object because its tree can only be walked once built. It
  // must be destroyed again below, or it would stay in the scene for the checks that follow.
  GameObject* copy = engine.Instantiate(t, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
  if (!copy) {
    out.push_back(where + ": the template cannot be placed");
    return;
  }
  CheckTree(*copy, where, out);
  if (fight) {
    GameObject* mid = FindNamed(*copy, game::name::MidPoint);
    // A missing mid point gives an empty list, and the branches below test for that before they
    // read kids[0].
    const auto kids = mid ? mid->transform().children() : std::vector<Transform*>{};
    if (!mid || !mid->activeInHierarchy())
      out.push_back(where + ": " + PathOf(*copy) + ": no active 'MidPoint' object");
    else if (kids.empty() || !kids[0]->gameObject().GetComponent<game::Fighter>())
      out.push_back(where + ": " + PathOf(*mid) + ": the first child carries no Fighter");
    if (!HasTag(*copy, game::tag::Finish))
      out.push_back(where + ": " + PathOf(*copy) + ": no 'Finish' volume");
  } else if (!HasTag(*copy, BoxFinish)) {
    out.push_back(where + ": " + PathOf(*copy) + ": no 'box_finish' volume");
  }
  engine.Destroy(copy);
}

// Every slot of both shops needs an entry of the skin table with a material: the entry's
// index is what a bought slot stores.
void CheckSkins(Engine& engine, std::vector<std::string>& out) {
  // kLastSelectable is an index, hence the + 1. The largest of the shops' counts wins, since both
  // index the same table.
  std::size_t slots =
      std::max<std::size_t>(game::Shop::kLastSelectable + 1, game::WeaponCaches::kSlots);
  if (auto* shop = engine.FindBehaviour<game::Shop>())
    slots = std::max(slots, shop->Blackbtn.size());
  const auto* table = engine.FindBehaviour<game::SkinTable>();
  if (!table) {
    out.push_back("game scene: no SkinTable for the bull's looks and the shops' tiles");
    return;
  }
  const std::string where = "game scene: " + PathOf(table->gameObject()) + ": ";
  if (table->skins.size() < slots)
    out.push_back(where + "the SkinTable has " + std::to_string(table->skins.size()) +
                  " skins for " + std::to_string(slots) + " shop slots");
  for (std::size_t i = 0; i < table->skins.size(); ++i) {
    const game::Skin& skin = table->skins[i];
    const std::string entry = where + "skins/" + std::to_string(i) + " (" + skin.name + ")";
    if (!skin.material) out.push_back(entry + ": material is not set");
    // -1 marks a skin not sold for cash and passes, as does 0; -2 is reported.
    if (skin.cashPrice < game::Skin::kNotForCash)
      out.push_back(entry + ": cashPrice " + std::to_string(skin.cashPrice) +
                    " is neither a price nor -1 (not sold for cash)");
  }
}

}  // namespace

std::vector<std::string> CheckLevels(Engine& engine) {
  std::vector<std::string> out;
  // This static outlives the call, so a caller that wants a level forced must set it after the
  // check, as Launch does.
  game::LevelManager::forced_level.reset();
  try {
    // The boot scene hands over to the game: without its StartScene nothing ever starts.
    engine.LoadSceneNow(0);
    // Has to be asked before the next load, which replaces the boot scene.
    if (!engine.FindBehaviour<game::StartScene>())
      out.push_back(engine.assets().Scene(0).where + ": the boot scene has no StartScene");
    engine.LoadSceneNow(engine.assets().SceneCount() > 1 ? 1 : 0);
  } catch (const SceneError& e) {
    out.push_back(e.what());
    return out;
  }
  game::LevelManager* lm = engine.FindBehaviour<game::LevelManager>();
  game::BullControl* bull = engine.FindBehaviour<game::BullControl>();
  if (!lm) {
    out.push_back("game scene: no LevelManager");
    return out;
  }
  if (!bull) out.push_back("game scene: no BullControl");
  // The negated test reports zero and NaN along with negative speeds.
  if (bull && !(bull->_speed_forward > 0.0f))
    out.push_back("game scene: " + PathOf(bull->gameObject()) + ": BullControl _speed_forward " +
                  std::to_string(bull->_speed_forward) + " must be above 0");
  if (auto* caches = engine.FindBehaviour<game::WeaponCaches>()) {
    for (std::size_t i = 0; i < caches->WeaponPrice.size(); ++i) {
      if (caches->WeaponPrice[i] < 0)
        out.push_back("game scene: " + PathOf(caches->gameObject()) + ": WeaponPrice/" +
                      std::to_string(i) + " " + std::to_string(caches->WeaponPrice[i]) +
                      " is negative");
    }
  }
  if (lm->levels.empty()) out.push_back(PathOf(lm->gameObject()) + ": the level list is empty");
  const float start_z = bull ? bull->transform().position().z : 0.0f;
  for (std::size_t i = 0; i < lm->levels.size(); ++i) {
    const game::Level& level = lm->levels[i];
    const std::string where = "level " + std::to_string(i);
    if (!level.levelObj) {
      out.push_back(where + ": levelObj is not set");
      continue;
    }
    const std::string root = PathOf(*level.levelObj);
    // The finish has to lie more than one unit ahead: with the bull at z 0, a finish at 1.0 is
    // reported and one at 1.5 passes. Without a bull, the start counts as 0.
    if (!level.finishpoint) {
      out.push_back(where + ": " + root + ": finishpoint is not set");
    } else if (level.finishpoint->localPosition().z <= start_z + 1.0f) {
      out.push_back(where + ": " + PathOf(level.finishpoint->gameObject()) +
                    ": the finish point (z " +
                    std::to_string(level.finishpoint->localPosition().z) +
                    ") is not ahead of the bull (z " + std::to_string(start_z) + ")");
    }
    const float strength = level.fighter_manpower;
    // isfinite comes first to catch NaN, which both comparisons after it would let through.
    // Exactly 0 is allowed, but a value above 0 and up to kSpent is not.
    if (!std::isfinite(strength) || strength < 0.0f ||
        (strength > 0.0f && strength <= game::Fighter::kSpent))
      out.push_back(where + ": " + root + ": fighter_manpower " + std::to_string(strength) +
                    " is neither 0 (the finish's own fighter) nor a strength above " +
                    std::to_string(game::Fighter::kSpent));
    CheckTree(*level.levelObj, where, out);
    CheckOverlaps(*level.levelObj, where, out);
  }
  for (const auto& o : engine.RootObjects()) {
    // Levels standing under the manager were walked above with their index; walking its tree again
    // would report their problems twice.
    if (o == &lm->gameObject()) continue;
    CheckTree(*o, "game scene", out);
  }
  CheckFinish(engine, *lm, false, out);
  CheckFinish(engine, *lm, true, out);
  if (bull) CheckSkins(engine, out);
  return out;
}

int RunLevelCheck(Engine& engine, std::ostream& out, std::ostream& err) {
  const auto problems = CheckLevels(engine);
  for (const auto& p : problems) err << "horndash: " << p << "\n";
  if (!problems.empty()) return 2;
  // CheckLevels leaves the game scene loaded, so the manager can still be asked for its level
  // count here.
  const auto* lm = game::LevelManager::inst.Get();
  out << "levels: " << (lm ? lm->levels.size() : 0) << " checked, no problems\n";
  return 0;
}

}  // namespace hd::app
