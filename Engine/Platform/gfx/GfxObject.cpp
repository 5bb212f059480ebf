#include "Platform/gfx/GfxObject.h"

#include "core/console/Invariant.h"

uint32_t GfxObject::AddRef()
{
    return ++mRefCount;
}

uint32_t GfxObject::Release()
{
    // A release past zero would delete twice.
    CHECK_OR_RETURN(mRefCount > 0, 0u);
    uint32_t remaining = --mRefCount;
    if (remaining == 0)
        delete this;
    return remaining;
}
