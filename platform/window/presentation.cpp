/*
 * Adds the drawing, interface and animation types to the one global TypeRegistry, in a single call
 * at startup or before the first scene that needs them.
 */
#include "platform/window/presentation.h"

#include "platform/anim/animator.h"
#include "platform/core/reflect.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/outline.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace hd {

// A lookup by name can find these types only after this has run.
void RegisterPresentationTypes() {
  auto& r = TypeRegistry::Global();
  // The string is independent of the C++ name: renaming a class leaves it as it is, and data that
  // names the type depends on the string staying the same.
  r.Register<Material>("Material");
  r.Register<MeshRenderer>("MeshRenderer");
  r.Register<Camera>("Camera");
  r.Register<Light>("Light");
  r.Register<RenderSettings>("RenderSettings");
  r.Register<ParticleSystem>("ParticleSystem");
  r.Register<Outline>("Outline");
  r.Register<Animator>("Animator");
  r.Register<Canvas>("Canvas");
  r.Register<UiRect>("UiRect");
  r.Register<Text>("Text");
  r.Register<Image>("Image");
  r.Register<Button>("Button");
  r.Register<Slider>("Slider");
}

}  // namespace hd
