#pragma once

#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "render/effects/params/Z6EffectParameterInterface.h"

class Agent;
class Camera;
class LinearHeap;
class MovieTextureSource;
class ShaderParams;
class Z6Texture;

// The textures and texture coordinates of one draw (parameter group 3). Its
// hash folds texture serials, never addresses.
class Z6EffectTexturesInterface : public Z6EffectParameterInterface {
public:
    enum UVMode : int { eUVTextureTransform = 0, eUVScreenSpace = 1 };

    void ComputeHash() override;
    void Apply(Z6Effect& effect, const Z6EffectParameters& parameters,
               const RenderInstParameterBlock* previous) const override;

    // Each keeps the texture, or the default named when it is null or has no
    // device texture.
    void SetDiffuseMap(Z6Texture* texture);    // black; also drops the movie
    void SetMovie(MovieTextureSource* movie);  // drops the diffuse map
    void SetLightMap(Z6Texture* texture);      // black
    void SetDetailMap(Z6Texture* texture);     // black
    void SetSpecularMap(Z6Texture* texture);   // white
    void SetReflectionMap(Z6Texture* texture); // black
    void SetSubsurfaceMap(Z6Texture* texture); // white
    // The normal-map companion of the texture instance (black).
    void SetNormalMap(Z6Texture* texture);
    void SetDetailNormalMap(Z6Texture* texture);
    // The ramp for `toonNumShades` (0-5: 7 down to 2 shades; 6: the
    // material's quantised map, clamped; else 4 shades) when the material is
    // toon rendered, and its outline discontinuity map.
    void SetToonTextures(ShaderParams& material, int toonNumShades);

    // Rows 0 and 1 (`secondRows` false; also texture-transform mode) or rows
    // 2 and 1. Rotation in degrees.
    void SetTextureTransform(bool secondRows, const Vector2& move, const Vector2& scale, const Vector2& scaleOrigin,
                             const Vector2& shear, const Vector2& shearOrigin, float rotation,
                             const Vector2& rotationOrigin);
    void SetLightmapTransform(const Vector2& offset, const Vector2& scale);
    void SetScreenSpaceUV(Camera* camera, Agent* anchorAgent, float aspectRatio, float scaling,
                          const Vector3& anchorPoint, bool depthScaling);

    static Z6EffectTexturesInterface* New(LinearHeap& heap);

    Z6Texture* mpDiffuseMap = nullptr;
    Z6Texture* mpNormalMap = nullptr;
    Z6Texture* mpSpecularMap = nullptr;
    Z6Texture* mpReflectionMap = nullptr;
    Z6Texture* mpLightMap = nullptr;
    Z6Texture* mpDetailMap = nullptr;
    Z6Texture* mpDetailNormalMap = nullptr;
    Z6Texture* mpCartoonLightingMap = nullptr;
    Z6Texture* mpOutlineDiscontinuityMap = nullptr;
    Z6Texture* mpSubsurfaceMap = nullptr;
    MovieTextureSource* mpMovie = nullptr;
    int mUVMode = eUVTextureTransform;
    float mTextureRows[3][4] = {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f}};
    float mLightmapRow[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Camera* mpCamera = nullptr;
    Agent* mpAnchorAgent = nullptr;
    float mAspectRatio = 0.0f;
    float mScaling = 0.0f;
    bool mbDepthScaling = false;
    Vector3 mAnchorPoint;
    float mAnchorW = 0.0f;
};
