#pragma once

#include <vector>

#include "core/text/String.h"

namespace SyncFs {

// Console lines made where the console does not listen (the synchronisation
// worker), kept for the main thread to print. Null: printed at once.
using DeferredLines = std::vector<String>;
void ReportLine(DeferredLines* deferred, const String& line);
// Main thread: prints the kept lines in order and forgets them.
void PrintDeferredLines(DeferredLines& deferred);

} // namespace SyncFs
