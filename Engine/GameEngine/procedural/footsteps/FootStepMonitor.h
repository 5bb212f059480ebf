#pragma once

#include "resource/Ptr.h"

class Agent;
class Node;

// Watches one foot: its height above the agent's origin along the agent's up
// axis. A step is the fall below the lower height after a rise above the
// upper one; between the two the foot keeps its state, so a foot that
// trembles around one height never steps twice.
struct FootStepMonitor {
    // Watches the node, counting it as planted.
    void SetFootNode(const Ptr<Node>& node)
    {
        mpFootNode = node;
        mbDown = true;
    }
    // Whether the foot came down this frame. Nothing moves while time stands
    // still or, when the agent's walk animator gates the steps, while its
    // walk cycle plays at less than nearly full strength.
    bool CheckStep();

    static const char* GetMetaTypeName() { return "FootSteps::FootStepMonitor"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Ptr<Node> mpFootNode;
    Ptr<Agent> mpAgent;
    float mMinHeight = 0.05f;
    float mMaxHeight = 0.075f;
    bool mbDown = true;
};
