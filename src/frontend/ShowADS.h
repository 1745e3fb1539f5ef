#pragma once
// Shows an interstitial advert when its object comes alive, if one has finished loading;
// otherwise nothing, and it does not try again.
#include "core/Component.h"

namespace mm {

class ShowADS : public Component {
 protected:
  // Engine, once when the object is first active in a loaded scene.
  void OnCreate() override;
};

}  // namespace mm
