#pragma once
// A label whose text is a term of the translation table: it shows the term in the player's
// language when it comes alive, and again whenever it is shown.
#include <string>

#include "core/Component.h"
#include "core/Ref.h"
#include "platform/Ui.h"

namespace mm {

class TranslatedText : public Component {
 public:
  std::string term;
  Ref<platform::Text> label;  // unset: the Text on this object

 protected:
  // Engine, whenever the label starts running: writes the translated term.
  void OnEnable() override;
};

}  // namespace mm
