#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "Platform/gfx/gl/tests/GLTestDevice.h"

// Mesa's driver keeps a few allocations for the life of the process. It is
// pinned once loaded, so that what it keeps is named by its module at exit
// (instead of an unloaded, unknown one) and left out of the leak report.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:_dri.so\nleak:libgallium\nleak:libLLVM\n";
}

namespace gl_test {

void PinGLDriver()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name &&
                (std::strstr(info->dlpi_name, "_dri.so") || std::strstr(info->dlpi_name, "libgallium")))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

} // namespace gl_test
