#pragma once

// Installs the cameras: the camera module's attach operation and schema
// writer (AgentModuleSeam), and the projection calls of the shell
// (NavigationSeam: the projection cache cleared at shutdown, every camera's
// planes after a window resize) and the cameras' own screen effects that the
// scenes hand the renderer (Scene::sRenderHooks). The executable's entry and test runners
// call it before start-up; main thread. UninstallNavigation puts back what
// was there before.
void InstallNavigation();
void UninstallNavigation();
