#pragma once

#include <cstdint>

#include "core/seams/Seam.h"

// The render device (subsystem 8): what the resource cache needs of it to
// report loads and to keep video memory within the heap budget. The stand-in
// is no device: nothing exists, no memory is in use.
class ResourceRenderSeam : public Seam<ResourceRenderSeam> {
public:
    // Set once the device exists; the cache reports no load progress before.
    virtual bool RenderDeviceExists() { return false; }
    // Bytes of video memory in use, counted against the heap budget.
    virtual int64_t GetVideoMemoryInUse() { return 0; }
    // `RenderTargetPool::ReleaseUnused`: frees idle render targets when the
    // cache reclaims memory (`bytes` is what it still looks for).
    virtual void RenderTargetPoolReleaseUnused(int64_t /*bytes*/) {}
};
