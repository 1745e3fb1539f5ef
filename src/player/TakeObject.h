#pragma once
// Marks a carriable item and its kind. The first flag set, in the order water, bandage roll,
// canned food, decides the item's prompt, its use and its inventory slot; an item with no
// flag set is a plain item that can only be carried and dropped.
#include "core/Component.h"

namespace mm {

class TakeObject : public Component {
 public:
  bool isWater = false;
  bool isBandageRoll = false;
  bool isCans = false;

  // Any flag set: it can be used from the hand and stored.
  bool isConsumable() const { return isWater || isBandageRoll || isCans; }
};

}  // namespace mm
