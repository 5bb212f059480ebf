/*
 * Wraps a device occlusion query that is created lazily in Begin; the other methods accept its
 * absence.
 */
#include "render/device/Z6OcclusionQuery.h"

#include "Platform/gfx/GfxDevice.h"
#include "Platform/gfx/GfxQuery.h"
#include "render/device/RenderDevice.h"

// Defined here because GfxRef needs the complete GfxQuery, which the header just declares.
Z6OcclusionQuery_D3D::~Z6OcclusionQuery_D3D() = default;

void Z6OcclusionQuery_D3D::ReleaseDeviceObjects()
{
    mQuery.Reset();
}

void Z6OcclusionQuery_D3D::Begin()
{
    if (!mQuery && RenderDevice::GetDevice())
        RenderDevice::GetDevice()->CreateQuery(eQueryOcclusion, mQuery.ReleaseAndGetAddressOf());
    if (mQuery)
        mQuery->Issue(eIssueBegin);
}

void Z6OcclusionQuery_D3D::End()
{
    if (mQuery)
        mQuery->Issue(eIssueEnd);
}

uint32_t Z6OcclusionQuery_D3D::GetResult()
{
    if (!mQuery)
        return kNoResult;
    uint32_t pixels = 0;
    // eResultFalse means the count is not ready, so this spins. Any other result, an error
    // included, ends the wait.
    while (mQuery->GetData(&pixels, sizeof(pixels), eGetDataFlush) == eResultFalse) {
    }
    return pixels;
}

bool Z6OcclusionQuery_D3D::IsResultReady()
{
    return !mQuery || mQuery->GetData(nullptr, 0, 0) == eResultOk;
}

Z6OcclusionQuery* CreateOcclusionQuery()
{
    return new Z6OcclusionQuery_D3D;
}
