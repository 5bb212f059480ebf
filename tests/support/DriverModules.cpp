// Linked into every test program and the script-test runner (see
// tests/support/CMakeLists.txt): what the graphics, video and sound drivers
// those programs load keep for the life of their modules stays out of the
// leak check at exit, while a leak of the engine's own code still fails the
// run.
//
// The drivers (Mesa's through SDL, EGL, GLX and the GL dispatch libraries;
// OpenAL Soft's backends) are loaded with dlopen and unloaded with dlclose
// before the leak check runs. A block such a module kept in its globals then
// looks leaked, allocated from "<unknown module>", so no suppression by
// module name can match it; whether a driver frees such blocks when it is
// unloaded differs from one machine's driver path to another's. Nothing is
// unloaded here: the modules' globals stay reachable, and what a driver does
// leak is named by its module and suppressed below.
#include <dlfcn.h>

extern "C" {

// Takes the C library's place for every module of the process (the
// executable comes first in the symbol lookup, and exports it: see the link
// options in CMakeLists.txt). A test program ends soon: keeping what it
// loaded costs nothing.
int dlclose(void*)
{
    return 0;
}

// Only driver modules, never a module of ours.
const char* __lsan_default_suppressions()
{
    return "leak:_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libEGL_mesa\n"
           "leak:libGLX_mesa\n";
}

} // extern "C"
