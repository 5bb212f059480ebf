#pragma once

#include <cstdint>

#include "Platform/gfx/GfxResource.h"
#include "Platform/gfx/GfxResult.h"
#include "Platform/gfx/GfxVertexElement.h"

// The attributes a draw reads from its streams.
class GfxVertexDeclaration : public GfxResource {
public:
    // Copies the elements, end marker included, into `out` (null: only the
    // count) and sets `count` to how many there are. eResultInvalidCall when
    // `out` is given and `count` (its room, on entry) is too small.
    virtual GfxResult GetDeclaration(GfxVertexElement* out, uint32_t& count) = 0;
};
