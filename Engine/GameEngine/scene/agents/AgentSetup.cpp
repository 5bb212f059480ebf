/*
 * Takes pending agents to a working state and keeps their visibility afterwards.
 * SetupPendingAgents gives every pending agent a visibility value, runs SetupAgent on those whose
 * scene is active, and attaches them to their parents only when that walk is done, so an agent can
 * attach to one set up later in the same pass. Visibility stands in two places, mbHidden and the
 * key "Runtime: Visible": SetVisible is the key's callback and also writes the key.
 */
#include <vector>

#include "core/console/ConsoleBase.h"
#include "scene/agents/Agent.h"
#include "scene/agents/AgentKeys.h"
#include "scene/modules/AgentModules.h"
#include "scene/Scene.h"
#include "scene/seams/AgentModuleSeam.h"
#include "shell/seams/ServicesSeam.h"

void Agent::SetupAgent()
{
    ConsolePrintf(4, nullptr, "%s: Setting up \"%s\"\n", "Agent::SetupAgent", mName.c_str());
    // The key gets its value before the callback is registered and the callbacks are run below.
    InitRuntimeVisibility();
    if (PropertySet* props = mhAgentProps.GetObject()) {
        // A reset sets the agent up again; its visibility callback is already there.
        auto* callback = new Method1<Agent, bool>(this, &Agent::SetVisible);
        // The new object first serves as the search key. Only AddKeyCallback takes it over, so it
        // is deleted here when an equal one is already registered.
        if (props->HasKeyCallback(AgentKeys::kRuntimeVisible, callback))
            delete callback;
        else
            props->AddKeyCallback(AgentKeys::kRuntimeVisible, callback);
        // The visibility lives in the run-time set.
        props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
    }
    WeakPointer<Agent> alive(this);
    AgentModules::AttachModules(Ptr<Agent>(this));
    if (alive.get())
        CallScriptSetupCallbacks();
}

void Agent::ResetModules()
{
    // SetupAgent takes no old module objects away, so they have to go before it attaches new ones.
    if (mpNode)
        mpNode->ClearObjData();
    SetupAgent();
}

void Agent::InitRuntimeVisibility()
{
    PropertySet* runtime = mhRuntimeProps.GetObject();
    // A value already there wins, so a repeated set-up keeps the current visibility instead of
    // going back to the scene's start value.
    if (!runtime || runtime->ExistKey(AgentKeys::kRuntimeVisible, true))
        return;
    bool visible = true;
    runtime->GetKeyValue<bool>(AgentKeys::kSceneStartVisibility, visible, 1);
    runtime->SetKeyValue<bool>(AgentKeys::kRuntimeVisible, visible, true);
}

void Agent::SetupPendingAgents()
{
    // A callback that creates an agent can lead back here while the walk below is running. The
    // nested call returns, and the new agent waits in the pending list.
    if (sbSetupPassRunning || sPendingList.IsEmpty())
        return;
    sbSetupPassRunning = true;
    // This includes agents whose scene is not active yet, so set-up callbacks find a visibility
    // value on the other pending agents too.
    for (Agent* agent = sPendingList.GetHead(); agent; agent = PendingList::Next(agent))
        agent->InitRuntimeVisibility();

    // Set-up callbacks run scripts, which may create and destroy agents: the
    // walk holds weak pointers and starts over from the head when the agent
    // it was about to visit is gone (the agents set up meanwhile have left
    // the list, so nothing is set up twice).
    std::vector<WeakPointer<Agent>> setUp;
    Agent* agent = sPendingList.GetHead();
    while (agent) {
        Agent* following = PendingList::Next(agent);
        WeakPointer<Agent> next(following);
        Scene* scene = agent->GetScene();
        // An agent without an active scene stays in the list and is tried again by a later pass.
        if (scene && scene->mbActive) {
            WeakPointer<Agent> current(agent);
            agent->SetupAgent();
            if (Agent* alive = current.get()) {
                sPendingList.Remove(alive);
                setUp.push_back(current);
            }
            agent = next.get();
            // The raw pointer is only tested for null, never followed: it tells a destroyed
            // neighbour from the end of the list. With A, B and C pending in active scenes, if A's
            // set-up destroys B, next is empty but following is not, so the walk restarts at the
            // head, now C.
            if (!agent && following)
                agent = sPendingList.GetHead();
        } else {
            agent = next.get();
        }
    }

    for (const WeakPointer<Agent>& entry : setUp)
        if (Agent* alive = entry.get())
            alive->AttachFromSceneProps();
    setUp.clear();
    // The guard is still up during these two calls, so a pass started from inside them returns at
    // once.
    ServicesSeam::Get().SaveGameApplyPendingAgentInfo();
    PropertySet::UpdateAllPendingCallbacks();
    sbSetupPassRunning = false;
}

void Agent::AttachFromSceneProps()
{
    Handle<PropertySet> sceneProps = GetFirstParentProps();
    PropertySet* props = sceneProps.GetObject();
    if (!props || !mpNode)
        return;
    // Absent keys count as not transient and attached here, whereas RestoreAgent takes an absent
    // "Scene: Attached" as not attached.
    bool transient = false;
    bool attached = true;
    props->GetKeyValue<bool>(AgentKeys::kSceneTransient, transient, 1);
    props->GetKeyValue<bool>(AgentKeys::kSceneAttached, attached, 1);
    if (transient || !attached)
        return;
    Node* node = FindAttachNode(*props);
    if (!node)
        return;
    if (node == mpNode.get()) {
        props->SetKeyValue<String>(AgentKeys::kSceneAttachAgent, String(), true);
        props->SetKeyValue<Symbol>(AgentKeys::kSceneAttachNode, Symbol(), true);
        return;
    }
    // With false the world transform is not kept: the local transform now counts from the new
    // parent.
    mpNode->AttachToParent(node, false);
}

Node* Agent::FindAttachNode(PropertySet& props)
{
    String agentName;
    Symbol nodeName;
    props.GetKeyValue<String>(AgentKeys::kSceneAttachAgent, agentName, 1);
    props.GetKeyValue<Symbol>(AgentKeys::kSceneAttachNode, nodeName, 1);
    // The lookup uses the global agent set, so the parent may belong to another scene.
    const Ptr<Agent> other = FindAgent(Symbol(agentName));
    return other ? other->FindNode(nodeName) : nullptr;
}

void Agent::SetVisible(bool visible)
{
    if (mbHidden == !visible)
        return;
    // The flag changes before the key is written. When the write leads back here through the key
    // callback, flag and value already agree and the second call returns.
    mbHidden = !visible;
    if (PropertySet* props = mhAgentProps.GetObject())
        props->SetKeyValue<bool>(AgentKeys::kRuntimeVisible, visible, true);
    AgentModuleSeam::Get().WalkAnimatorOnAgentPropertyChange(*this, mbHidden);
    if (IsSceneAgent())
        mpScene->SetHidden(!visible);
}

void Agent::SetChildrenHidden(bool hidden, Node* start)
{
    Node* from = start ? start : mpNode.get();
    if (!from)
        return;
    for (Node* child = from->GetFirstChild(); child; child = child->GetNextSibling()) {
        Agent* owner = child->GetAgent();
        if (!owner)
            continue;
        // The agent's own nodes are only walked through, while an attached agent is switched and
        // then walked from its own root. For a sword on a hand bone, the walk passes the bone,
        // hides the sword, then hides what hangs on the sword.
        if (owner == this) {
            SetChildrenHidden(hidden, child);
        } else {
            owner->SetVisible(!hidden);
            owner->SetChildrenHidden(hidden, nullptr);
        }
    }
}
