#pragma once
// A subsystem that runs alongside the behaviours (physics, rendering, audio, services): the
// engine tells it of components as they come, go and switch, and calls it at fixed points of
// the frame.
namespace hd {

class Component;

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void ComponentAdded(Component&) {}
  virtual void ComponentRemoved(Component&) {}
  // The component's own switch or its object's activity may have changed (live objects only).
  virtual void ComponentActivityChanged(Component&) {}
  virtual void PhysicsStep(float /*dt*/) {}  // after the behaviours' physics steps
  virtual void FrameStart() {}
  virtual void FrameEnd() {}
};

}  // namespace hd
