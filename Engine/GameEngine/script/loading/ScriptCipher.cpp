#include "script/loading/ScriptCipher.h"

#include <cstdint>

#include "core/codec/Blowfish.h"

namespace ScriptCipher {

String EncipheredName(const String& name)
{
    const String::size_type separator = name.find_last_of("/\\");
    const String::size_type dot = name.rfind('.');
    String result = name;
    // A dot in a folder name is no extension.
    if (dot != String::npos && (separator == String::npos || dot > separator))
        result.erase(dot);
    result += '.';
    result += kExtension;
    return result;
}

namespace {

bool Apply(void* data, size_t size, bool encipher)
{
    Blowfish cipher;
    if (size > UINT32_MAX || !cipher.Initialize())
        return false;
    // The buffer routines leave a buffer whose length is not a multiple of 8
    // untouched, so only the whole blocks are handed over.
    const uint32_t whole = static_cast<uint32_t>(size & ~size_t(7));
    if (encipher)
        cipher.EncryptBuffer(data, whole);
    else
        cipher.DecryptBuffer(data, whole);
    return true;
}

} // namespace

bool Encipher(void* data, size_t size)
{
    return Apply(data, size, true);
}

bool Decipher(void* data, size_t size)
{
    return Apply(data, size, false);
}

} // namespace ScriptCipher
