#include "renderobjects/shadows/ShadowMapDraw.h"

#include <cstdint>

#include "core/math/Color.h"
#include "render/device/RenderDevice.h"
#include "render/shadows/ShadowManager.h"
#include "renderobjects/buckets/Z6RenderBucket.h"
#include "renderobjects/culling/Z6CullingModeInterface.h"
#include "renderobjects/lists/RenderList.h"
#include "scene/Scene.h"

void ShadowMapDraw::DrawShadowMaps(ShadowManager& manager)
{
    // A scene without the render objects installed has a list that files nothing.
    RenderList* list = manager.scene ? dynamic_cast<RenderList*>(&manager.scene->GetRenderList()) : nullptr;
    if (!list || !manager.depthBuffer)
        return;
    // The device refuses draws outside its scene bracket and says nothing:
    // maps drawn outside the frame (a tool, a test) would stay blank.
    const bool bracket = !RenderDevice::IsInScene() && RenderDevice::BeginScene();
    RenderDevice::PushDepthStencil();
    manager.ForEachMap([&](RenderObjectInterface& caster, Camera& camera, Z6RenderTarget& target) {
        // White is as far as a map reaches: no caster there.
        Z6RenderBucket bucket(&target, manager.depthBuffer, nullptr);
        bucket.SetClearColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
        bucket.mbClearTarget = true;
        bucket.mbClearDepth = true;
        const uint32_t layerMask = 1u << kShadowMapLayer;
        if (!manager.scene->IsHidden()) {
            list->Submit(caster, &camera, Z6CullingModeInterface::eNone, layerMask, false);
            list->SortLayers(layerMask);
        }
        bucket.AddRenderList(*list).EnableLayer(kShadowMapLayer);
        bucket.Render(true);
        list->Clear();
    });
    RenderDevice::PopDepthStencil();
    if (bracket)
        RenderDevice::EndScene();
}
