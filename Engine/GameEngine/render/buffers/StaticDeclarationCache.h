#pragma once

#include <cstddef>
#include <cstdint>

class GfxVertexDeclaration;

// Declarations of the fixed component slots 0 to 9, each on the stream of
// its slot number, made once per component mask and shared by the process.
namespace StaticDeclarationCache {

// Makes (on first use) and sets on the device the declaration of the set
// bits 0 to 9 of `mask`, in bit order. False without a device or when the
// device cannot make it.
bool SetVertexDeclarationForMask(uint32_t mask);
// Releases every cached declaration (at device shutdown).
void ReleaseAll();
// Declarations cached now, and the one of a mask (null when not made).
size_t GetCount();
GfxVertexDeclaration* Find(uint32_t mask);

} // namespace StaticDeclarationCache
