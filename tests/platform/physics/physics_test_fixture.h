/*
 * Runs small JSON scenes through an engine with a physics world and gathers what the behaviours
 * are told about collisions into one list. A test builds its objects with the JSON helpers, passes
 * them to Load, advances time with StepPhysics and then reads the list through Of or Count. The
 * list is shared by the whole process, so SetUp empties it before each test. SetUp also registers
 * the types and adds the world, which has to happen before a scene names those types or a recorder
 * asks for the step count.
 */
#pragma once
// Shared set-up of the physics tests: an engine with a physics world, small scenes built from
// JSON, a behaviour that records every trigger and contact event, and one that moves its
// object each physics step the way the bull is moved.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/core/reflect.h"

namespace hd::test {

// Equality is the defaulted member-by-member one, so two events match only if the step, the names
// and every vector component are exactly equal, with no tolerance for rounding.
struct Event {
  std::int64_t step;
  std::string receiver;  // object of the receiving behaviour
  std::string kind;      // "enter", "start", "stay"
  std::string other;     // the other collider's object
  std::string owner;     // Contact::gameObject (contacts only)
  glm::vec3 point{0.0f}, normal{0.0f}, relative{0.0f};
  friend bool operator==(const Event&, const Event&) = default;
};

inline std::vector<Event>& Events();
inline std::string Dump(const std::vector<Event>& events);

class Recorder : public Behaviour {
 public:
  static void Describe(TypeBuilder<Recorder>&) {}
  void OnTriggerEntry(Collider& other) override;
  void OnContactStart(const Contact& c) override { Record("start", c); }
  void OnContactStay(const Contact& c) override { Record("stay", c); }

 private:
  void Record(const char* kind, const Contact& c);
  std::int64_t Step() const;
};

class Mover : public Behaviour {
 public:
  glm::vec3 velocity{0.0f};
  static void Describe(TypeBuilder<Mover>& t) { t.Field("velocity", &Mover::velocity); }
  void OnPhysicsStep(float dt) override { transform().Translate(velocity * dt); }
};

inline nlohmann::json Vec(const glm::vec3& v);
inline nlohmann::json Object(const std::string& name, const glm::vec3& pos,
                             nlohmann::json components,
                             nlohmann::json extra = nlohmann::json::object());
inline nlohmann::json Box(const glm::vec3& size = glm::vec3(1.0f), bool trigger = false);
inline nlohmann::json Capsule(float radius, float height, int direction, bool trigger = false);
inline nlohmann::json Body(bool kinematic, float mass = 1.0f,
                           nlohmann::json extra = nlohmann::json::object());
inline nlohmann::json Rec();
inline nlohmann::json Move(const glm::vec3& velocity);

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void Load(const std::vector<nlohmann::json>& objects);
  // Runs frames until `count` more physics steps have run.
  void StepPhysics(int count = 1);
  GameObject& Find(const std::string& path);
  // Events of one kind received by one object.
  std::vector<Event> Of(const std::string& receiver, const std::string& kind) const;
  int Count(const std::string& receiver, const std::string& kind) const {
    return static_cast<int>(Of(receiver, kind).size());
  }

  // Members are destroyed in reverse order of declaration, so this has to stay above the engine.
  PhysicsWorld physics;  // outlives the engine, which reports its teardown to it
  Engine engine;
};

// ---- definitions ----

inline std::vector<Event>& Events() {
  // A local static in an inline function gives one list per program, even when several test files
  // include this header.
  static std::vector<Event> events;
  return events;
}

// Writes one line per event in recording order; the owner and the vectors are left out, so two
// different lists can give the same text.
inline std::string Dump(const std::vector<Event>& events) {
  std::ostringstream s;
  for (const auto& e : events)
    s << e.step << " " << e.receiver << " " << e.kind << " " << e.other << "\n";
  return s.str();
}

inline std::int64_t Recorder::Step() const {
  // The world is looked up by type through the engine, and the result is used without a null
  // check, so a recorder needs the system that SetUp adds.
  return engine().FindSystem<PhysicsWorld>()->stepCount();
}

inline void Recorder::OnTriggerEntry(Collider& other) {
  Events().push_back({Step(), gameObject().name(), "enter", other.gameObject().name(), ""});
}

inline void Recorder::Record(const char* kind, const Contact& c) {
  // The names are copied as strings at the moment of the call, so an event stays readable after
  // its objects are gone. A missing collider or object is recorded as a question mark.
  Events().push_back(
      {Step(), gameObject().name(), kind, c.collider ? c.collider->gameObject().name() : "?",
       c.gameObject ? c.gameObject->name() : "?", c.point, c.normal, c.relativeVelocity});
}

inline nlohmann::json Vec(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}

inline nlohmann::json Object(const std::string& name, const glm::vec3& pos,
                             nlohmann::json components, nlohmann::json extra) {
  nlohmann::json o = {{"name", name}, {"position", Vec(pos)}, {"components", components}};
  // Keys in extra replace those set above, so an extra position wins over pos. A null extra is
  // skipped because update throws on anything but an object.
  if (!extra.is_null()) o.update(extra);
  return o;
}

inline nlohmann::json Box(const glm::vec3& size, bool trigger) {
  return {{"type", "BoxCollider"}, {"size", Vec(size)}, {"isTrigger", trigger}};
}

inline nlohmann::json Capsule(float radius, float height, int direction, bool trigger) {
  return {{"type", "CapsuleCollider"},
          {"radius", radius},
          {"height", height},
          {"direction", direction},
          {"isTrigger", trigger}};
}

inline nlohmann::json Body(bool kinematic, float mass, nlohmann::json extra) {
  nlohmann::json b = {{"type", "RigidBody"}, {"isKinematic", kinematic}, {"mass", mass}};
  // Merged last, so an extra mass replaces the argument; extra has to be a JSON object.
  b.update(extra);
  return b;
}

inline nlohmann::json Rec() {
  return {{"type", "Recorder"}};
}

inline nlohmann::json Move(const glm::vec3& velocity) {
  return {{"type", "Mover"}, {"velocity", Vec(velocity)}};
}

inline void PhysicsTest::SetUp() {
  RegisterPhysicsTypes();
  TypeRegistry::Global().Register<Recorder>("Recorder");
  TypeRegistry::Global().Register<Mover>("Mover");
  Events().clear();
  engine.AddSystem(&physics);
}

inline void PhysicsTest::Load(const std::vector<nlohmann::json>& objects) {
  engine.LoadSceneFromJson({{"objects", nlohmann::json(objects)}}, "physics test scene");
}

inline void PhysicsTest::StepPhysics(int count) {
  // The target is fixed before the loop, which counts physics steps and not frames. From step 10
  // with count 3 it runs frames until the count is at least 13.
  const std::int64_t target = physics.stepCount() + count;
  while (physics.stepCount() < target) engine.Step();
}

inline GameObject& PhysicsTest::Find(const std::string& path) {
  GameObject* o = engine.FindByPath(path);
  EXPECT_NE(o, nullptr) << path;
  return *o;
}

inline std::vector<Event> PhysicsTest::Of(const std::string& receiver,
                                          const std::string& kind) const {
  std::vector<Event> out;
  for (const auto& e : Events()) {
    if (e.receiver == receiver && e.kind == kind) out.push_back(e);
  }
  return out;
}

}  // namespace hd::test
