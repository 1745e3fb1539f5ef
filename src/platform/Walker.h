#pragma once
// First-person walking and looking on foot.
//
// Contract: the walker belongs to its object, and so do the capsule and body it adds (they
// stay if the walker goes). It moves its object's transform itself, once a frame in Update,
// not in physics steps: isGrounded(), velocity() and pitch() are those of the last Update,
// and Teleport takes effect at once. `cameraPivot` is a Ref: once that object is destroyed
// the walker turns only its body.
//
// A kinematic capsule moved each frame by sweep tests: it walks on ground, road and ramps up
// to `slopeLimit`, climbs steps up to `stepOffset`, falls under the world's gravity and is
// stopped by anything solid (props, buildings, the car, heavy bodies). Light dynamic bodies
// (below `pushMassLimit`) are pushed aside instead of blocking. Colliders on the walker's own
// object and its children (held items, the gun) are never in its way.
//
// The object's origin is at the feet. The walker uses the CapsuleCollider on its object
// (one of `radius` and `height`, standing on the origin, is added when there is none), and
// a kinematic Rigidbody (added when there is none; an existing one is made kinematic).
//
// Input (platform::Input, none: no movement): the "Horizontal" and "Vertical" axes move the
// body sideways and forward; Input::lookDelta() turns the body (yaw, x) and pitches the
// camera child `cameraPivot` (y, looking up for positive values).
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Ref.h"

namespace mm::platform {

class FirstPersonWalker : public Component {
 public:
  FirstPersonWalker() = default;
  ~FirstPersonWalker() override;

  // --- scene settings ---
  float walkSpeed = 4.0f;        // m/s at full stick
  float lookSensitivity = 1.0f;  // multiplies the look delta (degrees)
  float minPitch = -85;          // degrees, looking down
  float maxPitch = 85;           // degrees, looking up
  float radius = 0.35f;          // for the capsule added when the object has none
  float height = 1.8f;
  float stepOffset = 0.3f;      // metres
  float slopeLimit = 50;        // degrees
  float pushMassLimit = 60;     // kg: lighter dynamic bodies are pushed, heavier ones block
  float maxFallSpeed = 50;      // m/s
  Ref<GameObject> cameraPivot;  // the camera child that pitches

  // --- read-outs ---
  bool isGrounded() const { return grounded_; }
  // The velocity of the last move, m/s (vertical part included).
  Vector3 velocity() const { return velocity_; }
  float pitch() const { return pitch_; }
  // Places the walker at a world position (feet), stopping any fall.
  void Teleport(Vector3 feet);

  struct Impl;

 protected:
  // Called by the engine once the object is live: finds or adds the capsule and the body,
  // reads the camera's pitch.
  void OnCreate() override;
  // Called by the engine each frame: looks, then walks by the frame time.
  void Update() override;
  // Called by the engine when the walker stops being live: a fall in progress is forgotten.
  void OnDisable() override;

 private:
  bool grounded_ = false;
  bool supported_ = false;  // resting on something, walkable or not
  float verticalSpeed_ = 0;
  float pitch_ = 0;
  Vector3 velocity_;
};

}  // namespace mm::platform
