#pragma once

#include "core/math/BoundingBox.h"
#include "core/seams/Seam.h"

class Agent;
class LightGroup;

// The render objects (subsystem 9), built above the scenes: what agents,
// cameras and lights need of them. The stand-in knows no render object: no
// agent has a mesh, nobody hears of light changes. Main thread only.
class RenderObjectsSeam : public Seam<RenderObjectsSeam> {
public:
    // The bounding box of the mesh of the agent's `RenderObject_Mesh` (empty
    // name); false when the agent has no mesh object or its mesh does not load.
    virtual bool RenderObject_MeshGetMeshBoundingBox(Agent&, BoundingBox& /*out*/) { return false; }
    // Marks the light-group instances (`LightGroupInstance`) of the group
    // when its lights change.
    virtual void LightGroupMarkInstancesDirty(LightGroup* /*group*/, int /*changeCode*/) {}
};
