#pragma once

#include <cstdint>

#include "procedural/ik/InverseKinematicsBase.h"

// An IK chore resource whose target is a node of an agent (a hand reaching
// for a prop), in the space of the skeleton instance's root node. Keys:
// "Target Node" (Symbol), "Chain Length" (int), "Attach Agent" (Symbol,
// "default": the own agent), "Attach Node" (Symbol, "default": the attach
// agent's root node). The end bone never takes the node's rotation.
class InverseKinematicsAttach : public InverseKinematicsBase {
public:
    static constexpr const char* kModuleFileName = "module_inversekinematicsattach.prop";

    InverseKinematicsAttach() = default;
    // The settings; the binding stays the other's.
    InverseKinematicsAttach(const InverseKinematicsAttach& other);
    ~InverseKinematicsAttach() override;

    void Compute() override;
    void OnAttach() override;
    void Rebuild();

    void SetTargetNode(Symbol name) { mTargetNode = name; }
    void SetChainLength(int length) { mChainLength = length; }
    void SetAttachAgent(Symbol name) { mAttachAgent = name; }
    void SetAttachNode(Symbol name) { mAttachNode = name; }

    // Writes "module_inversekinematicsattach.prop" with the keys and defaults.
    static void CreateModuleProps();

    MetaClassDescription* GetMetaClassDescription() override;
    static const char* GetMetaTypeName() { return "InverseKinematicsAttach"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Symbol mTargetNode{"root"};
    int32_t mChainLength = 1;
    Symbol mAttachAgent{kDefault};
    Symbol mAttachNode{kDefault};
};
