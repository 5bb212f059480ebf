// Stand-ins for the renderer parts that the device layer calls before those
// parts exist (listed in docs/stand-ins.md).
#include "render/device/RenderDeviceStandIns.h"

#include "render/buffers/FullscreenQuads.h"
#include "render/buffers/StaticDeclarationCache.h"
#include "render/device/RenderDevice.h"
#include "shell/seams/InputSeam.h"

void ReleaseVertexDeclarations()
{
    StaticDeclarationCache::ReleaseAll();
}

// Of the static resources only the full-screen quads and the toon textures
// are made yet: no static textures, bump lookup, disc textures, constant-one
// stream.
void RenderDevice::InitStaticResources()
{
    FullscreenQuads::Init();
    CreateToonTextures();
}

void RenderDevice::ReleaseRenderGlobals()
{
    InputSeam::Get().CursorReleaseAll();
    FullscreenQuads::Release();
    ReleaseToonTextures();
    ReleaseLookupTextures();
}
