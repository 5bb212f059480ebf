#pragma once

// Installs the render objects beneath the scenes: the render list every new
// scene makes (RenderListSeam) and the viewport module's attach and schema
// operations (AgentModuleSeam). The executable's entry and test runners call
// it before start-up, after InstallRender; main thread.
// UninstallRenderObjects puts back what was there before.
void InstallRenderObjects();
void UninstallRenderObjects();
