#pragma once

#include "core/text/String.h"

class ConsoleBase;

// The console, set for one acting line (level 0, no channel), or null when
// there is none or the caller is not on the main thread. Lines that quote
// names are written piece by piece through it: a name is content of any
// length, which a formatted line would cut.
ConsoleBase* ActingConsole();

// A name as acting lines quote it: in double quotes.
inline String ActingQuoted(const String& text)
{
    return "\"" + text + "\"";
}
