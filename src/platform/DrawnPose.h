#pragma once
// Where things are drawn, as against where they are simulated. Rigid bodies move in fixed
// steps; drawn at their last step's pose they would stand still in some frames and jump in
// others. They are drawn instead between their last two steps' poses, by how far the frame
// has come toward the next step, and so is everything under them and every object drawn
// with them (a camera that follows a car). Game code reads the simulated pose only: the
// transform.
//
// Contract: the service comes with the physics world and owns nothing of the scene; without
// one every shift is none (see DrawnShiftOf below). A shift is a value for the frame it is
// asked in, once that frame's steps are done: ask again each frame while drawing. A body moved
// by game code since its last step is drawn where the game put it. DrawWith keeps weak
// references: once the follower or the leader is destroyed the pairing is ignored, so
// StopDrawingWith is needed only to end it early.
#include "core/Engine.h"
#include "core/Math.h"
#include "core/Transform.h"

namespace mm::platform {

// A rigid move that takes an object's simulated world pose to its drawn one.
struct DrawnShift {
  Quaternion rotation = Quaternion::identity();
  Vector3 translation = Vector3::zero();
  bool identity = true;

  Vector3 Point(Vector3 p) const { return identity ? p : rotation * p + translation; }
  Quaternion Rotation(Quaternion q) const { return identity ? q : rotation * q; }
  Matrix4 Matrix() const {
    return identity ? Matrix4::Identity() : Matrix4::TRS(translation, rotation, Vector3::one());
  }
};

class DrawnPoses {
 public:
  virtual ~DrawnPoses() = default;
  // The shift of `t`: that of the nearest object at or above it that is drawn interpolated,
  // or that is drawn with one (see DrawWith); none when there is no such object.
  virtual DrawnShift ShiftOf(const Transform& t) const = 0;
  // `follower` is drawn shifted as `leader` is (for a camera that follows a body it is not
  // a child of). A second call replaces the first.
  virtual void DrawWith(const Transform& follower, const Transform& leader) = 0;
  virtual void StopDrawingWith(const Transform& follower) = 0;
};

inline DrawnShift DrawnShiftOf(const Engine& engine, const Transform& t) {
  const DrawnPoses* d = engine.Get<DrawnPoses>();
  return d ? d->ShiftOf(t) : DrawnShift{};
}
inline Vector3 DrawnPosition(const Engine& engine, const Transform& t) {
  return DrawnShiftOf(engine, t).Point(t.position());
}
inline Quaternion DrawnRotation(const Engine& engine, const Transform& t) {
  return DrawnShiftOf(engine, t).Rotation(t.rotation());
}

}  // namespace mm::platform
