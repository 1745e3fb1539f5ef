#pragma once
// Marks an oil canister: what it adds to the car's oil level when it is emptied into it.
#include "core/Component.h"

namespace mm {

class CanisterOil : public Component {
 public:
  float oilValue = 10;  // units of OilSystems::currentOilLevel
};

}  // namespace mm
