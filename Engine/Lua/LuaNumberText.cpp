// Number text for the patched Lua: every conversion runs in the "C" locale,
// whatever a script or a library set with setlocale, so "1,5" never appears.

#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The fewest digits that read back to the same float, laid out as "%.14g"
// lays a number out: plain digits unless the decimal exponent is below -4 or
// at least 14. 100000 is "100000", 0.1 is "0.1", 1/3 is "0.33333334", 1e20 is
// "1e+20". `s` holds LUAI_MAXNUMBER2STR bytes.
extern "C" int lua_numbertostring(char* s, lua_Number n)
{
    char shortest[LUAI_MAXNUMBER2STR];
    const std::to_chars_result result =
        std::to_chars(shortest, shortest + sizeof(shortest) - 1, n, std::chars_format::scientific);
    *result.ptr = '\0';
    const char* mark = std::strchr(shortest, 'e');
    int exponent = 0;
    if (mark)
        std::from_chars(mark + 1 + (mark[1] == '+'), result.ptr, exponent);
    // Infinities and NaNs, and the exponent form, stand as they are.
    if (!mark || exponent < -4 || exponent >= 14) {
        std::memcpy(s, shortest, size_t(result.ptr - shortest) + 1);
        return static_cast<int>(result.ptr - shortest);
    }
    // The digits without the point: "-1.25e+02" gives "125".
    const char* first = shortest + (shortest[0] == '-');
    char digits[16];
    int count = 0;
    for (const char* c = first; c < mark; ++c)
        if (*c != '.')
            digits[count++] = *c;
    char* out = s;
    if (first != shortest)
        *out++ = '-';
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = 0; i < -exponent - 1; ++i)
            *out++ = '0';
        std::memcpy(out, digits, size_t(count));
        out += count;
    } else {
        for (int i = 0; i <= exponent; ++i)
            *out++ = i < count ? digits[i] : '0';
        if (count > exponent + 1) {
            *out++ = '.';
            std::memcpy(out, digits + exponent + 1, size_t(count - exponent - 1));
            out += count - exponent - 1;
        }
    }
    *out = '\0';
    return static_cast<int>(out - s);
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
