#pragma once

class ConsoleBase;

// The console, set for one acting line (level 0, no channel), or null when
// there is none or the caller is not on the main thread. Lines that quote
// names are written piece by piece through it: a name is content of any
// length, which a formatted line would cut.
ConsoleBase* ActingConsole();
