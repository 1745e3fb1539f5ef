#pragma once
// Marks a fuel canister: what it adds to the car's tank when it is emptied into it.
#include "core/Component.h"

namespace mm {

class CanisterFuel : public Component {
 public:
  float fuelValue = 10;  // units of the vehicle controller's fuel level
};

}  // namespace mm
