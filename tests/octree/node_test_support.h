// Helpers the node suites of both trees use.
#pragma once

#include <vector>

namespace hd::octree::testing {

// The ids of a node's own entries, in stored order.
template <typename Node>
std::vector<int> Ids(const Node& n) {
  std::vector<int> ids;
  for (const auto& e : n.Objects()) ids.push_back(e.Obj);
  return ids;
}

// Eight empty nodes where a split of parent would put its children.
template <typename Node>
std::vector<Node> EmptyChildren(const Node& parent) {
  std::vector<Node> nodes;
  for (int i = 0; i < 8; ++i) {
    const auto centre = parent.ChildBounds(i).Center();
    if constexpr (requires { parent.Looseness(); }) {
      nodes.emplace_back(parent.BaseLength() * 0.5f, parent.MinSize(), parent.Looseness(), centre);
    } else {
      nodes.emplace_back(parent.SideLength() * 0.5f, parent.MinSize(), centre);
    }
  }
  return nodes;
}

}  // namespace hd::octree::testing
