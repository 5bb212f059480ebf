#pragma once

#include <cstdint>

// Base of every object a graphics system hands out (systems, devices and the
// resources they create): counted references as the renderer keeps them.
// An object starts with one reference, owned by whoever created it; Release
// deletes it when the last one goes. Main thread only.
class GfxObject {
public:
    GfxObject(const GfxObject&) = delete;
    GfxObject& operator=(const GfxObject&) = delete;

    // Both return the count after the call. A level surface of a texture
    // shares its texture's count (releasing it releases the texture).
    virtual uint32_t AddRef();
    virtual uint32_t Release();

protected:
    GfxObject() = default;
    virtual ~GfxObject() = default;

private:
    uint32_t mRefCount = 1;
};
