/*
 * Turns C++ members and methods into tables keyed by name that JSON can drive. A static Describe
 * fills a TypeBuilder, Register moves the result into a TypeInfo owned by the TypeRegistry, and
 * the loader calls a FieldInfo's read, which lands in the FieldCodec for the member's type. Codecs
 * report bad values through LoadContext, whose Fail and Expected never return, so the code after
 * them can assume a valid value. References are written later through the field's address, so the
 * owning object and its arrays must stay in place until then.
 */
#pragma once
// Component types register their scene fields and their named operations once; one loader
// then serves every type, and delayed calls and buttons reach operations by name.
//
//   void LevelManager::Describe(TypeBuilder<LevelManager>& t) {
//     t.Field("testing", &LevelManager::testing).Field("levels", &LevelManager::levels);
//   }
//
// A plain record (a struct with the same static Describe) can be a field, alone or in arrays.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/template.h"

namespace hd {

class GameObject;
class Transform;
class LoadContext;

// The void pointer passed to read must point to exactly the type that described the field, since
// read casts it back without a check.
struct FieldInfo {
  std::string name;
  std::function<void(void* object, const nlohmann::json& value, LoadContext& ctx,
                     const std::string& json_path)>
      read;
};

// The argument a button or a delayed call passes to an operation.
struct OperationArg {
  // Both parts travel together; the signature of the registered method decides which of them is
  // used.
  std::string text;
  float number = 0.0f;
};

struct OperationInfo {
  std::string name;
  std::function<void(Component&, const OperationArg&)> call;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;

  const FieldInfo* FindField(std::string_view n) const;
  const OperationInfo* FindOperation(std::string_view n) const;
  std::string FieldNames() const;  // "a, b, c" for messages
};

// What a field reader may ask of the loader.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  virtual const std::string& where() const = 0;
  // Throws a SceneError that carries where() and the JSON path, so callers need no return after
  // it.
  [[noreturn]] void Fail(const std::string& json_path, const std::string& what) const;
  [[noreturn]] void Expected(const std::string& json_path, const std::string& expected,
                             const nlohmann::json& got) const;
  // Resolves an object path once every object of the file exists; assign returns an error
  // text when the object found does not fit (e.g. lacks the component), else empty.
  virtual void DeferRef(std::string path, std::string json_path,
                        std::function<std::string(GameObject*)> assign) = 0;
  virtual Template FindTemplate(const std::string& name, const std::string& json_path) = 0;
  // Services that codecs outside the core register (e.g. audio clips), found by type.
  virtual void* Service(std::type_index type) = 0;
};

std::string JsonTypeName(const nlohmann::json& v);

// Left undefined on purpose of the lookup: describing a member whose type has no specialization
// fails to compile instead of failing at load.
template <class T, class = void>
struct FieldCodec;  // Read(const json&, T&, LoadContext&, const std::string& json_path)

template <class T>
class TypeBuilder;

// Holds when R has a Describe that accepts TypeBuilder<R>. A Describe inherited from a base that
// takes TypeBuilder<Base> does not count, so a derived type needs its own and can call Inherit
// there.
template <class R>
concept DescribedRecord = requires(TypeBuilder<R>& b) {
  R::Describe(b);
};

template <class T>
class TypeBuilder {
 public:
  template <class M>
  TypeBuilder& Field(std::string name, M T::*member) {
    // The lambda keeps only the member pointer, so one entry serves all instances of T; the codec
    // is picked at compile time from M.
    fields_.push_back({std::move(name), [member](void* o, const nlohmann::json& v, LoadContext& ctx,
                                                 const std::string& p) {
                         FieldCodec<M>::Read(v, static_cast<T*>(o)->*member, ctx, p);
                       }});
    return *this;
  }
  // The overloads wrap methods of different signatures in one call shape. This one ignores the
  // argument, and the static_cast relies on the component really being a T.
  TypeBuilder& Operation(std::string name, void (T::*fn)()) {
    ops_.push_back(
        {std::move(name), [fn](Component& c, const OperationArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  TypeBuilder& Operation(std::string name, void (T::*fn)(const std::string&)) {
    ops_.push_back({std::move(name), [fn](Component& c, const OperationArg& a) {
                      (static_cast<T&>(c).*fn)(a.text);
                    }});
    return *this;
  }
  TypeBuilder& Operation(std::string name, void (T::*fn)(float)) {
    ops_.push_back({std::move(name), [fn](Component& c, const OperationArg& a) {
                      (static_cast<T&>(c).*fn)(a.number);
                    }});
    return *this;
  }
  TypeBuilder& Operation(std::string name, void (T::*fn)(const std::string&, float)) {
    ops_.push_back({std::move(name), [fn](Component& c, const OperationArg& a) {
                      (static_cast<T&>(c).*fn)(a.text, a.number);
                    }});
    return *this;
  }
  // The number arrives as a float and is cut toward zero, so 2.9 reaches the method as 2.
  TypeBuilder& Operation(std::string name, void (T::*fn)(int)) {
    ops_.push_back({std::move(name), [fn](Component& c, const OperationArg& a) {
                      (static_cast<T&>(c).*fn)(static_cast<int>(a.number));
                    }});
    return *this;
  }
  // Takes over the fields and operations a base class describes.
  template <class Base>
  TypeBuilder& Inherit() {
    TypeBuilder<Base> b;
    Base::Describe(b);
    for (auto& f : b.fields_) {
      // The base's reader expects a Base pointer in its void argument, while the loader passes a
      // T. Going through T first lets the compiler adjust the address when Base does not sit at
      // the start of T.
      fields_.push_back({f.name, [r = f.read](void* o, const nlohmann::json& v, LoadContext& ctx,
                                              const std::string& p) {
                           r(static_cast<Base*>(static_cast<T*>(o)), v, ctx, p);
                         }});
    }
    // Operations need no such wrapper: they receive a Component reference, which converts
    // correctly to Base.
    for (auto& op : b.ops_) ops_.push_back(op);
    return *this;
  }

  // Public because Inherit reads them from a builder of another type and Register moves them out.
  std::vector<FieldInfo> fields_;
  std::vector<OperationInfo> ops_;
};

class TypeRegistry {
 public:
  static TypeRegistry& Global();

  template <class T>
  const TypeInfo& Register(std::string name) {
    TypeInfo info;
    info.name = std::move(name);
    info.type = typeid(T);
    // MarkHooks runs while the concrete type is still known; after the conversion to Component
    // only the base type is visible.
    info.create = [] {
      auto c = std::make_unique<T>();
      detail::MarkHooks(*c);
      return std::unique_ptr<Component>(std::move(c));
    };
    // A type without a suitable Describe is still registered and can be created, but has no fields
    // or operations.
    if constexpr (DescribedRecord<T>) {
      TypeBuilder<T> b;
      T::Describe(b);
      info.fields = std::move(b.fields_);
      info.operations = std::move(b.ops_);
    }
    return Add(std::move(info));
  }
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  template <class T>
  const TypeInfo* Find() const {
    return Find(std::type_index(typeid(T)));
  }
  std::string TypeNames() const;

 private:
  const TypeInfo& Add(TypeInfo info);
  // Held by pointer so that growth of the vector does not move a TypeInfo others point to.
  std::vector<std::unique_ptr<TypeInfo>> types_;
};

// ---- codecs of the basic field kinds ----

template <>
struct FieldCodec<bool> {
  static void Read(const nlohmann::json& v, bool& out, LoadContext& ctx, const std::string& p) {
    if (!v.is_boolean()) ctx.Expected(p, "true or false", v);
    out = v.get<bool>();
  }
};

template <>
struct FieldCodec<std::int32_t> {
  static void Read(const nlohmann::json& v, std::int32_t& out, LoadContext& ctx,
                   const std::string& p) {
    if (v.is_number_integer()) {
      const auto i = v.get<std::int64_t>();
      // An unsigned value beyond the signed 64-bit range would wrap in the conversion above:
      // 18446744073709551615 becomes -1 and would pass the range test below. It is therefore
      // checked in its unsigned form first.
      if (v.is_number_unsigned() &&
          v.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max())
        ctx.Expected(p, "a 32-bit integer", v);
      if (i >= std::numeric_limits<std::int32_t>::min() &&
          i <= std::numeric_limits<std::int32_t>::max()) {
        out = static_cast<std::int32_t>(i);
        return;
      }
    }
    // Reached by integers out of range and by non-integers; 3.0 is rejected too, because JSON
    // parsing keeps it as a float.
    ctx.Expected(p, "a 32-bit integer", v);
  }
};

template <>
struct FieldCodec<float> {
  static void Read(const nlohmann::json& v, float& out, LoadContext& ctx, const std::string& p) {
    // Integers are accepted as well, so 2 and 2.0 both read as 2.0f.
    if (!v.is_number()) ctx.Expected(p, "a number", v);
    out = v.get<float>();
  }
};

template <>
struct FieldCodec<std::string> {
  static void Read(const nlohmann::json& v, std::string& out, LoadContext& ctx,
                   const std::string& p) {
    if (!v.is_string()) ctx.Expected(p, "a string", v);
    out = v.get<std::string>();
  }
};

template <>
struct FieldCodec<glm::vec3> {
  static void Read(const nlohmann::json& v, glm::vec3& out, LoadContext& ctx,
                   const std::string& p) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() ||
        !v[2].is_number())
      ctx.Expected(p, "an array of 3 numbers [x, y, z]", v);
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  }
};

// Colours: [r, g, b] or [r, g, b, a], each 0 to 1.
template <>
struct FieldCodec<glm::vec4> {
  static void Read(const nlohmann::json& v, glm::vec4& out, LoadContext& ctx,
                   const std::string& p) {
    const bool ok = v.is_array() && (v.size() == 3 || v.size() == 4) &&
                    std::all_of(v.begin(), v.end(), [](const auto& e) { return e.is_number(); });
    if (!ok) ctx.Expected(p, "a colour [r, g, b] or [r, g, b, a]", v);
    // Alpha defaults to 1, so [1, 0, 0] reads as (1, 0, 0, 1).
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
           v.size() == 4 ? v[3].get<float>() : 1.0f};
  }
};

template <>
struct FieldCodec<Template> {
  static void Read(const nlohmann::json& v, Template& out, LoadContext& ctx, const std::string& p) {
    // Null empties the field, which lets a copy drop a template that its source had set.
    if (v.is_null()) {
      out = {};
      return;
    }
    if (!v.is_string()) ctx.Expected(p, "a template name", v);
    out = ctx.FindTemplate(v.get<std::string>(), p);
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void Read(const nlohmann::json& v, std::vector<T>& out, LoadContext& ctx,
                   const std::string& p) {
    if (!v.is_array()) ctx.Expected(p, "an array", v);
    // Clearing first gives fresh default elements, so nothing from an earlier filling shows
    // through. The full size is set before the first read because a reference inside an element
    // stores its address for later; growing one by one would move elements and leave those
    // addresses dangling.
    out.clear();
    out.resize(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      FieldCodec<T>::Read(v[i], out[i], ctx, p + "/" + std::to_string(i));
    }
  }
};

// References by object path ("Root/Child/Grandchild"); null leaves the reference empty.
std::string RefAssignGameObject(GameObject* found, Ref<GameObject>& out);
std::string RefAssignTransform(GameObject* found, Ref<Transform>& out);
std::string RefDescribeMissingComponent(GameObject* found, std::type_index type);

template <class T>
struct FieldCodec<Ref<T>> {
  static void Read(const nlohmann::json& v, Ref<T>& out, LoadContext& ctx, const std::string& p) {
    // Emptied at once, so the field holds no old target while the path waits to be resolved.
    out = nullptr;
    if (v.is_null()) return;
    if (!v.is_string()) ctx.Expected(p, "an object path (string) or null", v);
    // The callback keeps the field's address and writes to it at resolution, after this function
    // has returned.
    Ref<T>* target = &out;
    ctx.DeferRef(v.get<std::string>(), p, [target](GameObject* found) -> std::string {
      if constexpr (std::is_same_v<T, GameObject>) {
        return RefAssignGameObject(found, *target);
      } else if constexpr (std::is_same_v<T, Transform>) {
        return RefAssignTransform(found, *target);
      } else {
        // The path names an object, not a component, so the component is looked up on the object
        // found; a miss becomes an error text for the resolver to report.
        T* c = found->GetComponent<T>();
        if (!c) return RefDescribeMissingComponent(found, typeid(T));
        *target = c;
        return {};
      }
    });
  }
};

// Components are excluded: they are created through the registry and not stored by value as a
// field.
template <DescribedRecord R>
requires(!std::is_base_of_v<Component, R>) struct FieldCodec<R> {
  static const std::vector<FieldInfo>& Fields() {
    // Built on the first read of an R and shared by later ones.
    static const std::vector<FieldInfo> fields = [] {
      TypeBuilder<R> b;
      R::Describe(b);
      return std::move(b.fields_);
    }();
    return fields;
  }
  static void Read(const nlohmann::json& v, R& out, LoadContext& ctx, const std::string& p) {
    if (!v.is_object()) ctx.Expected(p, "an object with fields", v);
    // Driven by the keys present in the JSON, so a field that is not mentioned keeps the value it
    // had.
    for (auto it = v.begin(); it != v.end(); ++it) {
      const FieldInfo* f = nullptr;
      for (const auto& candidate : Fields()) {
        if (candidate.name == it.key()) f = &candidate;
      }
      if (!f) {
        std::string names;
        for (const auto& c : Fields()) names += (names.empty() ? "" : ", ") + c.name;
        ctx.Fail(p + "/" + it.key(), "unknown field; expected one of: " + names);
      }
      // The path grows with the nesting, as in "/objects/0/components/1/levels/2/name", so an
      // error deep in a record points to the exact value.
      f->read(&out, it.value(), ctx, p + "/" + it.key());
    }
  }
};

}  // namespace hd
