#pragma once
// Keeps a creature from falling out of the world: a creature placed near the edge of the
// loaded ground can stand over a tile that is not there yet. While nothing solid lies below
// it, its body hangs without gravity; once ground or road is found under it, gravity is back.
#include "core/Component.h"
#include "core/Ref.h"
#include "platform/Physics.h"

namespace mm {

class GroundWait : public Component {
 public:
  Ref<platform::Rigidbody> body;  // the creature's root body
  float checkInterval = 0.5f;     // seconds of game time between looks below
  float lookDepth = 60;           // metres below the body that count as ground under it

 protected:
  // Engine, each fixed step before the physics step: looks below now and then, and holds the
  // body while nothing is there.
  void FixedUpdate() override;

 private:
  float sinceCheck_ = 1e9f;  // look at once on the first step
  bool holding_ = false;
};

}  // namespace mm
