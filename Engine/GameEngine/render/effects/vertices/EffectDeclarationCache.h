#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/GfxVertexDeclaration.h"
#include "Platform/gfx/GfxVertexElement.h"

// The vertex declarations effects have made, shared by content: keyed by the
// CRC-32 of their elements (end marker excluded), compared element by element
// on a key match. A declaration leaves the cache when the last user gives
// its reference back through Release. Main thread only.
namespace EffectDeclarationCache {

// The CRC-32 (start 0) of `count` elements as bytes.
uint32_t KeyOf(const GfxVertexElement* elements, size_t count);
// A reference to a declaration of exactly these `count` elements, made on
// the current device when none is cached; empty when it cannot be made.
GfxRef<GfxVertexDeclaration> Acquire(const GfxVertexElement* elements, size_t count);
// Drops the reference; the last one takes the declaration out of the cache.
void Release(GfxRef<GfxVertexDeclaration>& declaration);
size_t GetSize();

} // namespace EffectDeclarationCache
