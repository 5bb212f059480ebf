#include "renderobjects/shadows/ShadowMapDraw.h"

#include <cstdint>

#include "core/math/Color.h"
#include "renderobjects/buckets/Z6RenderBucket.h"
#include "renderobjects/culling/Z6CullingModeInterface.h"
#include "scene/render/SceneRenderList.h"
#include "scene/Scene.h"

void ShadowMapDraw::RenderShadowMap(Scene& scene, RenderObjectInterface& caster, Camera& camera, Z6RenderTarget& target,
                                    Z6ZBuffer& depthBuffer)
{
    // White is as far as a map reaches: no caster there.
    Z6RenderBucket bucket(&target, &depthBuffer, nullptr);
    bucket.SetClearColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    bucket.mbClearTarget = true;
    bucket.mbClearDepth = true;
    uint32_t layerMask = 1u << kShadowMapLayer;
    scene.SubmitRenderObject(&caster, &camera, Z6CullingModeInterface::eNone, layerMask);
    bucket.AddSceneRenderList(scene).EnableLayer(kShadowMapLayer);
    bucket.Render(true);
    scene.GetRenderList().Clear();
}
