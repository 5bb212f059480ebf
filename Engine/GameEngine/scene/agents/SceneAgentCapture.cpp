/*
 * Carries an agent's placement and visibility between the live agent and the property sets of its
 * scene record. A capture writes them as "Scene: ..." keys and a restore reads the same keys back;
 * the flags choose the group of keys and the set used. Records are found by agent name, so a
 * rename has to bring the record, the names of its sets and the attach keys of agents hanging on
 * the renamed one into line together.
 */
#include "core/console/ConsoleBase.h"
#include "meta/MathTypeDescriptions.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/AgentKeys.h"
#include "scene/Scene.h"

namespace {

// The set a capture writes into: the record's scene set or, for a capture
// into the level below, its first parent (in the parent set's own order).
PropertySet* CaptureTarget(Scene::AgentInfo& record, uint32_t flags)
{
    if (!(flags & Scene::kCaptureFromReference))
        return &record.mAgentSceneProps;
    Set<Handle<PropertySet>> parents;
    record.mAgentSceneProps.GetParents(parents, false);
    // Without a parent set there is no level below, and the null makes the capture do nothing.
    return parents.empty() ? nullptr : parents.begin()->GetObject();
}

// The set a restore reads: the agent's runtime set or, when asked and the
// record borrows from a scene that loads, that scene's record of the name.
PropertySet* RestoreSource(Scene::AgentInfo& record, uint32_t flags)
{
    if (flags & Scene::kCaptureFromReference) {
        // Without a reference scene object the agent's runtime set is read instead. A reference
        // scene that has no record of the name gives null, and the restore then changes nothing.
        if (Scene* reference = record.mhReferenceScene.GetObject()) {
            Scene::AgentInfo* source = reference->FindAgentInfo(record.mAgentNameSymbol);
            return source ? &source->mAgentSceneProps : nullptr;
        }
    }
    return record.mhAgentRuntimeProps.GetObject();
}

} // namespace

void Scene::CaptureAgentInfo(const Ptr<Agent>& agent, uint32_t flags)
{
    AgentInfo* record = agent ? FindAgentInfo(agent->mNameSymbol) : nullptr;
    PropertySet* target = record ? CaptureTarget(*record, flags) : nullptr;
    Node* node = agent ? agent->GetNode() : nullptr;
    if (!target || !node)
        return;
    if (flags & kCaptureTransform) {
        for (const Symbol& key : {AgentKeys::kSceneStartPosition, AgentKeys::kSceneStartQuaterion,
                                  AgentKeys::kSceneAttached, AgentKeys::kSceneAttachAgent, AgentKeys::kSceneAttachNode})
            target->CreateKeyCopy(key);
        // The local transform is stored, so for an attached agent the numbers count from its
        // parent node, which is why the attachment is captured along with them.
        const Transform& local = node->GetLocalTransform();
        target->SetKeyValue<Vector3>(AgentKeys::kSceneStartPosition, local.mTrans, true);
        target->SetKeyValue<Quaternion>(AgentKeys::kSceneStartQuaterion, local.mRot, true);
        Node* parent = node->GetParent();
        target->SetKeyValue<bool>(AgentKeys::kSceneAttached, parent != nullptr, true);
        // Without a parent the two attach keys are not rewritten. "Scene: Attached" is false then,
        // and RestoreAgent does not look at them.
        if (parent) {
            const Agent* owner = parent->GetAgent();
            target->SetKeyValue<String>(AgentKeys::kSceneAttachAgent, owner ? owner->mName : String(), true);
            target->SetKeyValue<Symbol>(AgentKeys::kSceneAttachNode, parent->mName, true);
        }
    }
    if (flags & kCaptureVisibility) {
        target->CreateKeyCopy(AgentKeys::kSceneStartVisibility);
        target->SetKeyValue<bool>(AgentKeys::kSceneStartVisibility, !agent->mbHidden, true);
    }
}

void Scene::RestoreAgent(const Ptr<Agent>& agent, uint32_t flags)
{
    AgentInfo* record = agent ? FindAgentInfo(agent->mNameSymbol) : nullptr;
    PropertySet* source = record ? RestoreSource(*record, flags) : nullptr;
    Node* node = agent ? agent->GetNode() : nullptr;
    if (!source || !node)
        return;
    if (flags & kCaptureTransform) {
        // A key found neither in the set nor in its parents leaves these defaults, so the agent
        // goes to the origin without rotation.
        Vector3 position(0.0f, 0.0f, 0.0f);
        Quaternion rotation = Quaternion::Identity;
        source->GetKeyValue<Vector3>(AgentKeys::kSceneStartPosition, position, 1);
        source->GetKeyValue<Quaternion>(AgentKeys::kSceneStartQuaterion, rotation, 1);
        node->SetLocalPosition(position);
        node->SetLocalRotation(rotation);
        bool attached = false;
        source->GetKeyValue<bool>(AgentKeys::kSceneAttached, attached, 1);
        if (attached) {
            // Attaching with false keeps the local values just set. A stored (0,1,0) under an
            // unrotated parent at (5,0,0) puts the agent at (5,1,0) in the world. When the named
            // node is not found, the current parent stays.
            if (Node* parent = Agent::FindAttachNode(*source))
                node->AttachToParent(parent, false);
        } else {
            node->DetachFromParent(false);
        }
    }
    if (flags & kCaptureVisibility) {
        // An agent with no stored start visibility is shown.
        bool visible = true;
        source->GetKeyValue<bool>(AgentKeys::kSceneStartVisibility, visible, 1);
        agent->SetHidden(!visible);
    }
}

void Scene::RestoreAllAgents(uint32_t flags)
{
    for (AgentInfo* record = mAgentList.GetHead(); record; record = AgentInfoList::Next(record))
        if (record->mpAgent)
            RestoreAgent(record->mpAgent, flags);
}

void Scene::SetAllAgentInitial(uint32_t flags)
{
    for (AgentInfo* record = mAgentList.GetHead(); record;) {
        // The successor is read first because the record may be destroyed below.
        AgentInfo* next = AgentInfoList::Next(record);
        if (record->mpAgent) {
            CaptureAgentInfo(record->mpAgent, flags);
        } else {
            // A record without a live agent is dropped for good, along with the keys in its scene
            // set. The name is printed before Destroy because it belongs to the record.
            mAgentList.Remove(record);
            ConsolePrintf(0, nullptr, "%s: Removed \"%s\"\n", "Scene::SetAllAgentInitial", record->mAgentName.c_str());
            AgentInfo::Destroy(record);
        }
        record = next;
    }
}

void Scene::ResetAgent(const Ptr<Agent>& agent)
{
    if (!agent)
        return;
    // The set-up runs the game's callbacks, which may destroy the agent.
    const WeakPointer<Agent> alive(agent.get());
    agent->ResetModules();
    // The restore comes after the set-up, so the stored placement and visibility have the last
    // word over what modules and callbacks did.
    if (alive.get())
        RestoreAgent(Ptr<Agent>(alive.get()), kCaptureAll);
}

// The agent passed in comes back in every case, so the result does not tell whether the rename
// took place.
Ptr<Agent> Scene::RenameAgent(const Ptr<Agent>& agent, const String& name)
{
    // Only an agent of this scene: another scene's agent would be renamed
    // there while a same-named record of this one took the new set names.
    AgentInfo* record = agent ? FindAgentInfo(agent->mNameSymbol) : nullptr;
    if (!record || record->mpAgent.get() != agent.get())
        return agent;
    // This also re-keys the scene record, so the lookup below has to use the new name.
    agent->SetName(name);
    // A name another record holds leaves this record out of the index; its
    // sets keep their names rather than take names already in the cache.
    if (FindAgentInfo(Symbol(name)) == record) {
        if (HandleObjectInfo* sceneRecord = record->mAgentSceneProps.GetHandle().GetHandleObjectInfo())
            sceneRecord->SetName(GetAgentScenePropsName(name));
        ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
        if (cache && record->mhAgentRuntimeProps.GetHandleObjectInfo())
            cache->RenameObject(record->mhAgentRuntimeProps.GetObjectName(), GetAgentRuntimePropsName(name));
    }
    Node* root = agent->GetNode();
    if (!root)
        return agent;
    for (Node* child = root->GetFirstChild(); child; child = child->GetNextSibling()) {
        Agent* other = child->GetAgent();
        if (!other || other == agent.get())
            continue;
        // The attached agent's keys live in its own scene's record.
        Scene* scene = other->GetScene() ? other->GetScene() : this;
        // Attach keys hold the parent's name, not a pointer. When "Door" becomes "Gate", a lamp on
        // its root still names "Door" until this writes "Gate", and FindAttachNode would look for
        // the old name. The record here is the attached agent's and hides the outer variable.
        if (AgentInfo* record = scene->FindAgentInfo(other->mNameSymbol)) {
            record->mAgentSceneProps.SetKeyValue<String>(AgentKeys::kSceneAttachAgent, name, true);
            record->mAgentSceneProps.SetKeyValue<Symbol>(AgentKeys::kSceneAttachNode, root->mName, true);
        }
    }
    return agent;
}

void Scene::DumpAgentInfo() const
{
    for (AgentInfo* record = mAgentList.GetHead(); record; record = AgentInfoList::Next(record)) {
        ConsolePrintf(0, nullptr, "==========================\n");
        ConsolePrintf(0, nullptr, "%s\n", record->mAgentName.c_str());
        ConsolePrintf(0, nullptr, "%sexist in scene\n", record->mpAgent ? "" : "does not ");
        // Only the direct parents are listed, not the sets those inherit from in turn.
        for (const Handle<PropertySet>& parent : record->mAgentSceneProps.GetParentList())
            ConsolePrintf(0, nullptr, "Derived from: %s\n", parent.GetObjectName().c_str());
    }
}
