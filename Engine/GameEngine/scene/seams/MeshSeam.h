#pragma once

#include "core/math/BoundingBox.h"
#include "shell/seams/Seam.h"

class Agent;

// The mesh render objects, built above the scenes. The stand-in knows no
// mesh: no agent has one. Main thread only.
class MeshSeam : public Seam<MeshSeam> {
public:
    // The bounding box of the mesh of the agent's `RenderObject_Mesh` (empty
    // name); false when the agent has no mesh object or its mesh does not load.
    virtual bool RenderObject_MeshGetMeshBoundingBox(Agent&, BoundingBox& /*out*/) { return false; }
};
