#pragma once

#include <memory>
#include <vector>

#include "core/seams/Seam.h"
#include "renderobjects/culling/Z6CullingModeInterface.h"
#include "renderobjects/lists/RenderList.h"
#include "renderobjects/lists/RenderSubmitContext.h"
#include "renderobjects/objects/RenderObjectSubmit.h"
#include "scene/render/RenderObjectInterface.h"
#include "scene/seams/RenderObjectsSeam.h"

namespace renderobjects_test {

// Scenes made while it lives get real render lists; the mesh boxes come
// from the render objects installed before it.
class RealRenderLists : public RenderObjectsSeam {
public:
    std::unique_ptr<SceneRenderList> CreateRenderList() override { return std::make_unique<RenderList>(); }
    bool RenderObject_MeshGetMeshBoundingBox(Agent& agent, BoundingBox& out) override
    {
        return mBefore.RenderObject_MeshGetMeshBoundingBox(agent, out);
    }

private:
    RenderObjectsSeam& mBefore = RenderObjectsSeam::Get();
    ScopedSeam<RenderObjectsSeam> mInstall{this};
};

// A render object of a scene that files what the base files and keeps the
// contexts it was handed.
class BaseObject : public RenderObjectInterface {
public:
    using RenderObjectInterface::RenderObjectInterface;

    void SubmitToRenderLists(const RenderSubmitContext& context) override
    {
        mContexts.push_back(context);
        SubmitBaseRenderInstances(*this, context);
    }

    std::vector<RenderSubmitContext> mContexts;
};

} // namespace renderobjects_test
