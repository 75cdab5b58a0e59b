// The implementations compared, behind one small interface each: build from a list, then
// answer the same queries into a reused list of ids.
#pragma once

#include <boost/iterator/function_output_iterator.hpp>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <nanoflann.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "datasets.h"
#include "tree_params.h"
#include "octree/octree.h"

namespace hd::bench {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BPoint = bg::model::point<float, 3, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using BSegment = bg::model::segment<BPoint>;

inline BPoint ToB(Vector3 v) {
  return BPoint(v.x, v.y, v.z);
}
inline BBox ToB(const Bounds& b) {
  return BBox(ToB(b.Min()), ToB(b.Max()));
}

// Makes an output iterator that keeps only the id, the second half of each stored pair. It holds a
// reference to out, so the list must outlive the query that writes to it.
inline auto PushId(std::vector<int>& out) {
  return boost::iterators::make_function_output_iterator(
      [&out](const auto& v) { out.push_back(v.second); });
}

// Ids are positions in the list given to Build. The root cube is centred at 500 on each axis with
// edge 1000, so it spans the 0 to 1000 range that the box centres are drawn from.
struct BoundsOctreeImpl {
  static std::string Name() { return "octree"; }
  octree::BoundsOctree<int> tree{
      kWorld, {kWorld / 2, kWorld / 2, kWorld / 2}, kBoxMinNode, kBoxLooseness};
  void Build(const std::vector<Bounds>& boxes) {
    for (int i = 0; i < static_cast<int>(boxes.size()); ++i) tree.Add(i, boxes[i]);
    // Runs inside Build, so its cost is part of the build time and its effect is in place before
    // memory is measured.
    tree.ShrinkToFit();
  }
  bool Any(const Bounds& q) const { return tree.IsColliding(q); }
  void List(const Bounds& q, std::vector<int>& out) const { tree.GetColliding(out, q); }
  void RayList(const Ray& r, float maxDistance, std::vector<int>& out) const {
    tree.GetColliding(out, r, maxDistance);
  }
};

// One rtree in two ways of filling it: kBulk hands over the whole list at once, otherwise the
// boxes are inserted one by one. Params sets the node capacity and the split strategy.
template <typename Params, bool kBulk>
struct BoundsRtreeImpl {
  using Value = std::pair<BBox, int>;
  static std::string Name() {
    // Any Params other than quadratic<16> gets the rstar name, so a further parameter set needs
    // its own case or two benchmarks will share a name.
    return std::string(std::is_same_v<Params, bgi::quadratic<16>> ? "rtree_quadratic16"
                                                                  : "rtree_rstar16") +
           (kBulk ? "_bulk" : "");
  }
  bgi::rtree<Value, Params> tree;
  void Build(const std::vector<Bounds>& boxes) {
    if constexpr (kBulk) {
      std::vector<Value> values;
      values.reserve(boxes.size());
      for (int i = 0; i < static_cast<int>(boxes.size()); ++i)
        values.emplace_back(ToB(boxes[i]), i);
      // The range constructor packs the tree from all values together, which plain inserts can't
      // do, so the values are first gathered with their ids.
      tree = bgi::rtree<Value, Params>(values.begin(), values.end());
    } else {
      for (int i = 0; i < static_cast<int>(boxes.size()); ++i) tree.insert(Value(ToB(boxes[i]), i));
    }
  }
  // The query iterator finds results as it advances, so comparing the first position with the end
  // stops at the first hit instead of collecting them all.
  bool Any(const Bounds& q) const { return tree.qbegin(bgi::intersects(ToB(q))) != tree.qend(); }
  void List(const Bounds& q, std::vector<int>& out) const {
    tree.query(bgi::intersects(ToB(q)), PushId(out));
  }
  void RayList(const Ray& r, float maxDistance, std::vector<int>& out) const {
    // The ray becomes a finite segment. Its length equals maxDistance only when the direction has
    // unit length.
    const BSegment s(ToB(r.origin), ToB(r.origin + r.direction * maxDistance));
    tree.query(bgi::intersects(s), PushId(out));
  }
};

// The baseline without an index: each query walks the boxes in list order, and the position in the
// vector is the id.
struct BoundsBruteImpl {
  static std::string Name() { return "brute_force"; }
  std::vector<Bounds> boxes;
  // Build appends to what is there, so it expects a fresh object, as the benchmarks give it.
  void Build(const std::vector<Bounds>& all) {
    for (const Bounds& b : all) boxes.push_back(b);
  }
  bool Any(const Bounds& q) const {
    for (const Bounds& b : boxes) {
      if (b.Intersects(q)) return true;
    }
    return false;
  }
  void List(const Bounds& q, std::vector<int>& out) const {
    for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
      if (boxes[i].Intersects(q)) out.push_back(i);
    }
  }
  void RayList(const Ray& r, float maxDistance, std::vector<int>& out) const {
    for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
      float d = 0;
      // The ray test has no length limit of its own here; the distance it writes to d is checked
      // against maxDistance afterwards.
      if (boxes[i].IntersectRay(r, d) && d <= maxDistance) out.push_back(i);
    }
  }
};

struct PointOctreeImpl {
  static std::string Name() { return "octree"; }
  octree::PointOctree<int> tree{kWorld, {kWorld / 2, kWorld / 2, kWorld / 2}, kPointMinNode};
  void Build(const std::vector<Vector3>& points) {
    for (int i = 0; i < static_cast<int>(points.size()); ++i) tree.Add(i, points[i]);
    tree.ShrinkToFit();
  }
  void Nearby(Vector3 p, float r, std::vector<int>& out) const {
    tree.GetNearbyNonAlloc(p, r, out);
  }
};

template <typename Params, bool kBulk>
struct PointRtreeImpl {
  using Value = std::pair<BPoint, int>;
  // Params isn't part of the name, so only one parameter set can be registered without a clash.
  static std::string Name() { return kBulk ? "rtree_quadratic16_bulk" : "rtree_quadratic16"; }
  bgi::rtree<Value, Params> tree;
  void Build(const std::vector<Vector3>& points) {
    if constexpr (kBulk) {
      std::vector<Value> values;
      values.reserve(points.size());
      for (int i = 0; i < static_cast<int>(points.size()); ++i)
        values.emplace_back(ToB(points[i]), i);
      tree = bgi::rtree<Value, Params>(values.begin(), values.end());
    } else {
      for (int i = 0; i < static_cast<int>(points.size()); ++i)
        tree.insert(Value(ToB(points[i]), i));
    }
  }
  // Searches the cube around p, then keeps the points inside the sphere. With r = 10, a point 8
  // away on both x and y lies in the cube, but 64 + 64 = 128 exceeds 100, so it is dropped.
  // Comparing squares avoids a square root.
  void Nearby(Vector3 p, float r, std::vector<int>& out) const {
    out.clear();
    const BBox box(ToB(p - Vector3{r, r, r}), ToB(p + Vector3{r, r, r}));
    const float r2 = r * r;
    tree.query(bgi::intersects(box) && bgi::satisfies([&](const Value& v) {
                 const float dx = bg::get<0>(v.first) - p.x;
                 const float dy = bg::get<1>(v.first) - p.y;
                 const float dz = bg::get<2>(v.first) - p.z;
                 return dx * dx + dy * dy + dz * dz <= r2;
               }),
               PushId(out));
  }
};

// nanoflann reads the points through this adaptor; the copy of the points counts as part
// of its memory, since the index does not own them.
struct PointCloud {
  std::vector<std::array<float, 3>> pts;
  std::size_t kdtree_get_point_count() const { return pts.size(); }
  float kdtree_get_pt(std::size_t i, std::size_t d) const { return pts[i][d]; }
  template <typename B>
  bool kdtree_get_bbox(B&) const {
    // False tells nanoflann that no box is at hand, so it works out the bounds from the points.
    return false;
  }
};

struct KdTreeImpl {
  using Index = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, PointCloud>,
                                                    PointCloud, 3>;
  static std::string Name() { return "nanoflann_kdtree"; }
  PointCloud cloud;
  // The index keeps a reference to cloud, so this object must stay where it was built: after a
  // move the index would still point at the old cloud. Declared after cloud, it is also destroyed
  // first.
  std::unique_ptr<Index> index;
  // A result buffer reused between queries, mutable because Nearby is const. Two threads therefore
  // can't search the same object at once.
  mutable std::vector<std::pair<std::uint32_t, float>> matches;
  void Build(const std::vector<Vector3>& points) {
    cloud.pts.reserve(points.size());
    for (const Vector3& p : points) cloud.pts.push_back({p.x, p.y, p.z});
    // The cloud is filled before the index is made over it. The arguments are 3 dimensions and at
    // most 10 points in a leaf.
    index = std::make_unique<Index>(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
  }
  void Nearby(Vector3 p, float r, std::vector<int>& out) const {
    out.clear();
    const float q[3] = {p.x, p.y, p.z};
    // This metric works in squared distances, so radius 10 is passed as 100. The last argument
    // leaves the matches unsorted, sparing a sort that the other implementations don't do.
    index->radiusSearch(q, r * r, matches, nanoflann::SearchParams(32, 0.0f, false));
    // The cloud keeps the order of the list, so an index into it is already the id.
    for (const auto& m : matches) out.push_back(static_cast<int>(m.first));
  }
};

}  // namespace hd::bench
