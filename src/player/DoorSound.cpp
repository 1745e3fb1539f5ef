/*
 * Chooses the clip before flipping the flag, so the calls alternate.
 */
#include "player/DoorSound.h"

namespace mm {

void DoorSound::OpenCloseDoor() {
  doorSound->clip = isDoorOpen_ ? closeDoor : openDoor;
  doorSound->Play();
  isDoorOpen_ = !isDoorOpen_;
}

}  // namespace mm
