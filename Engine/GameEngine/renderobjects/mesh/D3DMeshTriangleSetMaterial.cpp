// A triangle set's answers to the effect code: its material, its textures
// and the effects chosen for it.
#include <cstring>

#include "render/device/RenderDevice.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/mesh/D3DMeshTriangleSet.h"
#include "resource/HandleObjectInfo.h"

namespace {

// Cache states in which a texture counts as present without loading it now:
// loaded, unloaded once, known to exist, or on its way in.
constexpr uint32_t kPresentStates = 0xcc000;

// The device keeps its transforms as plain floats; the interface hands out
// matrices, so each answer refreshes one copy that lives as long as the
// process, as the device's own arrays do.
const Matrix4* CopyOf(Matrix4& copy, const float* device)
{
    std::memcpy(copy.m, device, sizeof(copy.m));
    return &copy;
}

} // namespace

Z6Texture* D3DMeshTriangleSet::GetBumpMap()
{
    return mhBumpMap.GetObject();
}

Z6Texture* D3DMeshTriangleSet::GetLightMap()
{
    return mhLightMap.GetObject();
}

Z6Texture* D3DMeshTriangleSet::GetOutlineDiscontinuityMap()
{
    return mhOutlineDiscontinuityMap.GetObject();
}

Z6Texture* D3DMeshTriangleSet::GetEnvMap()
{
    return mhEnvMap.GetObject();
}

Z6Texture* D3DMeshTriangleSet::GetSpecularColorMap()
{
    return mhSpecularColorMap.GetObject();
}

Z6Texture* D3DMeshTriangleSet::GetAmbientMap()
{
    return mhAmbientMap.GetObject();
}

Z6Texture* D3DMeshTriangleSet::GetDiffuseMap()
{
    return mhDiffuseMap.GetObject();
}

Z6Texture* D3DMeshTriangleSet::GetToonLightQuantized()
{
    return mhToonLightQuantized.GetObject();
}

Z6Texture* D3DMeshTriangleSet::GetSubsurfaceScatteringMap()
{
    return mhSubsurfaceScateringMap.GetObject();
}

const Matrix4* D3DMeshTriangleSet::GetMatrixA()
{
    static Matrix4 sProjection;
    return CopyOf(sProjection, RenderDevice::GetProjectionTransform());
}

const Matrix4* D3DMeshTriangleSet::GetMatrixB()
{
    static Matrix4 sView;
    return CopyOf(sView, RenderDevice::GetViewTransform());
}

const Matrix4* D3DMeshTriangleSet::GetMatrixC()
{
    static Matrix4 sWorld;
    return CopyOf(sWorld, RenderDevice::GetWorldTransform());
}

Z6Effect* D3DMeshTriangleSet::GetEffect(int slot, uint32_t variance)
{
    if (slot < 0 || slot >= kNumEffectSlots)
        return nullptr;
    Z6EffectBinary* binary = mhEffects[slot].GetObject();
    return binary ? binary->GetEffect(variance) : nullptr;
}

bool D3DMeshTriangleSet::HasSpecular()
{
    if (!(mfReflectivity > 0.01f))
        return false;
    if (IsTextureUsable(mhSpecularColorMap))
        return true;
    const Color& c = mSpecularColor;
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b > 0.0f;
}

void D3DMeshTriangleSet::TouchTextures()
{
    const Handle<Z6Texture>* touched[] = {&mhDetailMap,        &mhBumpMap,    &mhEnvMap,
                                          &mhSpecularColorMap, &mhAmbientMap, &mhToonLightQuantized};
    for (const Handle<Z6Texture>* handle : touched) {
        if (HandleObjectInfo* record = handle->GetHandleObjectInfo())
            record->MarkDrawnThisFrame();
    }
}

bool D3DMeshTriangleSet::IsTextureUsable(const HandleBase& texture)
{
    const HandleObjectInfo* record = texture.GetHandleObjectInfo();
    if (!record)
        return false;
    if (record->mpObject || (record->mFlags & kPresentStates))
        return true;
    return !record->HasFlag(HandleObjectInfo::eLoadFailed) && texture.GetObject() != nullptr;
}
