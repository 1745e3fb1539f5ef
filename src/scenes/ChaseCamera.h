#pragma once
// The driving view: keeps its object behind and above the car, catching up with the car's
// turns and bumps a moment later, so rough ground and sharp steering do not shake the
// picture.
#include "core/Component.h"
#include "core/Ref.h"
#include "core/Transform.h"

namespace mm {

class ChaseCamera : public Component {
 public:
  Ref<Transform> target;      // the car
  float distance = 6.4f;      // metres behind the car
  float height = 1.9f;        // metres above the car's origin
  float lookHeight = 0.9f;    // the view aims this far above the car's origin...
  float lookAhead = 3.0f;     // ...and this far ahead of it
  float followSharpness = 8;  // how fast the position catches up (per second)
  float turnSharpness = 4;    // how fast the heading catches up (per second)

  // Puts the camera at its place behind the car at once, with no catching up.
  void Snap();

 protected:
  // Engine, each time the view is switched on (entering the car): starts in place.
  void OnEnable() override;
  // Engine, when the view is switched off: no longer drawn with the car.
  void OnDisable() override;
  // Engine, each frame after the car has moved: follows it.
  void Update() override;

 private:
  bool Heading(Vector3& out) const;
  void Place(Vector3 heading, Vector3 position);
  Vector3 heading_{0, 0, 1};
};

}  // namespace mm
