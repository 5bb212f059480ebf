/*
 * Names the fixed-function transforms for people to read, from a table in enum order; an id past
 * the last texture matrix gives "?" instead of reading beyond the table.
 */
#include "Platform/gfx/GfxTransformState.h"

const char* GfxTransformStateName(GfxTransformState state)
{
    static constexpr const char* kNames[eTransformStateCount] = {"World",    "View",     "Projection", "Texture0",
                                                                 "Texture1", "Texture2", "Texture3",   "Texture4",
                                                                 "Texture5", "Texture6", "Texture7"};
    return state < eTransformStateCount ? kNames[state] : "?";
}
