#include "renderobjects/meshobject/RenderObject_Mesh.h"

// Filled by the drawing work: no triangle set is filed yet.
bool RenderObject_Mesh::RenderTriangleSet(uint32_t, MeshInstance&, Z6RenderInst&, Camera*, SkinningSkeleton*, int,
                                          float, D3DMesh::TriangleSet&, TriangleSetInstance&, const Transform*,
                                          const Matrix4*, RenderList&, Z6CullingModeInterface*, Z6CullingModeInterface*,
                                          bool)
{
    return false;
}

void RenderObject_Mesh::SetupInstanceGeometry(Z6RenderInst&, MeshInstance&, D3DMesh&, const D3DMesh::TriangleSet&) {}
