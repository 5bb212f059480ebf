#pragma once

#include "render/shadows/ShadowMapSeam.h"

// The shadow maps' drawing (ShadowMapSeam) through the scene's render list
// and one render bucket per map; installed by InstallRenderObjects.
class ShadowMapDraw : public ShadowMapSeam {
public:
    void RenderShadowMap(Scene& scene, RenderObjectInterface& caster, Camera& camera, Z6RenderTarget& target,
                         Z6ZBuffer& depthBuffer) override;
};
