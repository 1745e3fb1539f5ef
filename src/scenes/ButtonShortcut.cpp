#include "scenes/ButtonShortcut.h"

#include "core/Engine.h"
#include "platform/Input.h"

namespace mm {

void ButtonShortcut::Update() {
  auto* in = engine().Get<platform::Input>();
  auto* ui = engine().Get<platform::Ui>();
  if (!in || !ui || !in->GetButtonDown(inputButton)) return;
  for (auto& t : targets) {
    platform::Selectable* s = t.get();
    if (!s || !s->IsInteractable()) continue;
    // A button under a panel (the lose panel, a menu) is out of reach of a tap, so of its
    // key too.
    if (skipCovered)
      if (auto* rect = s->gameObject().GetComponent<platform::RectTransform>())
        if (ui->SelectableAt(rect->rect().center()) != s) continue;
    ui->Click(*s);
    return;
  }
}

}  // namespace mm
