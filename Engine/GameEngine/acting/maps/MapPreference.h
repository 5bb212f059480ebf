#pragma once

#include <optional>

#include "core/text/String.h"

// The resource name a String preference gives a map (searching the
// preferences' parents). None when the engine has no preferences, and none,
// after the console line `missing`, when they name no map.
std::optional<String> MapNameInPreferences(const char* key, const char* missing);
