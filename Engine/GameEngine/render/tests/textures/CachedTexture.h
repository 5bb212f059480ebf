#pragma once

#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "render/textures/Z6Texture.h"
#include "resource/Handle.h"
#include "resource/ObjCacheMgr.h"

namespace texture_test {

// An empty texture in `cache` under `name`, so that a handle of that name
// loads; the caller may fill it.
inline Handle<Z6Texture> AddCachedTexture(ObjCacheMgr& cache, const char* name)
{
    auto* texture = static_cast<Z6Texture*>(GetMetaClassDescription<Z6Texture>()->New());
    return Handle<Z6Texture>(cache.AddObject<Z6Texture>(String(name), texture));
}

} // namespace texture_test
