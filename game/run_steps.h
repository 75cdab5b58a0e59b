#pragma once
// Small steps that every hit on the course shares: the camera kick, the horn flash, the
// soft-impact haptic, the push that throws a body down the track, the bull's flinch and the
// hand-over of the run's end to the game manager. Each one skips what is missing.
#include <glm/glm.hpp>

namespace hd {
class Behaviour;
class GameObject;
class RigidBody;
}  // namespace hd

namespace hd::game {

class BullControl;

namespace run {

// True for the bull's object.
bool IsPlayer(const GameObject* o);

// The camera rig's backward kick.
void CameraKick();

// Flash the bull's horns in its hit colour.
void HitFlash();

// A single soft-impact pulse, only while the profile's "Vibrate" is 1. `self` is the
// behaviour asking; it lends the engine and the profile.
void SoftImpactHaptic(Behaviour& self);

// Adds (0, 0, force) in world space to the body for the next physics step: whatever way
// the obstacle faces, it flies down the track.
void Push(RigidBody* body, float force);

// The bull's "Hit" flinch, after which it keeps running.
void HitAndRun();

// Ends the level through the game manager.
void EndRun();

}  // namespace run
}  // namespace hd::game
