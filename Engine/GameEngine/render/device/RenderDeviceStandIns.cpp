// Stand-ins for the renderer parts that the device layer calls before those
// parts exist (listed in docs/stand-ins.md).
#include "render/device/RenderDeviceStandIns.h"

#include "render/buffers/FullscreenQuads.h"
#include "render/buffers/StaticDeclarationCache.h"
#include "render/device/RenderDevice.h"

void CollectSceneShadowTargets(Scene& /*scene*/, std::vector<Z6RenderTarget*>& /*out*/) {}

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
