#pragma once

// Installs the render device as the shell's RenderSeam (creation, present,
// clears, the viewport bracket, the scene bracket, the window's mode and size,
// shutdown), its video memory into the resource cache's accounting and its
// gamma-correct rendering into the lights' colours. The
// executable's entry and test runners call it before start-up; main thread.
// UninstallRender puts back what was there before.
void InstallRender();
void UninstallRender();
