#pragma once

#include "core/math/Transform.h"

class Node;
class RenderObjectInterface;

// The root bone of a shadow caster's skeleton, which the frame driver hands
// the shadow manager with the frame's casters (the skeletons live above the
// renderer): the node that carries the bone and the bone's rest placement in
// the skeleton. A caster with none keeps its agent's placement.
struct ShadowCasterRoot {
    const RenderObjectInterface* mpCaster = nullptr;
    Node* mpNode = nullptr;
    Transform mRest;
};
