/*
 * Keeps an agent's walking settings in step with its property set, and works out where one agent
 * should stand to use another. CreateModuleProps writes the keys with their defaults, and SetAgent
 * ties the same keys to the setters, so the members are only a copy of what the properties hold.
 * GetUsePosition then reads the radius and use direction of both sides through GetPathTo, and
 * copes with an agent that has no such object.
 */
#include "navigation/paths/PathTo.h"

#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "propertyset/KeyCallbackFunctions.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"
#include "scene/nodes/Node.h"

namespace {

// Shared by SetAgent and CreateModuleProps, so the key that is written and the key that is
// followed cannot drift apart.
const Symbol kEnablePathing("Enable Pathing");
const Symbol kDistanceTraveled("Distance Traveled");
const Symbol kMaxPathLength("Max Path Length");
const Symbol kWalkRadius("Walk Radius");
const Symbol kUseDirection("Use Direction");

} // namespace

void PathTo::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    AgentModules::AttachModuleObject<PathTo>(agent, module);
}

void PathTo::SetAgent(const Ptr<Agent>& agent)
{
    // Kept even when there is no property set to follow. The members then stay at their initial
    // values: pathing off, lengths and radius 0.
    mpAgent = agent;
    PropertySet* props = agent ? agent->GetAgentProps().GetObject() : nullptr;
    if (!props)
        return;
    props->AddKeyCallback(kEnablePathing, this, &PathTo::SetEnablePathing);
    props->AddKeyCallback(kDistanceTraveled, this, &PathTo::SetDistanceTraveled);
    props->AddKeyCallback(kMaxPathLength, this, &PathTo::SetMaxPathLength);
    props->AddKeyCallback(kWalkRadius, this, &PathTo::SetRadius);
    props->AddKeyCallback(kUseDirection, this, &PathTo::SetUseDir);
    // Has to come after the five registrations: it pushes the values already in the set through
    // the setters. Without it the members would hold their initial zeros until a key changed.
    props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
}

// "Enable Path To (script-enforced)" is for the scripts alone.
void PathTo::CreateModuleProps()
{
    // These defaults differ from the members' initial values: pathing on, 1000 for the path length
    // and 0.5 for the radius, against false and 0 in a fresh object.
    PropertySet props;
    props.SetKeyValue(Symbol("Enable Path To (script-enforced)"), true, true);
    props.SetKeyValue(kEnablePathing, true, true);
    props.SetKeyValue(kDistanceTraveled, 0.0f, true);
    props.SetKeyValue(kMaxPathLength, 1000.0f, true);
    props.SetKeyValue(kWalkRadius, 0.5f, true);
    props.SetKeyValue(kUseDirection, Vector3(0.0f, 0.0f, 1.0f), true);
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::ePathTo), props);
}

PathTo* PathTo::GetPathTo(const Agent& agent)
{
    Node* node = agent.GetNode();
    // The false asks only for an existing object, so a lookup never adds a module to the node.
    return node ? node->GetObjData<PathTo>(Symbol(), false) : nullptr;
}

Vector3 PathTo::GetUsePosition(const Ptr<Agent>& agent, const Ptr<Agent>& target)
{
    if (!agent || !target)
        return Vector3(0.0f, 0.0f, 0.0f);
    const PathTo* own = GetPathTo(*agent);
    const PathTo* used = GetPathTo(*target);
    // Two agents with the default radius of 0.5 end up 1 apart.
    const float distance = (own ? own->mRadius : 0.0f) + (used ? used->mRadius : 0.0f);
    Vector3 direction = Vector3::Forward;
    if (used) {
        const float length = used->mUseDir.Length();
        // Written so that a direction that is not a number also falls back.
        if (length >= 1e-20f)
            direction = used->mUseDir / length;
    }
    // Only the direction is rotated, so the distance stays the sum of the radii. With a target at
    // (3, 0, 4), unrotated, used along (0, 0, 1) at distance 1, the result is (3, 0, 5).
    return target->GetWorldPosition() + target->GetWorldRotation().Rotate(direction) * distance;
}

MetaClassDescription* PathTo::DescribeMetaClass(MetaClassDescription* description)
{
    // Static because AddMember is given their addresses, which must stay valid after this call
    // returns.
    static MetaMemberDescription sEnablePathing, sDistanceTraveled, sMaxPathLength, sRadius, sUseDir;
    description->mLifecycle = &MetaLifecycle<PathTo>::kTable;
    description->AddMember(&sEnablePathing, "mEnablePathing", MetaMemberOffset(&PathTo::mEnablePathing), 0,
                           &GetMetaClassDescription<bool>);
    description->AddMember(&sDistanceTraveled, "mDistanceTraveled", MetaMemberOffset(&PathTo::mDistanceTraveled), 0,
                           &GetMetaClassDescription<float>);
    description->AddMember(&sMaxPathLength, "mMaxPathLength", MetaMemberOffset(&PathTo::mMaxPathLength), 0,
                           &GetMetaClassDescription<float>);
    description->AddMember(&sRadius, "mRadius", MetaMemberOffset(&PathTo::mRadius), 0, &GetMetaClassDescription<float>);
    description->AddMember(&sUseDir, "mUseDir", MetaMemberOffset(&PathTo::mUseDir), 0,
                           &GetMetaClassDescription<Vector3>);
    return description;
}
