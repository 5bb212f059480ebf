// Number text for the patched Lua: every conversion runs in the "C" locale,
// whatever a script or a library set with setlocale, so "1,5" never appears.

#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "lua.h"

namespace {

locale_t CLocale()
{
    static const locale_t sLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return sLocale;
}

// Switches the calling thread to the "C" locale for its lifetime.
class CLocaleScope {
public:
    CLocaleScope() : mPrevious(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(mPrevious); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t mPrevious;
};

} // namespace

// The shortest text that reads back to the same float: 0.1 prints as "0.1",
// 1/3 as "0.33333334". `s` holds LUAI_MAXNUMBER2STR bytes.
extern "C" int lua_numbertostring(char* s, lua_Number n)
{
    const std::to_chars_result result = std::to_chars(s, s + LUAI_MAXNUMBER2STR - 1, n);
    *result.ptr = '\0';
    return static_cast<int>(result.ptr - s);
}

extern "C" lua_Number lua_stringtonumber(const char* s, char** endptr)
{
    return strtof_l(s, endptr, CLocale());
}

// string.format's %e, %f and %g items.
extern "C" int lua_formatnumber(char* s, size_t size, const char* form, double n)
{
    CLocaleScope scope;
    return std::snprintf(s, size, form, n);
}

// io.read("*n"): 1 when a number was read.
extern "C" int lua_scannumber(void* file, lua_Number* n)
{
    CLocaleScope scope;
    return std::fscanf(static_cast<FILE*>(file), LUA_NUMBER_SCAN, n);
}
