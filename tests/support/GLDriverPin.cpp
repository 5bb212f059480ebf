#include "support/GLDriverPin.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

// Mesa's allocations for the life of the process, in the modules pinned below.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:_dri.so\nleak:libgallium\nleak:libLLVM\n";
}

// The same for a test program run by hand: the leak check at exit must not
// walk the dynamic thread-local blocks of modules Mesa has unloaded (stale
// entries crash the check). scripts/test sets it too.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

namespace velmora_test {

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

} // namespace velmora_test
