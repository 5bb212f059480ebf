#include "render/textures/TextureRegistrations.h"

#include "meta/ContainerDescriptions.h"
#include "render/textures/Z6Texture.h"
#include "resource/Handle.h"

void RegisterTextureTypes()
{
    GetMetaClassDescription<Z6Texture>();
    GetMetaClassDescription<Handle<Z6Texture>>();
    // The detail maps' container, for code that walks it by its interface:
    // keys named by the float ToString, values described as `Z6Texture*`.
    GetMetaClassDescription<Map<float, Z6Texture*>>();
}
