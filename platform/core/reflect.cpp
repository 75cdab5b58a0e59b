/*
 * Holds the lookups behind the type registry and the texts the loader puts in its error messages.
 * Lookups are linear scans that return null on a miss, leaving the caller to report it. The
 * RefAssign helpers finish a deferred reference and return an empty string for success.
 */
#include "platform/core/reflect.h"

#include "platform/core/game_object.h"

namespace hd {

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const auto& f : fields) {
    if (f.name == n) return &f;
  }
  return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view n) const {
  for (const auto& op : operations) {
    if (op.name == n) return &op;
  }
  return nullptr;
}

// "enabled" comes first because the loader handles that key itself, outside the described fields;
// two fields give "enabled, testing, levels".
std::string TypeInfo::FieldNames() const {
  std::string out = "enabled";
  for (const auto& f : fields) out += ", " + f.name;
  return out;
}

TypeRegistry& TypeRegistry::Global() {
  static TypeRegistry registry;
  return registry;
}

const TypeInfo& TypeRegistry::Add(TypeInfo info) {
  for (auto& t : types_) {
    // A match on either type or name overwrites the entry in place. Its address stays the same, so
    // TypeInfo pointers kept by components remain valid.
    if (t->type == info.type || t->name == info.name) {
      *t = std::move(info);  // registering twice (tests, tools) keeps one entry
      return *t;
    }
  }
  types_.push_back(std::make_unique<TypeInfo>(std::move(info)));
  return *types_.back();
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  for (const auto& t : types_) {
    if (t->name == name) return t.get();
  }
  return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  for (const auto& t : types_) {
    if (t->type == type) return t.get();
  }
  return nullptr;
}

std::string TypeRegistry::TypeNames() const {
  std::string out;
  for (const auto& t : types_) out += (out.empty() ? "" : ", ") + t->name;
  return out;
}

std::string JsonTypeName(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "the integer " + v.dump();
    case nlohmann::json::value_t::number_float:
      return "the number " + v.dump();
    case nlohmann::json::value_t::string:
      return "the string " + v.dump();
    case nlohmann::json::value_t::array:
      return "an array of " + std::to_string(v.size());
    case nlohmann::json::value_t::object:
      return "an object";
    default:
      return "an unusable value";
  }
}

std::string RefAssignGameObject(GameObject* found, Ref<GameObject>& out) {
  out = found;
  return {};
}

// Expects a non-null object; the resolver reports a missing path before it calls this.
std::string RefAssignTransform(GameObject* found, Ref<Transform>& out) {
  out = &found->transform();
  return {};
}

// Gives for example "object 'Door' has no AudioSource component", or "no such component" when the
// type was never registered.
std::string RefDescribeMissingComponent(GameObject* found, std::type_index type) {
  const TypeInfo* info = TypeRegistry::Global().Find(type);
  return "object '" + found->name() + "' has no " + (info ? info->name : "such") + " component";
}

}  // namespace hd
