#pragma once

// Installs the scenes' side of the shell's SceneSeam: the frame's scene
// request step and the removal of every scene. The executable's entry and
// test runners call it before start-up; main thread.
void InstallSceneSeams();
