#pragma once

// Installs the script runtime into the seams of the shell and the resource
// cache (start-up, shutdown, queued loads, the cache's full collection).
// Called by the executable's entry and by test runners before start-up.
void InstallScriptRuntimeSeams();
