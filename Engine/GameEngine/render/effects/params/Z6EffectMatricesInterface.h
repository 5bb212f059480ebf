#pragma once

#include "core/math/Color.h"
#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "render/effects/params/Z6EffectParameterInterface.h"

class Camera;
class LinearHeap;

// The matrices, camera and fog of one draw (parameter group 0). Apply derives
// the combined and inverse matrices only when the pass uses them.
class Z6EffectMatricesInterface : public Z6EffectParameterInterface {
public:
    void ComputeHash() override;
    void Apply(Z6Effect& effect, const Z6EffectParameters& parameters,
               const RenderInstParameterBlock* previous) const override;

    void SetWorldTransform(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    void SetFog(float fogNear, float fogFar, const Color& colour);
    void CopyFog(const Z6EffectMatricesInterface& other);

    // In the frame heap, gone at its rewind; null when the heap is full.
    static Z6EffectMatricesInterface* New(LinearHeap& heap);

    Matrix4 mWorld;
    Camera* mpCamera = nullptr;
    Vector3 mEnvAxisX;
    Vector3 mEnvAxisY;
    float m2DShadowNear = 0.0f;
    float m2DShadowFar = 0.0f;
    bool mbFogOn = false;
    Color mFogColor{0.0f, 0.0f, 0.0f, 1.0f};
    float mFogNear = 0.0f;
    float mFogFar = 0.0f;
    // The camera of the previous-frame matrices; only the hash reads it.
    Camera* mpPreviousCamera = nullptr;
    Matrix4 mPreviousWorld;
    Matrix4 mPreviousViewProjection;
};
