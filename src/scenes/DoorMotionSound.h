#pragma once
// The scene's handler that sounds a door: each time the door's tween animation starts a
// movement (opening or closing), the door's DoorSound plays once. A tap that leaves the door
// where it stands (a tween played back from its start) makes no sound.
#include "core/Component.h"
#include "core/Ref.h"
#include "platform/Tween.h"

namespace mm {

class DoorSound;

class DoorMotionSound : public Component {
 public:
  Ref<platform::TweenAnimation> door;  // the door's swing
  Ref<DoorSound> sound;

 protected:
  // Engine, each frame: one OpenCloseDoor on the frame a movement starts.
  void Update() override;

 private:
  bool wasMoving_ = false;
};

}  // namespace mm
