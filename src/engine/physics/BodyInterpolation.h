#pragma once
// Drawn poses of rigid bodies: each dynamic body's poses after its last two fixed steps, and
// the shift that takes an object's simulated pose to where it is drawn between them.
#include <unordered_map>

#include "core/Engine.h"
#include "core/Ref.h"
#include "platform/DrawnPose.h"

namespace mm::platform {

class BodyInterpolation final : public DrawnPoses {
 public:
  explicit BodyInterpolation(const Engine& engine) : engine_(engine) {}

  // The physics world, in each fixed step: before the step for every live dynamic body (a
  // body moved by game code since its last step starts afresh there, drawn where it is), and
  // after the step once its pose is written back.
  void BeforeStep(const Transform& body);
  void AfterStep(const Transform& body);
  // The physics world, when a body leaves it or stops being dynamic.
  void Forget(const Transform& body);

  DrawnShift ShiftOf(const Transform& t) const override;
  void DrawWith(const Transform& follower, const Transform& leader) override;
  void StopDrawingWith(const Transform& follower) override;

 private:
  struct Poses {
    Vector3 prevPosition, position;
    Quaternion prevRotation, rotation;
  };
  DrawnShift ShiftOfBody(const Transform& t, const Poses& p) const;
  DrawnShift Find(const Transform& t, int depth) const;

  const Engine& engine_;
  std::unordered_map<const Transform*, Poses> bodies_;
  struct Follow {
    Ref<Transform> follower;  // the key's owner: an address reused by a new object is not it
    Ref<Transform> leader;
  };
  std::unordered_map<const Transform*, Follow> followers_;
};

}  // namespace mm::platform
