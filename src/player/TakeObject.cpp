#include "player/TakeObject.h"
