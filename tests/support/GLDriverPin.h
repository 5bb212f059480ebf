#pragma once

namespace velmora_test {

// Keeps the loaded OpenGL driver (Mesa's) in the process until it ends, so
// that what the driver keeps for the life of the process is named by its
// module at exit and left out of the leak report, instead of showing as an
// unknown, unloaded module. Call it once a GL context exists.
void PinGLDriver();

} // namespace velmora_test
