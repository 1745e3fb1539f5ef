/*
 * Writes the translated term into its label on each enable, or the raw term when there's no
 * translation service.
 */
#include "scenes/TranslatedText.h"

#include "core/Engine.h"
#include "platform/Translation.h"

namespace mm {

void TranslatedText::OnEnable() {
  if (!label) label = gameObject().GetComponent<platform::Text>();
  platform::Text* t = label.get();
  if (!t) return;
  const auto* tr = engine().Get<platform::Translation>();
  t->text = tr ? tr->Translate(term) : term;
}

}  // namespace mm
