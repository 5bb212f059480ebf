#pragma once

#include <cstdlib>
#include <locale.h>
#include <string>

#include "support/TempDir.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace velmora_test {

// A locale whose decimal separator is a comma: an installed one, or one built
// for the test from the system's locale sources into `dir`. Null when neither
// is to be had; the caller frees it with freelocale.
inline locale_t OpenCommaLocale(TempDir& dir)
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
        if (locale_t l = newlocale(LC_ALL_MASK, name, nullptr))
            return l;
    }
    const std::string command = "localedef -i de_DE -f UTF-8 '" + dir.path() + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return nullptr;
    setenv("LOCPATH", dir.path().c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable(); // the C library keeps the parsed LOCPATH for good
#endif
    locale_t l = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    unsetenv("LOCPATH");
    return l;
}

} // namespace velmora_test
