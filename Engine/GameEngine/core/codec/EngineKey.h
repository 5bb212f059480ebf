#pragma once

#include <cstddef>
#include <string>

// The 55-byte engine cipher key. It is configuration, never source: read from the
// file named by VELMORA_KEY_FILE, or supplied by the shell from its settings.
// The key bytes are never printed.
namespace EngineKey {

constexpr size_t kKeySize = 55;

// The key as a zero-terminated text for Blowfish::SetKey, or null when none can
// be had (missing or short file). The first failure prints one console line.
const char* Get();

// Replaces the key (the shell's own setting). Fewer than kKeySize bytes: refused.
bool Set(const void* bytes, size_t size);

// Forgets the key so that the next Get reads the key file again.
void Reset();

// Reads exactly kKeySize bytes from a key file. On failure fills error with a
// reason for the console and answers false.
bool ReadKeyFile(const char* path, unsigned char (&out)[kKeySize], std::string& error);

} // namespace EngineKey
