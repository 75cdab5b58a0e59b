// The renderer's grouping of scenery copies into instanced draws, and its view test.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_batch.h"

namespace hd {
namespace {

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
