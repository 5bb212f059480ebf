#pragma once

#include "core/seams/Seam.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "resource/Handle.h"

class Camera;
class Z6RenderTarget;

// The render buckets (subsystem 9) as an after effect draws one of its
// passes: a bucket into `target` (null: the back buffer) drawing straight
// into it, cleared first unless `clearTarget` is false, holding the one
// screen-space pass `pass` of the binary, rendered with resolve and
// destroyed. The stand-in draws nothing. Main thread only.
class AfterEffectPassSeam : public Seam<AfterEffectPassSeam> {
public:
    virtual void RenderQuadPass(Z6RenderTarget* /*target*/, bool /*clearTarget*/,
                                const Handle<Z6EffectBinary>& /*effectBinary*/, Camera* /*camera*/, int /*pass*/)
    {
    }
};
