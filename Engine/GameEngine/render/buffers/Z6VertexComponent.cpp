/*
 * Turns component types and counts into byte sizes; three floats give 3 x 4 = 12.
 */
#include "render/buffers/Z6VertexComponent.h"

uint32_t GetVertexElementSize(int32_t type)
{
    switch (type) {
    case eVTypeFloat: return 4;
    case eVTypeS8:
    case eVTypeU8: return 1;
    case eVTypeS16:
    case eVTypeU16: return 2;
    default: return 0;
    }
}

uint32_t GetVertexComponentSize(const Z6VertexComponent& component)
{
    // The element table answers 0 for this type, so it is handled first, whatever mCount says.
    if (component.mType == eVTypePacked3)
        return 4;
    return component.mCount * GetVertexElementSize(component.mType);
}
