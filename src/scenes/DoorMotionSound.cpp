#include "scenes/DoorMotionSound.h"

#include "player/DoorSound.h"

namespace mm {

void DoorMotionSound::Update() {
  const platform::Tween* t = door ? door->tween() : nullptr;
  // Moving: playing and past its start delay, and not a rewind from the start already.
  const bool moving = t && t->IsPlaying();
  if (moving && !wasMoving_ && sound) sound->OpenCloseDoor();
  wasMoving_ = moving;
}

}  // namespace mm
