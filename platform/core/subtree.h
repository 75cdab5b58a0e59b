#pragma once
// Visits an object and everything under it, each parent before its children and children in
// list order. Child lists are read as the walk goes, so a child that f adds to an object whose
// list is still being walked is visited too. No recursion: trees can be deep.
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/core/game_object.h"

namespace hd {

template <class F>
void ForEachInSubtree(GameObject& root, F&& f) {
  f(root);
  std::vector<std::pair<const Transform*, std::size_t>> open{{&root.transform(), 0}};
  while (!open.empty()) {
    auto& [parent, next] = open.back();
    if (next >= parent->children().size()) {
      open.pop_back();
      continue;
    }
    Transform* child = parent->children()[next++];
    f(child->gameObject());
    open.emplace_back(child, 0);  // may move the entry bound above, which is not used again
  }
}

}  // namespace hd
