// Writes every answer the benchmarks ask of the octrees, on the benchmarks' own data, so the
// output of two versions of the library can be compared byte for byte:
//   octree_query_dump > out.txt
#include <cstdio>
#include <vector>

#include "datasets.h"
#include "octree/octree.h"
#include "peers.h"

namespace {

using namespace hd::bench;

void Print(const char* what, std::size_t i, const std::vector<int>& ids) {
  std::printf("%s %zu:", what, i);
  for (const int id : ids) std::printf(" %d", id);
  std::printf("\n");
}

void DumpBoxes(Spread spread, const char* name) {
  hd::octree::BoundsOctree<int> tree{
      kWorld, {kWorld / 2, kWorld / 2, kWorld / 2}, kBoxMinNode, kBoxLooseness};
  const std::vector<Bounds> boxes = MakeBoxes(spread);
  for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
    tree.Add(i, boxes[static_cast<std::size_t>(i)]);
  }
  std::printf("%s count %d\n", name, tree.Count());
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
}

void DumpPoints() {
  hd::octree::PointOctree<int> tree{kWorld, {kWorld / 2, kWorld / 2, kWorld / 2}, kPointMinNode};
  const std::vector<Vector3> points = MakePoints(kPointCount, 2024);
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    tree.Add(i, points[static_cast<std::size_t>(i)]);
  }
  const std::vector<Vector3> queries = MakePoints(kQueryCount, 99);
  std::vector<int> out;
  for (std::size_t i = 0; i < queries.size(); ++i) {
    tree.GetNearbyNonAlloc(queries[i], 10.0f, out);
    Print("near", i, out);
  }
}

}  // namespace

int main() {
  DumpBoxes(Spread::kUniform, "uniform");
  DumpBoxes(Spread::kClustered, "clustered");
  DumpPoints();
  return 0;
}
