#pragma once

#include <cstddef>
#include <cstdint>

#include "core/math/Color.h"
#include "core/math/Matrix4.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"

class Z6Texture;

// The material parameters of one draw, as the effect code reads them. Every
// operation has a default here, so a provider overrides only what it carries:
// a mesh triangle set answers from its material, a light-group binding only
// the bounds and the lighting group. The order of the virtual operations is
// part of the interface. Texture getters give the texture of a handle, or
// null when the handle is empty or its texture does not load.
class ShaderParams {
public:
    ShaderParams() = default;
    ShaderParams(const ShaderParams&) = default;
    ShaderParams& operator=(const ShaderParams&) = default;
    virtual ~ShaderParams() = default;

    virtual float GetBumpHeight() { return 0.0f; }
    virtual float GetDetailBumpHeight() { return 0.0f; }
    virtual Z6Texture* GetBumpMap() { return nullptr; }
    virtual Z6Texture* GetLightMap() { return nullptr; }
    virtual Z6Texture* GetOutlineDiscontinuityMap() { return nullptr; }
    virtual float GetEccentricity() { return 0.0f; }
    virtual Color GetSpecularColor() { return kBlack; }
    virtual Color GetAmbientColor() { return kBlack; }
    virtual bool IsSelfIlluminated() { return false; }
    // Asks GetLightMap, so a provider that overrides only that changes this too.
    virtual bool HasLightMap() { return GetLightMap() != nullptr; }
    virtual int32_t GetAlphaMode() { return 0; }
    virtual Z6Texture* GetEnvMap() { return nullptr; }
    virtual Z6Texture* GetSpecularColorMap() { return nullptr; }
    virtual Z6Texture* GetAmbientMap() { return nullptr; }
    virtual Z6Texture* GetDiffuseMap() { return nullptr; }
    virtual float GetReflectivity() { return 0.0f; }
    virtual Vector3 GetOnesVector() { return Vector3::One; }
    virtual Vector3 GetZeroVector() { return Vector3::Zero; }
    virtual Color GetWhiteColor() { return kWhite; }
    // Three process-wide matrices that the renderer keeps; the interface only
    // passes their addresses on.
    virtual const Matrix4* GetMatrixA() { return nullptr; }
    virtual const Matrix4* GetMatrixB() { return nullptr; }
    virtual const Matrix4* GetMatrixC() { return nullptr; }
    virtual bool IsToonSphericalNormals() { return false; }
    virtual void GetToonSphericalNormalBoneName(String& out) { out = String(); }
    virtual Vector3 GetToonSphericalNormalVector() { return Vector3::Zero; }
    virtual Vector3 GetBoundingSphereCenter() { return Vector3::Zero; }
    virtual float GetBoundingSphereRadius() { return 0.0f; }
    virtual Symbol GetLightingGroup() { return Symbol::EmptySymbol; }
    virtual float GetReceiveShadowIntensity() { return 1.0f; }
    virtual bool GetReceiveShadows() { return true; }
    virtual Z6Texture* GetToonLightQuantized() { return nullptr; }
    virtual Color GetToonOutlineColor() { return kWhite; }
    virtual Color GetToonMaterialColor() { return kWhite; }
    virtual float GetToonOutlineSize() { return 1.0f; }
    virtual Vector2 GetToonOffset() { return Vector2(0.0f, 0.0f); }
    virtual float GetToonMaxZConstOutlineSize() { return 0.0f; }
    virtual float GetToonMinZConstOutlineSize() { return 0.0f; }
    virtual bool IsToonRendering() { return false; }
    virtual float GetSubsurfaceScatteringRadius() { return 0.0f; }
    virtual Z6Texture* GetSubsurfaceScatteringMap() { return nullptr; }
    virtual bool NeedSWSkinning() { return false; }
    virtual bool NeedComputeOutline() { return false; }
    virtual bool NeedRenderOutline() { return false; }
    virtual float GetGlowIntensity() { return 0.0f; }
    virtual bool IsBumpAsNormalMap() { return false; }
    virtual float GetSpecularOnAlpha() { return 0.0f; }

    // The renderer's names for the same slots; they forward, so overriding
    // the slot is enough.
    Vector3 GetVectorParamA() { return GetOnesVector(); }
    Vector3 GetVectorParamB() { return GetZeroVector(); }
    Color GetColorParam() { return GetWhiteColor(); }
    const Matrix4* GetProjectionMatrix() { return GetMatrixA(); }
    const Matrix4* GetViewMatrix() { return GetMatrixB(); }
    const Matrix4* GetWorldMatrix() { return GetMatrixC(); }
    bool HasToonSphericalNormals() { return IsToonSphericalNormals(); }
    Vector3 GetVectorParamC() { return GetToonSphericalNormalVector(); }
    Z6Texture* GetToonLightQuantizedMap() { return GetToonLightQuantized(); }

    // Providers created alone live on the tracked heap.
    static void* operator new(size_t size);
    static void operator delete(void* block);
    static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

    static constexpr Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};
    static constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
};
