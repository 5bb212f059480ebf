// Stand-ins for the renderer parts that device creation and shutdown call
// before those parts exist (listed in docs/stand-ins.md).
#include "render/device/RenderDeviceStandIns.h"

#include "render/buffers/FullscreenQuads.h"
#include "render/buffers/StaticDeclarationCache.h"
#include "render/device/RenderDevice.h"

void RenderTargetPoolReleaseAll() {}

void ReleaseVertexDeclarations()
{
    StaticDeclarationCache::ReleaseAll();
}

// Of the static resources only the full-screen quads are made yet: no static
// textures, bump lookup, disc or toon textures, constant-one stream.
void RenderDevice::InitStaticResources()
{
    FullscreenQuads::Init();
}

void RenderDevice::ReleaseRenderGlobals()
{
    FullscreenQuads::Release();
}

// The after-effect table and the resolution-dependent target slots.
void RenderDevice::BuildConfigurationTable() {}

void RenderDevice::ClearConfigurationTable() {}

void RenderDevice::ResetResolutionState() {}

void RenderDevice::ReleaseResolutionTargets() {}
