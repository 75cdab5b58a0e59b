// The renderer's own list of what it draws: it matches a walk over the whole scene (the same
// members in the same order) while renderers come, switch and go, holds nothing of a scene
// that was replaced, and what it lists is what reaches the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/backend/desktop/sdl_gl_window.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/frame_capture.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/outline.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_list.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/window/presentation.h"

namespace hd {
namespace {

using json = nlohmann::json;

bool Visible(const GameObject& o) {
  return !o.destroyPending() && o.activeInHierarchy();
}

// What a walk over every object finds, in the walk's order.
std::vector<const Component*> WalkMeshes(const Engine& engine) {
  std::vector<const Component*> out;
  for (const auto& o : engine.objects()) {
    if (!Visible(*o)) continue;
    for (const auto& c : o->components()) {
      if (c->enabled() && dynamic_cast<MeshRenderer*>(c.get())) out.push_back(c.get());
    }
  }
  return out;
}

std::vector<const Component*> WalkDriven(const Engine& engine) {
  std::vector<const Component*> out;
  for (const auto& o : engine.objects()) {
    if (!Visible(*o)) continue;
    for (const auto& c : o->components()) {
      Component* p = c.get();
      if (!c->enabled() || dynamic_cast<MeshRenderer*>(p)) continue;
      if (dynamic_cast<Animator*>(p) || dynamic_cast<ParticleSystem*>(p) ||
          dynamic_cast<Outline*>(p) || dynamic_cast<Light*>(p))
        out.push_back(p);
    }
  }
  return out;
}

std::vector<const Component*> Shown(const std::vector<RenderList::Entry*>& entries) {
  std::vector<const Component*> out;
  for (const RenderList::Entry* e : entries) {
    if (RenderList::Shown(*e->component)) out.push_back(e->component);
  }
  return out;
}

json Mesh() {
  return {{"type", "MeshRenderer"}, {"mesh", "box"}};
}

json Scene() {
  return {{"objects",
           {{{"name", "Cam"}, {"components", {{{"type", "Camera"}}}}},
            {{"name", "A"}, {"components", {Mesh()}}},
            {{"name", "Sun"}, {"components", {{{"type", "Light"}}}}},
            {{"name", "Hidden"},
             {"active", false},
             {"components", {Mesh(), {{"type", "ParticleSystem"}}}},
             {"children", {{{"name", "Inner"}, {"components", {Mesh()}}}}}},
            {{"name", "B"}, {"components", {Mesh(), {{"type", "Outline"}}}}}}}};
}

class RenderListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPresentationTypes();
    engine.LoadSceneFromJson(Scene(), "list");
    list.Follow(engine);
  }
  // The list against the walk, after a frame.
  void ExpectLikeTheWalk(const char* when) {
    SCOPED_TRACE(when);
    list.Refresh();
    EXPECT_EQ(Shown(list.meshes()), WalkMeshes(engine));
    EXPECT_EQ(Shown(list.driven()), WalkDriven(engine));
    EXPECT_EQ(list.camera(), Camera::Active(engine));
    EXPECT_EQ(list.settings(), RenderSettings::Find(engine));
  }
  Engine engine;
  RenderList list;
};

TEST_F(RenderListTest, MatchesTheWalkWhileRenderersComeSwitchAndGo) {
  ExpectLikeTheWalk("as loaded");
  EXPECT_EQ(list.meshes().size(), 2u);  // the switched-off part costs nothing per frame

  GameObject* late = engine.CreateObject("Late");
  auto* late_mesh = late->AddComponent<MeshRenderer>();
  engine.Step();
  ExpectLikeTheWalk("created during play");
  // A second renderer on an old object comes before the newer objects' renderers.
  auto* second = engine.FindByPath("A")->AddComponent<MeshRenderer>();
  late->AddComponent<ParticleSystem>();
  engine.Step();
  ExpectLikeTheWalk("added to an old object");
  ASSERT_GE(Shown(list.meshes()).size(), 3u);
  EXPECT_EQ(Shown(list.meshes())[1], second);

  engine.FindByPath("Hidden")->SetActive(true);
  engine.Step();
  ExpectLikeTheWalk("subtree switched on");
  late_mesh->SetEnabled(false);
  engine.FindByPath("Hidden/Inner")->SetActive(false);
  engine.FindByPath("B")->GetComponent<Outline>()->SetEnabled(false);
  engine.Step();
  ExpectLikeTheWalk("switched off");
  late_mesh->SetEnabled(true);
  engine.FindByPath("Hidden/Inner")->SetActive(true);
  engine.FindByPath("B")->GetComponent<Outline>()->SetEnabled(true);
  engine.Step();
  ExpectLikeTheWalk("switched on again");

  // Waiting for removal: still there, not shown; then gone.
  engine.Destroy(late);
  list.Refresh();
  EXPECT_EQ(Shown(list.meshes()), WalkMeshes(engine));
  engine.Destroy(second);
  engine.FindByPath("Hidden")->SetActive(false);
  engine.Step();
  ExpectLikeTheWalk("removed");
  EXPECT_EQ(engine.FindByPath("Late"), nullptr);
}

TEST_F(RenderListTest, CameraAndSettingsFollowTheWalksRules) {
  // An object whose first camera is off counts as having none, even with a second one on.
  GameObject* cam = engine.FindByPath("Cam");
  cam->GetComponent<Camera>()->SetEnabled(false);
  GameObject* other = engine.CreateObject("Other");
  auto* off = other->AddComponent<Camera>();
  off->SetEnabled(false);
  other->AddComponent<Camera>();
  other->AddComponent<RenderSettings>();
  engine.Step();
  ExpectLikeTheWalk("first cameras off");
  EXPECT_EQ(list.camera(), nullptr);
  engine.Destroy(off);
  engine.Step();
  ExpectLikeTheWalk("the second camera became the first");
  EXPECT_NE(list.camera(), nullptr);
  cam->GetComponent<Camera>()->SetEnabled(true);
  engine.Step();
  ExpectLikeTheWalk("the older camera back");
  EXPECT_EQ(list.camera(), cam->GetComponent<Camera>());
}

TEST_F(RenderListTest, HoldsNothingOfAReplacedScene) {
  engine.CreateObject("Late")->AddComponent<MeshRenderer>();
  engine.FindByPath("A")->GetComponent<MeshRenderer>()->SetEnabled(false);
  engine.Step();
  // Removals and a reload with no Refresh between them: the entries must still be safe to
  // drop (the sanitizer build reads freed memory here if they are not).
  engine.Destroy(engine.FindByPath("B"));
  engine.Step();
  engine.LoadSceneFromJson(Scene(), "list");
  ExpectLikeTheWalk("reloaded");
  for (const auto* kinds : {&list.meshes(), &list.driven()}) {
    for (const RenderList::Entry* e : *kinds) EXPECT_TRUE(e->component->IsAlive());
  }
  list.Leave();
  engine.LoadSceneFromJson(Scene(), "list");  // no longer followed: nothing reaches the list
  EXPECT_TRUE(list.meshes().empty());
}

// A box created, switched off, on again and removed during play, seen through one renderer
// that lives across all of it and a scene reload.
TEST(RenderListDrawTest, WhatIsListedIsWhatIsDrawn) {
  RegisterPresentationTypes();
  Engine engine;
  const json scene = {
      {"objects",
       {{{"name", "Cam"}, {"components", {{{"type", "Camera"}, {"background", {0.5, 0.5, 0.5}}}}}},
        {{"name", "Red"},
         {"components", {{{"type", "Material"}, {"color", {0.9, 0.1, 0.1}}, {"unlit", true}}}}}}}};
  engine.LoadSceneFromJson(scene, "draw");
  const glm::ivec2 size{64, 64};
  SdlGlWindow window;
  OffscreenTarget target;
  Renderer renderer;
  std::string error;
  if (!window.Open("list", size, false, &error) || !target.Make(size, &error) ||
      !renderer.Init(&error))
    GTEST_SKIP() << error;
  auto red_pixels = [&] {
    engine.Step();
    target.Bind();
    renderer.Render(engine, size, engine.deltaTime());
    int red = 0;
    const std::vector<unsigned char> rgba = target.Read();
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) red += rgba[i] > 200 && rgba[i + 1] < 60;
    return red;
  };
  EXPECT_EQ(red_pixels(), 0);
  GameObject* box = engine.CreateObject("Box");
  box->transform().SetPosition({0, 0, 5});
  auto* mesh = box->AddComponent<MeshRenderer>();
  mesh->SetMaterial(engine.FindByPath("Red")->GetComponent<Material>());
  EXPECT_GT(red_pixels(), 100) << "created";
  mesh->SetEnabled(false);
  EXPECT_EQ(red_pixels(), 0) << "switched off";
  mesh->SetEnabled(true);
  EXPECT_GT(red_pixels(), 100) << "switched on again";
  engine.Destroy(box);
  EXPECT_EQ(red_pixels(), 0) << "removed";
  engine.CreateObject("Box")->AddComponent<MeshRenderer>()->SetMaterial(
      engine.FindByPath("Red")->GetComponent<Material>());
  engine.LoadSceneFromJson(scene, "draw");
  EXPECT_EQ(red_pixels(), 0) << "after a reload";
}

}  // namespace
}  // namespace hd
