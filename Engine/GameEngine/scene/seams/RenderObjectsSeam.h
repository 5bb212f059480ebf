#pragma once

#include <memory>

#include "core/math/BoundingBox.h"
#include "core/seams/Seam.h"
#include "scene/render/SceneRenderList.h"

class Agent;

// The render objects (subsystem 9), built above the scenes: what scenes,
// agents and cameras need of them. The stand-in knows no render object: a
// scene's list (a SceneRenderListStandIn) files nothing and no agent has a
// mesh. Main thread only.
class RenderObjectsSeam : public Seam<RenderObjectsSeam> {
public:
    // The render list every scene makes for itself when it is made.
    virtual std::unique_ptr<SceneRenderList> CreateRenderList();
    // The bounding box of the mesh of the agent's `RenderObject_Mesh` (empty
    // name); false when the agent has no mesh object or its mesh does not load.
    virtual bool RenderObject_MeshGetMeshBoundingBox(Agent&, BoundingBox& /*out*/) { return false; }
};
