#pragma once

#include "Platform/image/SurfaceFormat.h"

// Format names as tools and console lines write them ("A8R8G8B8", "DXT5",
// "L6V5U5"): the format code's name without a prefix.

// The name of `format`, or null for a code that is not in SurfaceFormat.
const char* GetSurfaceFormatName(SurfaceFormat format);

// The format a name names, in any letter case, or eFormatUnknown.
SurfaceFormat FindSurfaceFormat(const char* name);
