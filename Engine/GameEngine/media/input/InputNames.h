#pragma once

#include "core/text/String.h"

// The name of a pad button code of the platform mapper ("Xbox A", "PS3
// Cross", ...); " - UNKNOWN - " for any other code.
String GetPlatformInputName(int platformCode);

// The display name of an input code without the pad buttons that map to it;
// " - UNKNOWN - " for a code without a name. InputMapper::GetKeyName adds
// the pad buttons.
String GetInputCodeBaseName(int code);
