// Stand-ins for the renderer parts that device creation and shutdown call
// before those parts exist (listed in docs/stand-ins.md).
#include "render/device/RenderDeviceStandIns.h"

#include "render/device/RenderDevice.h"
#include "render/effects/Z6EffectManagerImpl.h"

bool Z6EffectManagerImplExists()
{
    return !Z6EffectManagerImpl::IsStandIn();
}

bool Z6EffectManagerImplInitialize()
{
    return Z6EffectManagerImpl::Initialize();
}

void RenderTargetPoolReleaseAll() {}

void ReleaseVertexDeclarations() {}

// No static textures, full-screen quads or toon textures are made yet.
void RenderDevice::InitStaticResources() {}

void RenderDevice::ReleaseRenderGlobals() {}

// The after-effect table and the resolution-dependent target slots.
void RenderDevice::BuildConfigurationTable() {}

void RenderDevice::ClearConfigurationTable() {}

void RenderDevice::ResetResolutionState() {}

void RenderDevice::ReleaseResolutionTargets() {}
