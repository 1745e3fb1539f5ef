#include "scenes/ButtonShortcut.h"

#include "engine/core/Engine.h"
#include "platform/Input.h"

namespace mm {

void ButtonShortcut::Update() {
  auto* in = engine().Get<platform::Input>();
  auto* ui = engine().Get<platform::Ui>();
  if (!in || !ui || !in->GetButtonDown(inputButton)) return;
  for (auto& t : targets)
    if (platform::Selectable* s = t.get(); s && s->IsInteractable()) {
      ui->Click(*s);
      return;
    }
}

}  // namespace mm
