// Stand-ins for the renderer parts that device creation and shutdown call
// before those parts exist (listed in docs/stand-ins.md).
#include "render/device/RenderDeviceStandIns.h"

#include "render/device/RenderDevice.h"
#include "render/effects/Z6EffectManagerImpl.h"

namespace {

bool sEffectManagerExists = false;

} // namespace

bool Z6EffectManagerImplExists()
{
    return sEffectManagerExists;
}

bool Z6EffectManagerImplInitialize()
{
    sEffectManagerExists = true;
    return true;
}

void Z6EffectManagerImplShutdown()
{
    ShutdownEffectManager();
    sEffectManagerExists = false;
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
