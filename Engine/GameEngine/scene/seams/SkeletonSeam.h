#pragma once

#include "core/math/Transform.h"
#include "core/text/Symbol.h"
#include "shell/seams/Seam.h"

class Agent;
class Node;

// The agent's skeleton (`SkeletonInstance`, object data of its root node),
// built by animation above the scenes. The stand-in knows no skeleton: no
// agent has bones.
class SkeletonSeam : public Seam<SkeletonSeam> {
public:
    // A bone of the skeleton: its node (a node of the agent's own tree) and
    // the bone's stored skeleton transform.
    struct Bone {
        Node* mpNode = nullptr;
        Transform mSkeletonTransform;
    };

    // `SkeletonInstance::FindNodeData` on the skeleton of the agent's root
    // node: false when the agent has no skeleton or no bone of that name.
    virtual bool SkeletonInstanceFindNodeData(Agent&, Symbol /*bone*/, Bone& /*out*/) { return false; }
};
