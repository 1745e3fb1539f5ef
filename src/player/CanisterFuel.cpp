#include "player/CanisterFuel.h"
