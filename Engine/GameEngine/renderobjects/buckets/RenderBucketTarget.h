#pragma once

#include <cstdint>

#include "render/device/RenderTargetBinding.h"

// What a render bucket needs of the target it draws into: what to bind and
// its size, and whether it is the back buffer itself. Stands in for the
// render target class until render targets exist.
struct RenderBucketTarget {
    RenderTargetBinding mBinding;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    bool mbBackBuffer = false;

    bool IsValid() const { return mBinding.mpSurface || mBinding.mpTexture; }

    // The device's back buffer at the back buffer's size; invalid without a
    // device.
    static RenderBucketTarget BackBuffer();
};
