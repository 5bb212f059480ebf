/*
 * Creates, finds, renames and destroys agents, and describes them to the meta system. Create
 * places an agent in the list of all agents, the list of those awaiting set-up and a set searched
 * by name symbol, and gives it a node. That set and the scene's record index are both keyed by
 * name, so a name may change only through SetName. DestroyAgent runs the callbacks and lets go of
 * modules, script object and properties while the agent is whole, and the destructor then clears
 * what is left.
 */
#include "scene/agents/Agent.h"

#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "scene/modules/Trigger.h"
#include "scene/Scene.h"
#include "script/ScriptManager.h"

Agent::AgentList Agent::sAgentList;
Agent::PendingList Agent::sPendingList;
Agent::AgentSet Agent::sAgentSet;
bool Agent::sbSetupPassRunning = false;

Agent::Agent()
{
    mAgentTransientProps.mPropertyFlags.Set(kTransientPropsFlag, true);
}

Agent::~Agent()
{
    // The node may outlive the agent if others hold it, so its way back to the agent is cut before
    // the agent goes.
    if (mpNode) {
        mpNode->ClearObjData();
        mpNode->SetAgent(nullptr);
    }
    sAgentList.Remove(this);
    sPendingList.Remove(this);
    // The lock is given back before Clear, because afterwards the handle no longer leads to the
    // record that counts it.
    if (HandleObjectInfo* record = mhRuntimeProps.GetHandleObjectInfo())
        record->ModifyLockCount(-1);
    mhRuntimeProps.Clear();
    mAgentTransientProps.Clear();
    if (HandleObjectInfo* record = mhAgentProps.GetHandleObjectInfo())
        record->ModifyLockCount(-1);
    mhAgentProps.Clear();
    mpScene.reset();
    mpNode.reset();
    mOnDestroyCallbacks.Clear();
    // The set hook unlinks itself; the weak-pointer slot goes with WeakPointerID.
}

Ptr<Agent> Agent::Create(const String& name, const Ptr<Scene>& scene)
{
    Agent* agent = TypeBlockPool<Agent>::New();
    if (!agent)
        return Ptr<Agent>();
    sAgentList.PushBack(agent);
    sPendingList.PushBack(agent);
    agent->mName = name;
    agent->mNameSymbol = Symbol(name);
    agent->mpScene = scene;
    agent->mpNode = Node::Create();
    if (agent->mpNode) {
        agent->mpNode->SetAgent(agent);
        agent->mpNode->mName = agent->mNameSymbol;
    }
    // Done after the symbol is set, since that is the key. If the name is already taken, the new
    // agent stays out of the set and FindAgent keeps returning the earlier one.
    sAgentSet.insert_unique(*agent);
    return Ptr<Agent>(agent);
}

Ptr<Agent> Agent::FindAgent(Symbol name)
{
    auto it = sAgentSet.find(name.mCrc64);
    return it == sAgentSet.end() ? Ptr<Agent>() : Ptr<Agent>(&*it);
}

void Agent::SetName(const String& name)
{
    // Looked up while the old symbol still stands; after the change the scene's index could not be
    // searched for it.
    Scene::AgentInfo* record = mpScene ? mpScene->FindAgentInfo(mNameSymbol) : nullptr;
    // Both sets order their entries by the name symbol. Changing the key of an entry in place
    // would break the lookup, so each is taken out first and put back once the new name is in.
    if (record)
        mpScene->mAgentInfoSet.erase(mpScene->mAgentInfoSet.iterator_to(*record));
    // An agent whose name was already taken at insertion is in no set, and must not be erased from
    // it.
    if (AgentSetHook::is_linked())
        sAgentSet.erase(sAgentSet.iterator_to(*this));
    const Symbol symbol(name);
    if (record) {
        record->mAgentName = name;
        record->mAgentNameSymbol = symbol;
    }
    mName = name;
    mNameSymbol = symbol;
    if (mpNode)
        mpNode->mName = symbol;
    sAgentSet.insert_unique(*this);
    if (record)
        mpScene->mAgentInfoSet.insert_unique(*record);
}

void Agent::DestroyAgent(Ptr<Agent>& agent)
{
    Agent* doomed = agent.get();
    // A destroy callback may ask for this very destruction again; the
    // running one finishes it.
    if (!doomed || doomed->mbDestroying) {
        agent.reset();
        return;
    }
    doomed->mbDestroying = true;
    // Called first, so that callbacks still find the agent with its node, scene and properties.
    doomed->mOnDestroyCallbacks.Call(doomed, GetMetaClassDescription<Agent>());
    Trigger::RemoveAgentFromAll(agent);
    if (doomed->mpNode)
        doomed->mpNode->ClearObjData();
    // A positive count means scripts still hold the agent, so the script object that stands for it
    // goes before the agent does.
    if (doomed->mScriptLockCount > 0)
        delete ScriptManager::LookupScriptObject(doomed);

    // A copy of the handle is kept for ReleaseAgentProps, as the agent's own is unlocked and
    // cleared first. The destructor then finds it empty and does not give back the lock a second
    // time.
    Handle<PropertySet> props = doomed->mhAgentProps;
    if (HandleObjectInfo* record = doomed->mhAgentProps.GetHandleObjectInfo())
        record->ModifyLockCount(-1);
    doomed->mhAgentProps.Clear();
    ReleaseAgentProps(props);

    // The caller's pointer is let go while the agent still exists; resetting it after the delete
    // would reach into freed memory.
    agent.reset();
    TypeBlockPool<Agent>::Delete(doomed);
}

// The scene's own agent is the one bearing the scene's name: in a scene named "yard", the agent
// "yard". Without a scene the answer is false.
bool Agent::IsSceneAgent() const
{
    return mpScene && mNameSymbol == Symbol(mpScene->mName);
}

MetaOpResult Agent::MetaOperation_ScriptLock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    ++static_cast<Agent*>(pObj)->mScriptLockCount;
    return eMetaOp_Succeed;
}

// Must pair with an earlier ScriptLock, as DestroyAgent reads a count above zero as a script still
// holding the agent.
MetaOpResult Agent::MetaOperation_ScriptUnlock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    --static_cast<Agent*>(pObj)->mScriptLockCount;
    return eMetaOp_Succeed;
}

MetaOpResult Agent::MetaOperation_GetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                void* pUserData)
{
    *static_cast<String*>(pUserData) = String("Agent: ") + static_cast<Agent*>(pObj)->mName;
    return eMetaOp_Succeed;
}

MetaClassDescription* Agent::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[10];
    static MetaOperationDescription sOperations[3];
    // Agents are made by Create and die by DestroyAgent only; a description
    // never makes, copies or deletes one.
    static constexpr MetaLifecycleTable kLifecycle = {
        []() -> void* { return nullptr; }, [](void*) {}, nullptr, nullptr, nullptr, nullptr};
    d->mLifecycle = &kLifecycle;
    // Measured on an agent that was never created: it stands in no list.
    const Agent probe;
    // Takes a pointer to member of whatever type and gives its byte distance from the start of the
    // probe.
    auto offset = [&probe](auto member) {
        return static_cast<uint32_t>(reinterpret_cast<const char*>(&(probe.*member)) -
                                     reinterpret_cast<const char*>(&probe));
    };
    d->AddMember(&sMembers[0], "mName", offset(&Agent::mName), 0, &GetMetaClassDescription<String>);
    d->AddMember(&sMembers[1], "mNameSymbol", offset(&Agent::mNameSymbol), 0, &GetMetaClassDescription<Symbol>);
    // Counted pointers share one description.
    d->AddMember(&sMembers[2], "mpNode", offset(&Agent::mpNode), 0, &GetMetaClassDescription<Ptr<PtrBase>>);
    d->AddMember(&sMembers[3], "mpScene", offset(&Agent::mpScene), 0, &GetMetaClassDescription<Ptr<PtrBase>>);
    d->AddMember(&sMembers[4], "mhAgentProps", offset(&Agent::mhAgentProps), 0,
                 &GetMetaClassDescription<Handle<PropertySet>>);
    d->AddMember(&sMembers[5], "mAgentTransientProps", offset(&Agent::mAgentTransientProps), 0,
                 &GetMetaClassDescription<PropertySet>);
    d->AddMember(&sMembers[6], "mhRuntimeProps", offset(&Agent::mhRuntimeProps), 0,
                 &GetMetaClassDescription<Handle<PropertySet>>);
    d->AddMember(&sMembers[7], "mbHidden", offset(&Agent::mbHidden), 0, &GetMetaClassDescription<bool>);
    d->AddMember(&sMembers[8], "mbReferenced", offset(&Agent::mbReferenced), 0, &GetMetaClassDescription<bool>);
    d->AddMember(&sMembers[9], "mScriptLockCount", offset(&Agent::mScriptLockCount), 0,
                 &GetMetaClassDescription<int32_t>);
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpScriptLock, &MetaOperation_ScriptLock);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpScriptUnlock, &MetaOperation_ScriptUnlock);
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpGetObjectName, &MetaOperation_GetObjectName);
    return d;
}
