#pragma once
// The children of an object that was described as switched off, kept as their descriptions
// until the object is first switched on or one of them is looked up. A level the player never
// reaches then costs a pointer into data the asset library holds anyway. Each waiting child
// keeps the creation numbers it would have taken, so objects and components built later line
// up exactly where they would have been.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace hd {

class GameObject;

// What a later build needs of the file a waiting child came from: its name for messages, the
// data (kept alive), and the roots its object paths resolve from, with the names they had.
struct DeferredFile {
  std::string where;
  std::shared_ptr<const nlohmann::json> keep_alive;
  std::vector<std::pair<Ref<GameObject>, std::string>> roots;
};

struct DeferredChild {
  const nlohmann::json* data = nullptr;
  std::string json_path;
  std::string name;   // the name the built object will carry
  bool done = false;  // built (or tried and failed)
  Ref<GameObject> built;
  std::uint64_t first_seq = 0;    // reserved object numbers
  std::uint64_t first_order = 0;  // reserved component numbers
  std::uint64_t reserved = 0;
};

struct DeferredChildren {
  std::shared_ptr<DeferredFile> file;
  int depth = 0;                        // template nesting at the point of deferral
  std::vector<DeferredChild> children;  // in description order
  std::size_t waiting = 0;
};

}  // namespace hd
