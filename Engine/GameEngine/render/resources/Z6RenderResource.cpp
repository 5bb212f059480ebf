#include "render/resources/Z6RenderResource.h"

#include <algorithm>

Z6RenderResource::Z6RenderResource()
{
    Register();
}

Z6RenderResource::Z6RenderResource(const Z6RenderResource& other) : ListNode<Z6RenderResource, 0>()
{
    Register();
    SetVramSize(other.mVramSize);
}

Z6RenderResource& Z6RenderResource::operator=(const Z6RenderResource& other)
{
    if (this != &other)
        SetVramSize(other.mVramSize);
    return *this;
}

Z6RenderResource::~Z6RenderResource()
{
    if (sPending.Contains(this))
        sPending.Remove(this);
    else
        sResources.Remove(this);
    sVramTotal -= mVramSize;
}

void Z6RenderResource::Register()
{
    (sReleaseDepth > 0 ? sPending : sResources).PushBack(this);
}

void Z6RenderResource::SetVramSize(int32_t bytes)
{
    sVramTotal += int64_t(bytes) - mVramSize;
    mVramSize = bytes;
}

void Z6RenderResource::AddVramSize(int32_t bytes)
{
    int64_t size = std::clamp<int64_t>(int64_t(mVramSize) + bytes, INT32_MIN, INT32_MAX);
    SetVramSize(int32_t(size));
}

void Z6RenderResource::ReleaseAllDeviceObjects()
{
    ++sReleaseDepth;
    for (Z6RenderResource* resource = sResources.GetHead(); resource;) {
        // The successor first: the call may delete the resource itself.
        Z6RenderResource* next = List::Next(resource);
        resource->ReleaseDeviceObjects();
        resource = next;
    }
    --sReleaseDepth;
    // Only the outermost pass hands the pending resources over, so a pass
    // started inside another never makes the outer walk reach them.
    if (sReleaseDepth > 0)
        return;
    while (Z6RenderResource* resource = sPending.GetHead()) {
        sPending.Remove(resource);
        sResources.PushBack(resource);
    }
}
