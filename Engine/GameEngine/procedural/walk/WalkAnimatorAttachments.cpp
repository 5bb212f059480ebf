// WalkAnimator: the animation set, the walk boxes and the agents hung
// under the character (the look-at target, eye look-at and shadow).
#include "procedural/walk/WalkAnimator.h"

#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimationManager.h"
#include "animation/playback/ChoreAgentInst.h"
#include "animation/playback/ChoreInst.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/ComputedValue.h"
#include "core/console/ConsoleBase.h"
#include "core/math/RandomNumbers.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "meta/UnitWeights.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "procedural/walk/WalkAnimatorKeys.h"
#include "propertyset/KeyCallbackFunctions.h"
#include "resource/HandleObjectInfo.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include <algorithm>
#include <cmath>

using namespace walk_animator;

// Applies the keys whose effect reaches beyond the animator's own fields, to the animation
// manager, the walk boxes' lock count, and helper nodes and agents. The handlers work on mpAgent,
// which Refresh sets before it fires them; SetWalkBoxes alone does not use it, so the destructor
// can call it after unbinding. The eye look-at and shadow handlers create an agent under a fixed
// name and return early if it exists, so a later change of the key does not rebuild it.
void WalkAnimator::SetAnimationSet(Set<String> names)
{
    if (AnimationManager* manager = AnimationManager::FindOrCreate(mpAgent)) {
        manager->mpAgent = mpAgent;
        manager->mAnimationSet = names;
    }
}

void WalkAnimator::SetWalkBoxes(Handle<WalkBoxes> walkBoxes)
{
    // The flag records that this animator raised the count, so each raise is matched by one
    // release, even when the same walk boxes are set again.
    if (mbWalkBoxesLocked)
        if (HandleObjectInfo* record = mhWalkBoxes.GetHandleObjectInfo())
            record->ModifyLockCount(-1);
    mbWalkBoxesLocked = false;
    mhWalkBoxes = walkBoxes;
    // Only a handle that yields an object is locked. For an empty one the flag stays false and the
    // next call has nothing to release.
    if (mhWalkBoxes.GetObject())
        if (HandleObjectInfo* record = mhWalkBoxes.GetHandleObjectInfo()) {
            record->ModifyLockCount(1);
            mbWalkBoxesLocked = true;
        }
}

void WalkAnimator::SetLookAtTargetNodePosition(Vector3 position)
{
    Agent* agent = mpAgent.get();
    SkeletonInstance* skeleton = agent ? SkeletonInstance::Find(*agent) : nullptr;
    Node* agentNode = agent ? agent->GetNode() : nullptr;
    if (!skeleton || !agentNode)
        return;
    String name("LookHere");
    if (PropertySet* props = agent->GetAgentProps().GetObject())
        props->GetKeyValue(kLookAtTargetNodeName, name, 1);
    SklExtraNode* extra = skeleton->FindOrAddExtraNode(Symbol(name), true);
    Node* node = extra ? extra->mpNode.get() : nullptr;
    if (!node)
        return;
    // The position is local, so under the agent's node it acts as an offset: the default (0, 1.5,
    // 0) lies 1.5 units along Y.
    node->SetLocalPosition(position);
    node->AttachToParent(agentNode, false);
}

void WalkAnimator::SetEyeLookAtProperties(Handle<PropertySet> props)
{
    Agent* agent = mpAgent.get();
    Scene* scene = agent ? agent->GetScene() : nullptr;
    if (!scene || !props.GetObject())
        return;
    const String name = "obj_lookAt" + agent->GetName();
    // Refresh and unhiding the agent both fire every handler again; this check keeps them from
    // making a second "obj_lookAt" agent.
    if (Agent::FindAgent(Symbol(name)))
        return;
    Vector3 position(0.0f, 0.0f, 0.0f);
    if (PropertySet* own = agent->GetAgentProps().GetObject())
        own->GetKeyValue(kEyeLookAtPosition, position, 1);
    const Ptr<Agent> eye = scene->CreateAgent(name, props, position, Quaternion(), false);
    // The agent's set-up may have removed this one's.
    if (eye && eye->GetNode() && mpAgent && mpAgent->GetNode())
        eye->GetNode()->AttachToParent(mpAgent->GetNode(), false);
}

void WalkAnimator::SetShadowProperties(Handle<PropertySet> props)
{
    Agent* agent = mpAgent.get();
    Scene* scene = agent ? agent->GetScene() : nullptr;
    PropertySet* shadowProps = props.GetObject();
    if (!scene || !shadowProps)
        return;
    const String name = agent->GetName() + "_shadow";
    if (Agent::FindAgent(Symbol(name)))
        return;
    // Used unless the shadow's own set gives an offset; the eye position, by contrast, is read
    // from the character's set.
    Vector3 offset(0.0f, 0.001f, 0.0f);
    shadowProps->GetKeyValue(kShadowOffset, offset, 1);
    // Copied before CreateAgent, which may remove this agent; from there on the raw pointer is not
    // used.
    const String owner = agent->GetName();
    const Ptr<Agent> shadow = scene->CreateAgent(name, props, offset, Quaternion(), false);
    if (!shadow || !shadow->GetNode() || !mpAgent || !mpAgent->GetNode())
        return;
    shadow->GetNode()->AttachToParent(mpAgent->GetNode(), false);
    PropertySet* ownerScene = scene->GetAgentSceneProps(owner).GetObject();
    PropertySet* shadowScene = scene->GetAgentSceneProps(name).GetObject();
    // The shadow starts with its owner's runtime visibility, so a hidden character does not gain a
    // visible shadow. If the owner lacks the key, the shadow's value is left as it is. Later
    // changes come through OnAgentHiddenChanged.
    bool visible = true;
    if (ownerScene && shadowScene && ownerScene->GetKeyValue(kRuntimeVisible, visible, 1))
        shadowScene->SetKeyValue(kRuntimeVisible, visible, true);
}
