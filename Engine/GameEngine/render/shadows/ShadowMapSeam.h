#pragma once

#include "core/seams/Seam.h"

class Camera;
class RenderObjectInterface;
class Scene;
class Z6RenderTarget;
class Z6ZBuffer;

// The render lists and buckets (subsystem 9) as the shadow manager draws one
// shadow map: the caster alone, filed by the scene into its render list for
// the shadow camera with no culling and only the shadow-map layer (10), drawn
// by a bucket into `target` and `depthBuffer`, both cleared first (colour to
// white), resolved; the scene's list emptied afterwards. The stand-in draws
// nothing. Main thread only.
class ShadowMapSeam : public Seam<ShadowMapSeam> {
public:
    static constexpr int kShadowMapLayer = 10;

    virtual void RenderShadowMap(Scene& /*scene*/, RenderObjectInterface& /*caster*/, Camera& /*camera*/,
                                 Z6RenderTarget& /*target*/, Z6ZBuffer& /*depthBuffer*/)
    {
    }
};
