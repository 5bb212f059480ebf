/*
 * Switches triangles on or off by their eTriDisabled bit, all at once or only those touching a box
 * given in an agent's local space.
 */
#include "core/math/BoundingBox.h"
#include "core/math/Transform.h"
#include "navigation/walkboxes/WalkBoxes.h"

void WalkBoxes::EnableAll()
{
    for (Tri& tri : mTris)
        tri.mFlags.Clear(eTriDisabled);
}

void WalkBoxes::SetAreaAroundAgentEnabled(const BoundingBox& box, const Transform& agent, bool enable)
{
    for (Tri& tri : mTris) {
        Vector3 local[3];
        for (int k = 0; k < 3; ++k)
            local[k] = agent.InverseTransformPoint(mVerts[tri.mVerts[k]].mPos);
        // Triangles that miss the box keep their bit.
        if (box.IntersectsTriangle(local[0], local[1], local[2]))
            tri.mFlags.Set(eTriDisabled, !enable);
    }
}
