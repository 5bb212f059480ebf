#pragma once

#include <cstdint>

#include "Platform/gfx/GfxRef.h"
#include "render/resources/Z6RenderResource.h"

class GfxQuery;

// Counts the pixels drawn between Begin and End. The device query is made
// on first use and dropped at a device reset; it comes back at the next Begin.
class Z6OcclusionQuery : public Z6RenderResource {
public:
    // What GetResult answers when no query could be made.
    static constexpr uint32_t kNoResult = 0x7ffffff;

    virtual void Begin() = 0;
    virtual void End() = 0;
    // Waits for the count; kNoResult without a query.
    virtual uint32_t GetResult() = 0;
    // True when GetResult would not wait (also without a query).
    virtual bool IsResultReady() = 0;
};

// The occlusion query of the device interface.
class Z6OcclusionQuery_D3D : public Z6OcclusionQuery {
public:
    ~Z6OcclusionQuery_D3D() override;
    void ReleaseDeviceObjects() override;
    void Begin() override;
    void End() override;
    uint32_t GetResult() override;
    bool IsResultReady() override;

    GfxQuery* GetQuery() const { return mQuery.Get(); }

private:
    GfxRef<GfxQuery> mQuery;
};

// A registered query with no device query yet; the caller deletes it.
Z6OcclusionQuery* CreateOcclusionQuery();
