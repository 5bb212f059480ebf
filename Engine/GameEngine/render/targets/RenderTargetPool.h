#pragma once

#include <cstdint>

#include "core/list/LinkedList.h"

class Z6RenderTarget;
class Z6ZBuffer;

// Every render target and depth buffer of the process: users acquire one of a
// size and kind, and give it back when their pass or frame is done; given-back
// objects wait in the lists for the next request, so the pool only grows
// during play. Only ReleaseAll (shutdown, device reset, new resolution)
// deletes them. Main thread only.
class RenderTargetPool {
public:
    // A free target of the kind whose texture has this size (the size the
    // device made), else a new one; marked in use. Kind 0 is never reused.
    // Null, with a "Render" console line for a size the device cannot make
    // (not positive, or above its largest texture), when the target cannot be made.
    static Z6RenderTarget* Acquire(int32_t width, int32_t height, int32_t kind);
    static Z6ZBuffer* AcquireDepthBuffer(int32_t width, int32_t height, bool multisampled);
    // False (and nothing changes) for an object not in use.
    static bool ReleaseTarget(Z6RenderTarget* target);
    static bool ReleaseDepthBuffer(Z6ZBuffer* buffer);
    // No target and no depth buffer in use.
    static bool AllFree();
    // Deletes every target (the back-buffer target and the display
    // placeholders too) and every depth buffer.
    static void ReleaseAll();
    // What the resource cache calls when it reclaims memory: nothing, since
    // the targets of a frame come back every frame.
    static void ReleaseUnused() {}
    // Deletes every free target except kind 0.
    static void ReleaseUnusedTargets();
    // Smallest last-use stamp, the first such in list order; null for none.
    static Z6RenderTarget* LeastRecentlyUsedTarget();
    static Z6ZBuffer* LeastRecentlyUsedDepthBuffer();

    static int GetTargetCount() { return sTargets.GetCount(); }
    static int GetDepthBufferCount() { return sDepthBuffers.GetCount(); }
    static Z6RenderTarget* GetFirstTarget() { return sTargets.GetHead(); }
    static Z6RenderTarget* GetNextTarget(Z6RenderTarget* target);

    // Whether the device can make a width x height surface; the console says
    // why not (`what` names the request).
    static bool CheckSize(int32_t width, int32_t height, const char* what);

private:
    friend class Z6RenderTarget;
    friend class Z6ZBuffer;
    friend class RenderDevice;
    using TargetList = LinkedList<Z6RenderTarget, 0>;
    using DepthList = LinkedList<Z6ZBuffer, 0>;

    static inline TargetList sTargets;
    static inline DepthList sDepthBuffers;
    static inline Z6RenderTarget* spBackBufferTarget = nullptr;
    static inline Z6RenderTarget* spDisplayTargets[2] = {};
};

// Of a holder with a square depth buffer (shadow maps): acquires a size x
// size one, not multisampled, when it has none; whether it has one.
bool EnsureDepthBuffer(Z6ZBuffer*& buffer, int32_t size);
