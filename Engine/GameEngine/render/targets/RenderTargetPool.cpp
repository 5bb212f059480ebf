/*
 * Serves requests for render targets and depth buffers by walking a list of existing objects for a
 * free, exact match, and creates a new one only when none fits and the device caps allow the size.
 * Giving an object back just clears its in-use mark; it stays in its list, where the next equal
 * request finds it. Deletion is a separate path, and it must not leave the back-buffer and display
 * pointers behind, since they refer to objects in the same target list.
 */
#include "render/targets/RenderTargetPool.h"

#include "core/console/ConsoleBase.h"
#include "Platform/gfx/GfxCaps.h"
#include "Platform/gfx/GfxDevice.h"
#include "render/device/RenderDevice.h"
#include "render/targets/Z6RenderTarget.h"
#include "render/targets/Z6ZBuffer.h"

namespace {

// A new object (it links itself into its list), created and handed out; a
// failed creation deletes it again.
template <class T, class... Args>
T* MakeInUse(Args... args)
{
    auto* object = new T();
    if (!object->Create(args...)) {
        delete object;
        return nullptr;
    }
    object->MarkInUse();
    return object;
}

} // namespace

bool RenderTargetPool::CheckSize(int32_t width, int32_t height, const char* what)
{
    GfxCaps caps;
    if (!RenderDevice::GetDevice() || GfxFailed(RenderDevice::GetDevice()->GetDeviceCaps(caps))) {
        ConsolePrintf(0, "Render", "RenderTargetPool: no device to make a %s\n", what);
        return false;
    }
    // The sign tests come first, so the casts to unsigned only see positive sizes.
    if (width <= 0 || height <= 0 || uint32_t(width) > caps.mMaxTextureWidth ||
        uint32_t(height) > caps.mMaxTextureHeight) {
        ConsolePrintf(0, "Render",
                      "RenderTargetPool: cannot make a %s of %d x %d (the device makes 1 x 1 to %u x %u)\n", what,
                      width, height, caps.mMaxTextureWidth, caps.mMaxTextureHeight);
        return false;
    }
    return true;
}

Z6RenderTarget* RenderTargetPool::Acquire(int32_t width, int32_t height, int32_t kind)
{
    // Size and kind must match exactly: a free 1024 x 1024 target does not serve a 512 x 512
    // request. The device caps are consulted only when nothing matches.
    for (Z6RenderTarget* target = sTargets.GetHead(); target; target = TargetList::Next(target))
        if (!target->IsInUse() && target->mKind != 0 && target->mKind == kind && target->GetWidth() == width &&
            target->GetHeight() == height) {
            target->MarkInUse();
            return target;
        }
    return CheckSize(width, height, "render target") ? MakeInUse<Z6RenderTarget>(width, height, kind) : nullptr;
}

Z6ZBuffer* RenderTargetPool::AcquireDepthBuffer(int32_t width, int32_t height, bool multisampled)
{
    for (Z6ZBuffer* buffer = sDepthBuffers.GetHead(); buffer; buffer = DepthList::Next(buffer))
        if (!buffer->IsInUse() && buffer->GetWidth() == width && buffer->GetHeight() == height &&
            buffer->IsMultisampled() == multisampled) {
            buffer->MarkInUse();
            return buffer;
        }
    return CheckSize(width, height, "depth buffer") ? MakeInUse<Z6ZBuffer>(width, height, multisampled) : nullptr;
}

Z6RenderTarget* RenderTargetPool::GetNextTarget(Z6RenderTarget* target)
{
    return TargetList::Next(target);
}

bool RenderTargetPool::ReleaseTarget(Z6RenderTarget* target)
{
    return target && target->MarkFree();
}

bool RenderTargetPool::ReleaseDepthBuffer(Z6ZBuffer* buffer)
{
    return buffer && buffer->MarkFree();
}

bool RenderTargetPool::AllFree()
{
    for (Z6RenderTarget* target = sTargets.GetHead(); target; target = TargetList::Next(target))
        if (target->IsInUse())
            return false;
    for (Z6ZBuffer* buffer = sDepthBuffers.GetHead(); buffer; buffer = DepthList::Next(buffer))
        if (buffer->IsInUse())
            return false;
    return true;
}

void RenderTargetPool::ReleaseAll()
{
    // Each destructor unlinks its object.
    while (Z6RenderTarget* target = sTargets.GetHead())
        delete target;
    while (Z6ZBuffer* buffer = sDepthBuffers.GetHead())
        delete buffer;
    // These pointed into the list just emptied. Left set, GetBackBufferTarget would return a
    // deleted object instead of making a new one.
    spBackBufferTarget = nullptr;
    spDisplayTargets[0] = nullptr;
    spDisplayTargets[1] = nullptr;
}

void RenderTargetPool::ReleaseUnusedTargets()
{
    Z6RenderTarget* target = sTargets.GetHead();
    while (target) {
        // The successor is read before the delete, because the link lives inside the object being
        // destroyed.
        Z6RenderTarget* next = TargetList::Next(target);
        // Kind 0 is spared because the back-buffer and display targets have it and are reached
        // through their own pointers, which are not reset here.
        if (!target->IsInUse() && target->mKind != 0)
            delete target;
        target = next;
    }
}

namespace {

template <class T, class List>
T* LeastRecentlyUsed(const List& list)
{
    T* oldest = nullptr;
    // The strict comparison keeps the earlier object on a tie: stamps 7, 3, 3 give the second
    // object. Use is not tested, so the result may still be handed out.
    for (T* object = list.GetHead(); object; object = List::Next(object))
        if (!oldest || object->GetLastUse() < oldest->GetLastUse())
            oldest = object;
    return oldest;
}

} // namespace

Z6RenderTarget* RenderTargetPool::LeastRecentlyUsedTarget()
{
    return LeastRecentlyUsed<Z6RenderTarget>(sTargets);
}

Z6ZBuffer* RenderTargetPool::LeastRecentlyUsedDepthBuffer()
{
    return LeastRecentlyUsed<Z6ZBuffer>(sDepthBuffers);
}

bool EnsureDepthBuffer(Z6ZBuffer*& buffer, int32_t size)
{
    // A buffer already held is kept whatever its size, so a holder that wants another size has to
    // release it and null the pointer first.
    if (!buffer)
        buffer = RenderTargetPool::AcquireDepthBuffer(size, size, false);
    return buffer != nullptr;
}
