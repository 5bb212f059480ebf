#pragma once

#include <cstdint>

#include "core/list/ListNode.h"

struct Color;
struct Vector3;
class Z6RenderInst;
class Z6Texture;

// An effect that draws: the compiled passes of one variant of an effect binary.
// The binary that made it owns it (its effect list) and destroys it on device
// loss. The render lists draw a run of instances sharing an effect
// pass-major: GetPassCount, then per pass BeginPass, RenderInstance for every
// instance of the run, EndPass; End once. Main thread only.
class Z6Effect : public ListNode<Z6Effect, 0> {
public:
    Z6Effect(int effectType, uint32_t variance)
        : mEffectType(effectType), mVariance(variance), mSortSerial(++sLastSortSerial)
    {
    }
    Z6Effect(const Z6Effect&) = delete;
    Z6Effect& operator=(const Z6Effect&) = delete;
    virtual ~Z6Effect() = default;

    // Parameter writes; true when the current pass uses the id in one of its shaders.
    virtual bool SetFloat(int /*id*/, float /*value*/) { return false; }
    virtual bool SetVector(int /*id*/, const float* /*xyzw*/) { return false; }
    virtual bool SetVectorArray(int /*id*/, int /*count*/, const float* /*xyzw*/) { return false; }
    virtual bool SetMatrix(int /*id*/, const float* /*m16*/) { return false; }
    virtual bool SetMatrixArray(int /*id*/, int /*count*/, const float* /*m16*/) { return false; }
    virtual bool SetTexture(int /*id*/, Z6Texture* /*texture*/) { return false; }

    virtual int PassCount() = 0;
    virtual int GetPassCount() = 0;
    virtual void End() = 0;
    virtual void BeginPass(int index) = 0;
    // Applies the instance's parameter blocks and state block, binds its
    // vertices and issues its draw entries.
    virtual void RenderInstance(const Z6RenderInst& instance, int layer) = 0;
    // Also forgets which parameter blocks were applied, so the next pass
    // applies them again.
    virtual void EndPass() = 0;
    virtual void BeginParameterGroup(int /*group*/) {}
    virtual void CommitParameterGroup(int /*group*/) {}
    virtual bool IsValid() = 0;
    virtual void OnCreated() {}
    virtual void Preload() {}

    // A colour as a vector, converted from gamma to linear space first while
    // rendering is gamma-correct, unless it is linear already.
    bool SetColor(int id, const Color& colour, bool alreadyLinear);
    bool SetVector3(int id, const Vector3& vector, float w);
    // False, and nothing bound, for no texture.
    bool SetTextureIfAny(int id, Z6Texture* texture) { return texture ? SetTexture(id, texture) : false; }

    int GetEffectType() const { return mEffectType; }
    uint32_t GetVariance() const { return mVariance; }
    // Orders instances by effect the same way in every run, which addresses
    // would not.
    uint32_t GetSortSerial() const { return mSortSerial; }

private:
    static inline uint32_t sLastSortSerial = 0;
    int mEffectType;
    uint32_t mVariance;
    uint32_t mSortSerial;
};
