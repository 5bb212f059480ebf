#pragma once

#include "render/device/ViewportRect.h"

// The viewport of a target of the size: the picture's rectangle inside the
// bars while the aspect is forced, else the whole target; depth 0 to 1.
ViewportRect MakeViewport(int width, int height);
