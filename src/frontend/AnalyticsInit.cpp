/*
 * Opens the analytics session before sending its one event, and does nothing without the service.
 */
#include "frontend/AnalyticsInit.h"

#include "core/Engine.h"
#include "platform/Analytics.h"

namespace mm {

void AnalyticsInit::OnCreate() {
  auto* a = engine().Get<platform::Analytics>();
  if (!a) return;
  a->Initialize();
  a->NewDesignEvent(kEvent);
}

}  // namespace mm
