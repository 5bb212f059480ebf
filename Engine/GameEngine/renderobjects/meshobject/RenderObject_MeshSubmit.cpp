#include "renderobjects/meshobject/RenderObject_Mesh.h"
#include "scene/agents/Agent.h"

SkinningSkeleton* RenderObject_Mesh::GetSkeletonInstance() const
{
    Ptr<Agent> agent = mbShareSkeleton ? Agent::FindAgent(Symbol(mSharedSkeletonAgentName)) : mpAgent;
    return agent ? MeshAnimationSeam::Get().GetSkeletonInstance(*agent) : nullptr;
}

// Filled by the submission work: nothing is filed yet.
void RenderObject_Mesh::SubmitToRenderLists(const RenderSubmitContext&) {}

void RenderObject_Mesh::RenderMeshInstance(MeshInstance&, const RenderSubmitContext&, const Z6RenderInst&, float,
                                           SkinningSkeleton*, const Transform*, const Matrix4*, Z6CullingModeInterface*,
                                           bool)
{
}

void RenderObject_Mesh::ReflagTriangleSets() {}

void RenderObject_Mesh::BuildVertexArrays(MeshInstance&, D3DMesh&) {}

void RenderObject_Mesh::ApplyVertexAnimation(MeshInstance&) {}
