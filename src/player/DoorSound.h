#pragma once
// A door's opening and closing sounds, played in turn. A handler bound in the scene calls
// OpenCloseDoor once for each movement of the door; the flag here is the sound's own and
// does not look at where the door really stands.
#include "core/Component.h"
#include "core/Ref.h"
#include "platform/Audio.h"

namespace mm {

class DoorSound : public Component {
 public:
  Ref<platform::AudioSource> doorSound;  // must be set
  platform::AudioClipRef openDoor;
  platform::AudioClipRef closeDoor;

  // Plays the sound of the other state and moves to it. A missing clip plays nothing; the
  // state flips all the same.
  void OpenCloseDoor();
  bool isDoorOpen() const { return isDoorOpen_; }

 private:
  bool isDoorOpen_ = false;
};

}  // namespace mm
