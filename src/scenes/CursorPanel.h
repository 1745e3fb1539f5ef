#pragma once
// Marks a panel that needs the pointer (the lose panel, menus): while one is shown, the
// desktop lets the mouse go from looking around so the player can click its buttons.
#include "core/Component.h"

namespace mm {

class CursorPanel : public Component {};

}  // namespace mm
