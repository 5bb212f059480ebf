#pragma once

// Installs the script runtime into the seams of the subsystems below it (the
// resource cache's full collection). Called by the executable's entry and by
// test runners before start-up.
void InstallScriptRuntimeSeams();
