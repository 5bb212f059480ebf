#pragma once

#include <cstddef>

#include "core/text/String.h"

// The stored form of script files: the archive cipher over whole 8-byte
// blocks, in place, under the extension "lenc". The last size % 8 bytes are
// stored as they are.
namespace ScriptCipher {

constexpr const char* kExtension = "lenc";

// The name with its extension replaced by "lenc" (".lenc" appended when it
// has none): "_boot.lua" is stored as "_boot.lenc".
String EncipheredName(const String& name);

// False, with the data untouched, when no engine key can be had (or the
// size passes 4 GiB).
bool Encipher(void* data, size_t size);
bool Decipher(void* data, size_t size);

} // namespace ScriptCipher
