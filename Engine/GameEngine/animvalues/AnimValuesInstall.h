#pragma once

// Registers the animated value types (RegisterAnimatedValueTypes) and the
// pose and vertex-key value classes, so that animation files find their
// value classes by name and Symbol. The executable's entry and the test
// runners call it before start-up; main thread. Calling it again registers
// again, which changes nothing that is built. Uninstall leaves the types
// registered.
void InstallAnimValues();
void UninstallAnimValues();
