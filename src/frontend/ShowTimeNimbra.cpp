#include "frontend/ShowTimeNimbra.h"

#include <cstdio>

namespace mm {

void ShowTimeNimbra::Update() {
  platform::Text* label = textTime.get();
  platform::SkyCore* sky = nimbraCore.get();
  if (!label || !sky) return;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", sky->hour(), sky->minute());
  // The text changes once a game minute; the label is left alone in between.
  if (label->text != buf) label->text = buf;
}

}  // namespace mm
