#pragma once
// A subsystem that runs alongside the behaviours (physics, rendering, audio, services): the
// engine tells it of components as they come, go and switch, and calls it at fixed points of
// the frame.
namespace hd {

class Component;
class Transform;

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void ComponentAdded(Component&) {}
  virtual void ComponentRemoved(Component&) {}
  // The component's own switch or its object's activity may have changed (live objects only).
  virtual void ComponentActivityChanged(Component&) {}
  // A watched transform's world pose may have changed (see Transform::Watch): told when it
  // goes from settled to changed, not at every write.
  virtual void TransformChanged(Transform&) {}
  // A component's fields were changed through its setters.
  virtual void ComponentChanged(Component&) {}
  virtual void PhysicsStep(float /*dt*/) {}  // after the behaviours' physics steps
  virtual void FrameStart() {}
  virtual void FrameEnd() {}
};

}  // namespace hd
