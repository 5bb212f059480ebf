#pragma once

#include <cstdint>

#include "Platform/gfx/GfxResult.h"

// Called when a device allocation of `bytes` failed with `result`. For an
// out-of-memory result it says so on the console ("Render", level 0), has
// the resource cache free twice the size and returns true: the caller may
// try again (three attempts at most). Any other result: false, nothing said.
bool ReportD3DAllocFailure(GfxResult result, int64_t bytes);

// The text of a device result code in console lines: always "Unknown Error".
const char* GetD3DErrorText(GfxResult result);
