#pragma once

#include <cstdint>

class Z6RenderInst;

// The operations a render list needs of the effect that draws its
// instances. DrawLayer draws a run of instances sharing an effect pass-major:
// BeginPass(0), every instance, EndPass, BeginPass(1), every instance again,
// ..., End.
class RenderInstEffect {
public:
    RenderInstEffect() : mSortSerial(++sLastSortSerial) {}
    RenderInstEffect(const RenderInstEffect&) = delete;
    RenderInstEffect& operator=(const RenderInstEffect&) = delete;
    virtual ~RenderInstEffect() = default;

    // Orders instances by effect the same way in every run, which addresses
    // would not. Main thread only, like every effect.
    uint32_t GetSortSerial() const { return mSortSerial; }

    virtual int GetPassCount() = 0;
    virtual void BeginPass(int pass) = 0;
    // Applies the instance's parameter blocks and state block, binds its
    // vertices and issues its draw entries.
    virtual void RenderInstance(const Z6RenderInst& instance, int layer) = 0;
    // Also forgets which parameter blocks were applied, so the next pass
    // applies them again.
    virtual void EndPass() = 0;
    virtual void End() = 0;

private:
    static inline uint32_t sLastSortSerial = 0;
    uint32_t mSortSerial;
};
