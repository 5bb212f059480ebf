// Stand-ins for the renderer parts that the device layer calls before those
// parts exist (listed in docs/stand-ins.md).
#include "render/device/RenderDeviceStandIns.h"

#include "render/buffers/StaticDeclarationCache.h"

void ReleaseVertexDeclarations()
{
    StaticDeclarationCache::ReleaseAll();
}
