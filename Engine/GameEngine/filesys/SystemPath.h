#pragma once

#include "core/text/String.h"

// A path of the engine's own spelling ('\' between names) as the system
// spells it, for console lines that name a file or folder on disk: a player
// reads "/home/ada/.local/share/...", never "\home\ada\...". Text without a
// separator comes back as it is.
String SystemPath(const String& enginePath);
