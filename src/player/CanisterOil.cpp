#include "player/CanisterOil.h"
