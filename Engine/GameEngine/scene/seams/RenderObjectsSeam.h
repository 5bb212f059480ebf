#pragma once

#include "core/math/BoundingBox.h"
#include "core/seams/Seam.h"

class Agent;

// The render objects (subsystem 9), built above the scenes: what agents and
// cameras need of them. The stand-in knows no render object: no agent has a
// mesh. Main thread only.
class RenderObjectsSeam : public Seam<RenderObjectsSeam> {
public:
    // The bounding box of the mesh of the agent's `RenderObject_Mesh` (empty
    // name); false when the agent has no mesh object or its mesh does not load.
    virtual bool RenderObject_MeshGetMeshBoundingBox(Agent&, BoundingBox& /*out*/) { return false; }
};
