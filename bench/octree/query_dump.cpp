// Writes every answer the benchmarks ask of the octrees, on the benchmarks' own data, and
// more: each tree's shape (every node's centre and edge with its entries in stored order),
// frustum searches and point ray searches. Two versions of the library then compare byte
// for byte:
//   octree_query_dump > out.txt
// It needs only the library and the data sets, so `scripts/bench octree-compare REF`
// builds it against another commit's octree/ as well.
#include <cstdio>
#include <vector>

#include "datasets.h"
#include "octree/octree.h"
#include "tree_params.h"

namespace {

using namespace hd::bench;

void Print(const char* what, std::size_t i, const std::vector<int>& ids) {
  std::printf("%s %zu:", what, i);
  for (const int id : ids) std::printf(" %d", id);
  std::printf("\n");
}

// Pre-order, children 0 to 7; %a keeps every bit of the floats.
template <typename Node, typename Edge>
void PrintShape(const Node& n, Edge edge, int depth) {
  const hd::octree::Vector3 c = n.Center();
  std::printf("node %d %a %a %a %a:", depth, c.x, c.y, c.z, edge(n));
  for (const auto& e : n.Objects()) std::printf(" %d", e.Obj);
  std::printf("\n");
  if (!n.HasChildren()) return;
  for (int i = 0; i < 8; ++i) PrintShape(n.Child(i), edge, depth + 1);
}

void DumpBoxes(Spread spread, const char* name) {
  hd::octree::BoundsOctree<int> tree{
      kWorld, {kWorld / 2, kWorld / 2, kWorld / 2}, kBoxMinNode, kBoxLooseness};
  const std::vector<Bounds> boxes = MakeBoxes(spread);
  for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
    tree.Add(i, boxes[static_cast<std::size_t>(i)]);
  }
  std::printf("%s count %d\n", name, tree.Count());
  PrintShape(
      tree.Root(), [](const auto& n) { return n.BaseLength(); }, 0);
  std::vector<int> out;
  const std::vector<Bounds> small = MakeQueryBoxes(spread, 2);
  for (std::size_t i = 0; i < small.size(); ++i) {
    std::printf("any %zu %d\n", i, tree.IsColliding(small[i]) ? 1 : 0);
  }
  const std::vector<Bounds> large = MakeQueryBoxes(spread, 20);
  for (std::size_t i = 0; i < large.size(); ++i) {
    out.clear();
    tree.GetColliding(out, large[i]);
    Print("box", i, out);
  }
  const std::vector<Ray> rays = MakeRays(spread);
  for (std::size_t i = 0; i < rays.size(); ++i) {
    out.clear();
    tree.GetColliding(out, rays[i], 100.0f);
    Print("ray", i, out);
    std::printf("ray-any %zu %d\n", i, tree.IsColliding(rays[i], 100.0f) ? 1 : 0);
  }
  const auto frustums = MakeFrustums(spread, 1024);
  for (std::size_t i = 0; i < frustums.size(); ++i) {
    Print("frustum", i, tree.GetWithinFrustum(frustums[i]));
  }
  // Half of the entries removed again, every other one by each form, then the shape and a
  // few searches once more: merging and shrinking keep their order too.
  for (int i = 0; i < static_cast<int>(boxes.size()); i += 2) {
    const bool removed =
        (i % 4 == 0) ? tree.Remove(i) : tree.Remove(i, boxes[static_cast<std::size_t>(i)]);
    if (!removed) std::printf("not removed %d\n", i);
  }
  std::printf("%s count after removals %d\n", name, tree.Count());
  PrintShape(
      tree.Root(), [](const auto& n) { return n.BaseLength(); }, 0);
  for (std::size_t i = 0; i < large.size(); i += 8) {
    out.clear();
    tree.GetColliding(out, large[i]);
    Print("box-after", i, out);
  }
}

void DumpPoints() {
  hd::octree::PointOctree<int> tree{kWorld, {kWorld / 2, kWorld / 2, kWorld / 2}, kPointMinNode};
  const std::vector<Vector3> points = MakePoints(kPointCount, 2024);
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    tree.Add(i, points[static_cast<std::size_t>(i)]);
  }
  PrintShape(
      tree.Root(), [](const auto& n) { return n.SideLength(); }, 0);
  const std::vector<Vector3> queries = MakePoints(kQueryCount, 99);
  std::vector<int> out;
  for (std::size_t i = 0; i < queries.size(); ++i) {
    tree.GetNearbyNonAlloc(queries[i], 10.0f, out);
    Print("near", i, out);
  }
  const std::vector<Ray> rays = MakeRays(Spread::kUniform);
  for (std::size_t i = 0; i < rays.size(); i += 4) {
    tree.GetNearbyNonAlloc(rays[i], 2.0f, out);
    Print("near-ray", i, out);
  }
}

}  // namespace

int main() {
  DumpBoxes(Spread::kUniform, "uniform");
  DumpBoxes(Spread::kClustered, "clustered");
  DumpPoints();
  return 0;
}
