#pragma once

// Installs the script runtime into the seams of the shell and the resource
// cache (start-up, shutdown, the frame's update, queued loads, the calls the
// frame makes, the cache's full collection and loading display). Called by
// the executable's entry and by test runners before start-up.
void InstallScriptRuntimeSeams();
