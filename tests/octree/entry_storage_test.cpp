// How the trees keep their entries: box entries as arrays tested four at a time, lists in
// a pool per tree that a tree moves into a fresh pool when too much of it lies free or
// when asked.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "octree/bounds_octree.h"
#include "octree/detail/box_entries.h"
#include "octree/point_octree.h"
#include "test_support.h"

namespace hd::octree {
namespace {

using testing::Cube;

float F(int v) {
  return static_cast<float>(v);
}

using Layout = detail::BoxLayout<int, 8>;
using List = detail::EntryList<Layout>;

// A list of n boxes on a coarse grid (so faces often touch the queries' faces), some of
// them flat or of negative size.
struct Lists : ::testing::Test {
  void Fill(std::uint32_t n) {
    std::uniform_int_distribution<int> grid(-6, 6);
    std::uniform_int_distribution<int> size(-1, 6);
    for (std::uint32_t i = 0; i < n; ++i) {
      const Vector3 c{F(grid(rng)) * 0.5f, F(grid(rng)) * 0.5f, F(grid(rng)) * 0.5f};
      const Vector3 s{F(size(rng)) * 0.5f, F(size(rng)) * 0.5f, F(size(rng)) * 0.5f};
      boxes.push_back(Bounds(c, s));
      list.PushBack(pool, {static_cast<int>(i), boxes.back()});
    }
  }
  void TearDown() override { list.Clear(pool); }

  std::mt19937 rng{3};
  detail::Pool<8> pool;
  List list;
  std::vector<Bounds> boxes;
};

// Every length from empty to past three groups of four, so the masked last group is
// tested at each of its fill levels.
TEST_F(Lists, BoxesAtOnceAnswerAsEachBoxAlone) {
  std::uniform_int_distribution<int> grid(-8, 8);
  for (std::uint32_t n = 0; n <= 13; ++n) {
    list.Clear(pool);
    boxes.clear();
    Fill(n);
    ASSERT_EQ(list.size(), n);
    for (int k = 0; k < 200; ++k) {
      const Vector3 lo{F(grid(rng)) * 0.5f, F(grid(rng)) * 0.5f, F(grid(rng)) * 0.5f};
      const Vector3 hi = lo + Vector3{F(grid(rng)) * 0.25f + 2, 1.5f, F(grid(rng)) * 0.25f + 2};
      const BoxCorners q(lo, hi);
      std::vector<std::uint32_t> expected;
      for (std::uint32_t i = 0; i < n; ++i) {
        if (boxes[i].Intersects(q)) expected.push_back(i);
      }
      std::vector<std::uint32_t> got;
      Layout::ScanOverlaps(list.data(), list.Stride(), list.size(), q, [&](std::uint32_t i) {
        got.push_back(i);
        return false;
      });
      ASSERT_EQ(got, expected) << n << " boxes, query " << k;
      std::uint32_t first = n;
      const bool any =
          Layout::ScanOverlaps(list.data(), list.Stride(), list.size(), q, [&](std::uint32_t i) {
            first = i;
            return true;
          });
      EXPECT_EQ(any, !expected.empty());
      if (any) {
        EXPECT_EQ(first, expected.front()) << "stops at the first hit";
      }
    }
  }
}

// Rays from the grid, some along an axis and some starting inside a box, at distances
// that cut some boxes off.
TEST_F(Lists, RaysAtOnceAnswerAsEachBoxAlone) {
  std::uniform_int_distribution<int> grid(-8, 8);
  std::uniform_int_distribution<int> component(-2, 2);
  const float reaches[] = {-1.0f, 0.0f, 1.5f, 4.0f, std::numeric_limits<float>::infinity()};
  for (std::uint32_t n = 0; n <= 13; ++n) {
    list.Clear(pool);
    boxes.clear();
    Fill(n);
    for (int k = 0; k < 300; ++k) {
      Vector3 d{static_cast<float>(component(rng)), static_cast<float>(component(rng)),
                static_cast<float>(component(rng))};
      if (d == Vector3{}) d = {0, 0, 1};
      const RayCast ray(Ray({F(grid(rng)) * 0.5f, F(grid(rng)) * 0.5f, F(grid(rng)) * 0.5f}, d));
      const float reach = reaches[k % 5];
      std::vector<std::uint32_t> expected;
      for (std::uint32_t i = 0; i < n; ++i) {
        float t = 0;
        if (boxes[i].IntersectRay(ray, t) && t <= reach) expected.push_back(i);
      }
      std::vector<std::uint32_t> got;
      Layout::ScanRay(list.data(), list.Stride(), list.size(), ray, reach, [&](std::uint32_t i) {
        got.push_back(i);
        return false;
      });
      ASSERT_EQ(got, expected) << n << " boxes, ray " << k;
    }
  }
}

TEST_F(Lists, EraseAndPushKeepTheOrderAndEveryBox) {
  Fill(11);
  list.Erase(pool, 0);
  list.Erase(pool, 9);  // the last
  list.Erase(pool, 4);
  list.PushBack(pool, {100, Cube({1, 2, 3}, 4)});
  std::vector<int> ids;
  for (const auto e : list.View()) ids.push_back(e.Obj);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 100}));
  EXPECT_EQ(list.View()[4].Bounds, boxes[6]);
  EXPECT_EQ(list.View()[8].Bounds, Cube({1, 2, 3}, 4));
}

// A growing list moves to a larger block only when its room runs out: up to 8 entries at
// each power of two, then every 8. Trimmed, it holds exactly its entries until the next add.
TEST_F(Lists, GrowingListsMoveOnlyWhenTheirRoomRunsOut) {
  std::vector<std::uint32_t> moves;
  for (std::uint32_t n = 1; n <= 40; ++n) {
    const std::byte* before = list.data();
    list.PushBack(pool, {static_cast<int>(n), Cube({F(static_cast<int>(n)), 0, 0}, 1)});
    if (list.data() != before) moves.push_back(n);
  }
  EXPECT_EQ(moves, (std::vector<std::uint32_t>{1, 2, 3, 5, 9, 17, 25, 33}));
  EXPECT_FALSE(list.Trimmed());
  EXPECT_EQ(list.Stride(), 40u);
  list.Erase(pool, 39);
  EXPECT_EQ(list.Stride(), 40u) << "room for 39 in steps of 8";
  detail::Pool<8> other;
  list.Relocate(pool, other, true);
  EXPECT_TRUE(list.Trimmed());
  EXPECT_EQ(list.Stride(), 39u);
  for (std::uint32_t i = 0; i < 39; ++i) {
    ASSERT_EQ(list[i].Obj, static_cast<int>(i + 1));
    ASSERT_EQ(list[i].Bounds, Cube({F(static_cast<int>(i + 1)), 0, 0}, 1));
  }
  const std::byte* trimmed = list.data();
  list.PushBack(other, {99, Cube({}, 1)});
  EXPECT_NE(list.data(), trimmed);
  EXPECT_FALSE(list.Trimmed());
  EXPECT_EQ(list.Stride(), 40u);
  EXPECT_EQ(list[39].Obj, 99);
  EXPECT_EQ(list[38].Bounds, Cube({39, 0, 0}, 1));
  list.Clear(other);
}

// Erasing several entries at once keeps the others in order in a block for their count;
// erasing all of them leaves the list empty.
TEST_F(Lists, EraseMarkedKeepsTheRestInOrder) {
  struct Case {
    std::uint32_t n;
    std::uint64_t marked;
    bool trimmed;
  };
  const Case cases[] = {{8, 0b1000'0001, false}, {8, 0b0111'1110, true},
                        {5, 0b1'0110, false},    {13, 0b1'0000'0000'0001, true},
                        {3, 0b111, false},       {6, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "n " << c.n << " marked " << c.marked);
    list.Clear(pool);
    boxes.clear();
    Fill(c.n);
    if (c.trimmed) list.Relocate(pool, pool, true);  // the old block stays unused in the pool
    list.EraseMarked(pool, c.marked);
    std::vector<int> expected;
    for (std::uint32_t i = 0; i < c.n; ++i) {
      if (((c.marked >> i) & 1u) == 0) expected.push_back(static_cast<int>(i));
    }
    std::vector<int> ids;
    for (const auto e : list.View()) {
      ids.push_back(e.Obj);
      EXPECT_EQ(e.Bounds, boxes[static_cast<std::size_t>(e.Obj)]);
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(list.empty(), expected.empty());
    if (!expected.empty()) {
      EXPECT_EQ(list.Trimmed(), c.trimmed);
      const auto left = static_cast<std::uint32_t>(expected.size());
      EXPECT_EQ(list.Stride(), c.trimmed ? left : List::Room(left));
    }
  }
}

// Owned values go through growth, removal and a move to another pool exactly once each
// (the sanitizer build reports a leak or a double free).
TEST(EntryLists, OwnedValuesMoveOnceThroughEveryStep) {
  using Owned = std::unique_ptr<std::string>;
  using OwnedLayout = detail::BoxLayout<Owned, 8>;
  detail::Pool<8> from;
  detail::Pool<8> to;
  detail::EntryList<OwnedLayout> list;
  for (int i = 0; i < 20; ++i) {
    list.PushBack(from, {std::make_unique<std::string>("value " + std::to_string(i)),
                         Cube({static_cast<float>(i), 0, 0}, 1)});
  }
  list.Erase(from, 3);
  list.Relocate(from, to);
  ASSERT_EQ(list.size(), 19u);
  EXPECT_EQ(*list.View()[3].Obj, "value 4");
  EXPECT_EQ(list.View()[3].Bounds, Cube({4, 0, 0}, 1));
  const detail::BoxEntry<Owned> taken = list.Take(0);
  EXPECT_EQ(*taken.Obj, "value 0");
  list.Clear(to);
}

TEST(EntryPool, FreedBlocksServeTheSameSizeOnly) {
  detail::Pool<8> pool;
  void* a = pool.Allocate(32);
  void* b = pool.Allocate(64);
  pool.Free(a, 32);
  pool.Free(b, 64);
  EXPECT_EQ(pool.Allocate(64), b);
  EXPECT_EQ(pool.Allocate(32), a);
  EXPECT_NE(pool.Allocate(32), a);
  void* big = pool.Allocate(1 << 20);  // memory of its own
  pool.Free(big, 1 << 20);
}

TEST(EntryPool, WastefulOnceFreeBlocksPassAFewChunksAndThoseInUse) {
  detail::Pool<8> pool;
  std::vector<void*> blocks;
  for (int i = 0; i < 20000; ++i) blocks.push_back(pool.Allocate(64));  // 1.28 MB in use
  EXPECT_FALSE(pool.Wasteful());
  EXPECT_FALSE(pool.HasFree());
  for (int i = 0; i < 1200; ++i) pool.Free(blocks[static_cast<std::size_t>(i)], 64);
  EXPECT_FALSE(pool.Wasteful()) << "76.8 kB free: under two chunks";
  EXPECT_TRUE(pool.HasFree());
  for (int i = 1200; i < 10000; ++i) pool.Free(blocks[static_cast<std::size_t>(i)], 64);
  EXPECT_FALSE(pool.Wasteful()) << "as much free as in use";
  for (int i = 10000; i < 10100; ++i) pool.Free(blocks[static_cast<std::size_t>(i)], 64);
  EXPECT_TRUE(pool.Wasteful()) << "646.4 kB free of 633.6 kB in use";
  for (int i = 0; i < 10100; ++i) pool.Allocate(64);
  EXPECT_FALSE(pool.Wasteful()) << "the free blocks were used again";
  EXPECT_FALSE(pool.HasFree());
}

// Removing an entry closes up the list inside its own block and hands the block's end back
// to the pool when the list's room shrinks, for both layouts, growing and trimmed lists, and
// for objects that are not plain bytes too.
template <typename L>
void ErasesInPlace(std::uint32_t n, std::uint32_t at, bool trimmed) {
  using Entry = typename L::Entry;
  detail::Pool<8> build;
  detail::Pool<8> pool;
  detail::EntryList<L> list;
  for (std::uint32_t i = 0; i < n; ++i) {
    const Vector3 p{F(static_cast<int>(i)), 2.0f * F(static_cast<int>(i)), -F(static_cast<int>(i))};
    if constexpr (std::is_same_v<Entry, detail::BoxEntry<int>>) {
      list.PushBack(build, {static_cast<int>(i), Cube(p, 1.0f + F(static_cast<int>(i)))});
    } else {
      list.PushBack(build, {static_cast<int>(i), p});
    }
  }
  list.Relocate(build, pool, trimmed);
  ASSERT_EQ(list.Trimmed(), trimmed);
  const std::byte* block = list.data();
  list.Erase(pool, at);
  EXPECT_EQ(list.data(), block);
  ASSERT_EQ(list.size(), n - 1);
  EXPECT_EQ(list.Trimmed(), trimmed);
  for (std::uint32_t j = 0; j < n - 1; ++j) {
    const int was = static_cast<int>(j < at ? j : j + 1);
    const Vector3 p{F(was), 2.0f * F(was), -F(was)};
    EXPECT_EQ(list[j].Obj, was);
    if constexpr (std::is_same_v<Entry, detail::BoxEntry<int>>) {
      EXPECT_EQ(list[j].Bounds, Cube(p, 1.0f + F(was)));
    } else {
      EXPECT_EQ(list[j].Pos, p);
    }
  }
  // The freed end, if the block shrank, is the next block of its size.
  using List = detail::EntryList<L>;
  const std::size_t keep = L::Bytes(trimmed ? n - 1 : List::Room(n - 1));
  const std::size_t tail = L::Bytes(trimmed ? n : List::Room(n)) - keep;
  if (tail > 0) {
    EXPECT_EQ(pool.Allocate(tail), block + keep);
    pool.FreeEnd(const_cast<std::byte*>(block) + keep, tail);
  }
  list.Clear(pool);
}

TEST(EntryPool, EraseClosesUpInsideTheBlock) {
  const std::uint32_t cases[][2] = {{2, 0}, {2, 1}, {5, 0}, {5, 2}, {5, 4}, {13, 6}, {13, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "n " << c[0] << " erase " << c[1]);
    for (const bool trimmed : {false, true}) {
      SCOPED_TRACE(trimmed ? "trimmed" : "growing");
      ErasesInPlace<Layout>(c[0], c[1], trimmed);
      ErasesInPlace<detail::AosLayout<detail::PointEntry<int>, 8>>(c[0], c[1], trimmed);
    }
  }
  using Owned = std::unique_ptr<std::string>;
  detail::Pool<8> pool;
  detail::EntryList<detail::BoxLayout<Owned, 8>> owned;
  for (int i = 0; i < 3; ++i) {
    owned.PushBack(pool, {std::make_unique<std::string>("v" + std::to_string(i)),
                          Cube({static_cast<float>(i), 0, 0}, 1)});
  }
  const std::byte* block = owned.data();
  owned.Erase(pool, 1);
  EXPECT_EQ(owned.data(), block) << "room 4 to 2";
  owned.PushBack(pool, {std::make_unique<std::string>("w"), Cube({2, 0, 0}, 1)});
  owned.PushBack(pool, {std::make_unique<std::string>("x"), Cube({3, 0, 0}, 1)});
  block = owned.data();
  owned.Erase(pool, 0);
  EXPECT_EQ(owned.data(), block) << "room 4 kept";
  ASSERT_EQ(owned.size(), 3u);
  EXPECT_EQ(*owned.View()[0].Obj, "v2");
  EXPECT_EQ(*owned.View()[2].Obj, "x");
  EXPECT_EQ(owned.View()[2].Bounds, Cube({3, 0, 0}, 1));
  owned.Clear(pool);
}

// A tree moves its lists into a fresh pool from time to time and on ShrinkToFit(); a node
// built on its own never does. Both get the same adds and removals, so their shapes and orders must
// agree.
template <typename Node>
void PreOrder(const Node& n, std::vector<int>& out) {
  out.push_back(-1);  // marks each node, so the shape counts too
  for (const auto& e : n.Objects()) out.push_back(e.Obj);
  if (!n.HasChildren()) return;
  for (int i = 0; i < 8; ++i) PreOrder(n.Child(i), out);
}

TEST(EntryPool, MovingListsToAFreshPoolKeepsShapeAndOrder) {
  // Leaves of edge 25 cannot split below minimum 16, so they grow one entry at a time to
  // a few hundred entries and leave many blocks behind.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> where(-99.0f, 99.0f);
  std::vector<Vector3> points;
  for (int i = 0; i < 60000; ++i) points.push_back({where(rng), where(rng), where(rng)});
  PointOctree<int> tree(200, {0, 0, 0}, 16);
  PointOctreeNode<int> alone(200, 16, {0, 0, 0});
  BoundsOctree<int> boxes(200, {0, 0, 0}, 16, 1.25f);
  BoundsOctreeNode<int> boxesAlone(200, 16, 1.25f, {0, 0, 0});
  for (int i = 0; i < 60000; ++i) {
    const Vector3 p = points[static_cast<std::size_t>(i)];
    tree.Add(i, p);
    ASSERT_TRUE(alone.Add(i, p));
    boxes.Add(i, Cube(p, 1));
    ASSERT_TRUE(boxesAlone.Add(i, Cube(p, 1)));
  }
  tree.ShrinkToFit();
  boxes.ShrinkToFit();
  for (int i = 0; i < 60000; i += 3) {
    const Vector3 p = points[static_cast<std::size_t>(i)];
    ASSERT_TRUE(tree.Remove(i, p));
    ASSERT_TRUE(alone.Remove(i, p));
    ASSERT_TRUE(boxes.Remove(i, Cube(p, 1)));
    ASSERT_TRUE(boxesAlone.Remove(i, Cube(p, 1)));
  }
  tree.ShrinkToFit();
  boxes.ShrinkToFit();
  std::vector<int> a, b;
  PreOrder(tree.Root(), a);
  PreOrder(alone, b);
  EXPECT_EQ(a, b);
  a.clear();
  b.clear();
  PreOrder(boxes.Root(), a);
  PreOrder(boxesAlone, b);
  EXPECT_EQ(a, b);
  std::vector<int> hits;
  boxes.GetColliding(hits, Cube({0, 0, 0}, 20));
  std::vector<int> hitsAlone;
  boxesAlone.GetColliding(Cube({0, 0, 0}, 20), hitsAlone);
  EXPECT_EQ(hits, hitsAlone);
}

}  // namespace
}  // namespace hd::octree
