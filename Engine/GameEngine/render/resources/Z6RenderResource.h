#pragma once

#include <cstdint>

#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"

// Base of every object that owns device memory or a device object (textures,
// buffers, vertex arrays, depth buffers, queries, effect binaries). All live
// resources sit in one registry, so the device layer can tell each to drop
// its device objects before a device reset; and each claims an amount of
// video memory, summed in one running total that the resource cache's memory
// accounting reads. Main thread only: no resource is made or destroyed on
// another thread.
class Z6RenderResource : public ListNode<Z6RenderResource, 0> {
public:
    // Registers at the tail of the registry (of the pending list during a
    // release pass), with a video-memory size of 0.
    Z6RenderResource();
    // Registers as above and claims the source's size too: both are counted.
    Z6RenderResource(const Z6RenderResource& other);
    // Keeps its own place in the registry and takes the source's size.
    Z6RenderResource& operator=(const Z6RenderResource& other);
    // Unregisters and gives its size back to the total.
    virtual ~Z6RenderResource();

    // Drops what does not survive a device reset; the resource makes it again
    // on its next use. Called once per reset, before the device resets. It may
    // delete its own object, never another registered resource.
    virtual void ReleaseDeviceObjects() {}

    int32_t GetVramSize() const { return mVramSize; }
    // Replaces this resource's claim (the total follows).
    void SetVramSize(int32_t bytes);
    // Adds to this resource's claim (the total follows); the claim saturates
    // at the limits of its 32 bits.
    void AddVramSize(int32_t bytes);

    // The release pass: ReleaseDeviceObjects on every registered resource,
    // head to tail. Resources made during the pass are not called in it and
    // join the tail of the registry when the pass ends.
    static void ReleaseAllDeviceObjects();

    // Bytes claimed by all live resources. Kept in 64 bits so that the sum of
    // 32-bit claims cannot wrap.
    static int64_t GetVramTotal() { return sVramTotal; }
    static int GetResourceCount() { return sResources.GetCount(); }
    static int GetPendingCount() { return sPending.GetCount(); }
    // Registry order, for walks: the first resource, then each one's successor.
    static Z6RenderResource* GetFirstResource() { return sResources.GetHead(); }
    static Z6RenderResource* GetNextResource(Z6RenderResource* resource) { return List::Next(resource); }

private:
    using List = LinkedList<Z6RenderResource, 0>;

    void Register();

    int32_t mVramSize = 0;

    static inline List sResources;
    // Resources made while a release pass runs.
    static inline List sPending;
    static inline int sReleaseDepth = 0;
    static inline int64_t sVramTotal = 0;
};
