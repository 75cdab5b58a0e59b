// The renderer's grouping of scenery copies into instanced draws, and its view test.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_batch.h"

namespace hd {
namespace {

// Checks how copies of meshes are gathered under a key, turned into ordered instanced draws and
// emptied between frames, and separately which boxes count as inside a camera's view. Copies are
// added one at a time with a key and a matrix; groups hold them per key, while a draw may join
// several groups. Clearing is a step of its own in this cycle: a group outlives the first clear
// after its use and goes at the next one if nothing was added meanwhile.
TEST(MeshBatches, GroupsByMeshColourAndShading) {
  MeshBatches batches;
  const BatchKey white{0, 0, true, glm::vec4(1.0f), 0.25f};
  BatchKey red = white;
  red.color = {1, 0, 0, 1};
  BatchKey mirrored = white;
  mirrored.front_cw = false;
  glm::mat4 model(1.0f);
  model[3] = {1, 2, 3, 1};
  for (int i = 0; i < 3; ++i) batches.Add(white, model, glm::mat3(1.0f));
  batches.Add(red, model, glm::mat3(1.0f));
  batches.Add(mirrored, model, glm::mat3(1.0f));
  ASSERT_EQ(batches.groups().size(), 3u);
  EXPECT_EQ(batches.groups().at(white).size(), 3u);
  EXPECT_EQ(batches.instanceCount(), 5u);
  const BatchInstance& inst = batches.groups().at(red).front();
  EXPECT_EQ(inst.model[12], 1.0f);  // the translation column, as the shader reads it
  EXPECT_EQ(inst.model[14], 3.0f);

  batches.Clear();  // the next frame draws only white ones
  batches.Add(white, model, glm::mat3(1.0f));
  batches.Clear();
  EXPECT_EQ(batches.groups().size(), 1u) << "groups unused for a frame are dropped";
  EXPECT_EQ(batches.instanceCount(), 0u);
}

// Seen from the origin, a copy's distance is its z. Groups come farthest first, but inside a group
// the copies come nearest first: red is added as 40, 30 and expected as 30, 40, followed by blue's
// 20. Groups join only when they are neighbours in that order and agree in mesh, mode and winding.
TEST(MeshBatches, NeighboursThatDifferOnlyInColourShareADrawInTheirOrder) {
  MeshBatches batches;
  const auto at = [](float z) {
    glm::mat4 m(1.0f);
    m[3] = {0, 0, z, 1};
    return m;
  };
  // Drawn smallest-looking first: the farther, the earlier.
  const BatchKey red{0, 0, true, {1, 0, 0, 1}, 0.25f};
  // Blue differs from red in gloss as well as colour, so neither of the two may split a draw.
  const BatchKey blue{0, 0, true, {0, 0, 1, 1}, 0.0f};
  const BatchKey mirrored{0, 0, false, {0, 1, 0, 1}, 0.25f};
  const BatchKey ball{1, 0, true, {1, 1, 1, 1}, 0.25f};
  const BatchKey flat_red{0, 1, true, {1, 0, 0, 1}, 0.25f};
  // Green could share red's draw by its key, but mirrored, ball and flat_red lie between them in
  // distance, so it gets its own.
  const BatchKey green{0, 0, true, {0, 1, 0, 1}, 0.25f};
  batches.Add(red, at(40), glm::mat3(1.0f));
  batches.Add(red, at(30), glm::mat3(1.0f));
  batches.Add(blue, at(20), glm::mat3(1.0f));
  batches.Add(mirrored, at(12), glm::mat3(1.0f));
  batches.Add(ball, at(8), glm::mat3(1.0f));
  batches.Add(flat_red, at(5), glm::mat3(1.0f));
  batches.Add(green, at(3), glm::mat3(1.0f));

  const auto draws = batches.Draws({0, 0, 0});
  const struct {
    const char* what;
    int mesh, mode;
    bool front_cw;
    std::vector<float> z;  // the copies, in the order drawn
  } want[] = {
      {"red and blue boxes together", 0, 0, true, {30, 40, 20}},
      {"another winding", 0, 0, false, {12}},
      {"another mesh", 1, 0, true, {8}},
      {"another shading", 0, 1, true, {5}},
      {"a box again, but not next to the others", 0, 0, true, {3}},
  };
  // Must stop the test on a mismatch, since the loop indexes want by the position in draws.
  ASSERT_EQ(draws.size(), std::size(want));
  for (std::size_t i = 0; i < draws.size(); ++i) {
    const auto& w = want[i];
    EXPECT_EQ(draws[i].key->mesh, w.mesh) << w.what;
    EXPECT_EQ(draws[i].key->mode, w.mode) << w.what;
    EXPECT_EQ(draws[i].key->front_cw, w.front_cw) << w.what;
    std::vector<float> z;
    // Element 14 is the z of the translation column, which identifies each copy by the distance it
    // was added at.
    for (const BatchInstance& row : draws[i].rows) z.push_back(row.model[14]);
    EXPECT_EQ(z, w.z) << w.what;
  }
  // Each copy carries its own group's colour and gloss.
  const auto& shared = draws[0].rows;
  ASSERT_EQ(shared.size(), 3u);
  EXPECT_EQ(shared[0].color[0], 1.0f);
  EXPECT_EQ(shared[0].gloss, 0.25f);
  // Row 2 is the blue copy, after the two red ones at 30 and 40.
  EXPECT_EQ(shared[2].color[0], 0.0f);
  EXPECT_EQ(shared[2].color[2], 1.0f);
  EXPECT_EQ(shared[2].gloss, 0.0f);

  // The next frame's draws are made afresh.
  batches.Clear();
  // The other groups are still held after one clear, but empty; they must yield no draws.
  batches.Add(ball, at(8), glm::mat3(1.0f));
  const auto next = batches.Draws({0, 0, 0});
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].rows.size(), 1u);
}

// The camera keeps its default pose, looking along +z, so a box at z 10 is ahead and one at -10
// behind. The box centred at x 7 is the telling case: its centre is out of view but its near side
// reaches in, so testing centres alone would wrongly drop it.
TEST(BoxInView, KeepsBoxesThatReachIntoTheView) {
  Engine engine;
  GameObject* o = engine.CreateObject("Cam");
  const auto* cam = o->AddComponent<Camera>();
  const auto planes = cam->ViewPlanes(1.0f);
  const struct {
    const char* what;
    Bounds box;
    bool in;
  } cases[] = {
      {"ahead", {{0, 0, 10}, {0.5f, 0.5f, 0.5f}}, true},
      {"behind", {{0, 0, -10}, {0.5f, 0.5f, 0.5f}}, false},
      {"far to the right", {{100, 0, 10}, {0.5f, 0.5f, 0.5f}}, false},
      {"centre outside, edge inside", {{7, 0, 10}, {2, 0.5f, 0.5f}}, true},
      {"beyond the far plane", {{0, 0, 600}, {1, 1, 1}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(BoxInView(planes, c.box), c.in) << c.what;
}

}  // namespace
}  // namespace hd
