#pragma once

// Installs the scenes' side of the shell's SceneSeam (the frame's scene
// request step and pending agent set-up, the removal of every scene, the
// module registry's start-up and shutdown) and of the script runtime's
// ScriptAgentSeam (the agent type and property sets). The executable's entry
// and test runners call it before start-up; main thread.
void InstallSceneSeams();
