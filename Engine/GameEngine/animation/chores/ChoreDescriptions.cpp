// The descriptions of the chore types. Members are listed in the order the
// files store them, which for the chore and its agents is not their order in
// memory; the chore's resource and agent arrays are not members (the chore's
// Serialize writes them as records of their own).
#include <cstddef>
#include <iterator>

#include "animation/chores/Chore.h"
#include "animation/playback/PlaybackLifecycle.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"

namespace {

// Answers through the float the caller passes as user data. ChoreResource::SetResourceName asks
// this way, so a resource that plays a nested chore of length 12 gets mResLength 12. Without user
// data nothing is written and the call still succeeds.
MetaOpResult Chore_GetLength(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pUserData)
        *static_cast<float*>(pUserData) = static_cast<Chore*>(pObj)->mLength;
    return eMetaOp_Succeed;
}

MetaOpResult Chore_SetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pUserData)
        static_cast<Chore*>(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

// Unlike the two operations above, this one stores a null pointer too. The chore then has no cache
// record, a case MetaOperation_LoadDependentResources checks for before it locks.
MetaOpResult Chore_SetHandleObjectInfo(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    static_cast<Chore*>(pObj)->mpHandleObjectInfo = static_cast<HandleObjectInfo*>(pUserData);
    return eMetaOp_Succeed;
}

// Runs `op` on the chore's members, then on every resource and agent; false
// when any call failed.
MetaOpResult ApplyToChoreParts(Chore& chore, MetaClassDescription* choreType, int id, MetaOperation fallback,
                               void* userData)
{
    // The fallback is called directly for the chore itself. Going through PerformMetaOperation
    // with the same id would find the chore's own specialized operation, which leads back here
    // without end. The parts below do go through it, so that a specialized operation of their type
    // is used.
    bool ok = fallback(&chore, choreType, nullptr, userData) != eMetaOp_Fail;
    MetaClassDescription* resourceType = GetMetaClassDescription<ChoreResource>();
    // The call stands left of `&& ok`, so it runs even after an earlier failure. If the second of
    // three resources fails, the third is still visited and the result stays a failure.
    for (const Ptr<ChoreResource>& resource : chore.mResources)
        ok = PerformMetaOperation(resource.get(), resourceType, nullptr, id, fallback, userData) != eMetaOp_Fail && ok;
    MetaClassDescription* agentType = GetMetaClassDescription<ChoreAgent>();
    for (const Ptr<ChoreAgent>& agent : chore.mAgents)
        ok = PerformMetaOperation(agent.get(), agentType, nullptr, id, fallback, userData) != eMetaOp_Fail && ok;
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

// The default operation sees only described members, and the resource and agent arrays are not
// among them, so this reaches them by hand. The same user data goes to the chore and to its parts,
// which lets one caller's state take in the whole chore.
MetaOpResult Chore_ObjectState(void* pObj, MetaClassDescription* type, MetaMemberDescription*, void* pUserData)
{
    return ApplyToChoreParts(*static_cast<Chore*>(pObj), type, eMetaOpObjectState, &MetaOperation_ObjectState,
                             pUserData);
}

// Walks the chore the same way as Chore_ObjectState, so typed objects held by resources and agents
// are reached as well as those in the chore's own members.
MetaOpResult Chore_CollectTyped(void* pObj, MetaClassDescription* type, MetaMemberDescription*, void* pUserData)
{
    return ApplyToChoreParts(*static_cast<Chore*>(pObj), type, eMetaOpCollectTyped, &MetaOperation_CollectTyped,
                             pUserData);
}

// Nothing of a resource is preloaded ahead of time.
MetaOpResult Chore_PreloadAtTime(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

// Succeeds without looking at the agent, which keeps the default operation from walking its
// members. The loading is done per resource, from the chore's operation below.
MetaOpResult ChoreAgent_LoadDependentResources(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

} // namespace

// Goes through mResources only: neither the chore's other members nor its agents are visited. Each
// resource decides for itself what to load, and a disabled one reports success at once.
MetaOpResult Chore::MetaOperation_LoadDependentResources(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                         void* pUserData)
{
    auto* chore = static_cast<Chore*>(pObj);
    // Locked meanwhile, so that loading its resources never unloads the chore.
    HandleObjectInfo* record = chore->mpHandleObjectInfo.get();
    // The record is fetched once into a local, so the lock and the unlock below act on the same
    // one. A chore without a record is loaded without any lock.
    if (record)
        record->ModifyLockCount(1);
    bool ok = true;
    // A failure is remembered but does not end the loop, so control always reaches the unlock
    // below; an early return here would leave the lock count one too high. The size is read again
    // on each turn, so resources appended during loading are covered too.
    for (int i = 0; i < chore->mResources.GetSize(); ++i)
        ok = chore->mResources[i]->LoadDependentResources(pUserData) != eMetaOp_Fail && ok;
    if (record)
        record->ModifyLockCount(-1);
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

// mbSelected is described but flagged as not serialized, so it stays visible to the meta system
// while the stored block holds only the two times, the looping flag and the scale.
MetaClassDescription* ChoreResource::Block::DescribeMetaClass(MetaClassDescription* d)
{
    const MetaMemberRow members[] = {
        {"mStartTime", offsetof(Block, mStartTime), 0, &GetMetaClassDescription<float>},
        {"mEndTime", offsetof(Block, mEndTime), 0, &GetMetaClassDescription<float>},
        {"mbLoopingBlock", offsetof(Block, mbLoopingBlock), 0, &GetMetaClassDescription<bool>},
        {"mScale", offsetof(Block, mScale), 0, &GetMetaClassDescription<float>},
        {"mbSelected", offsetof(Block, mbSelected), eMetaMember_NotSerialized, &GetMetaClassDescription<bool>},
    };
    // Sized from the rows, so a new row needs no second edit. It is static because the description
    // goes on using the members after this function returns, while the rows are only read during
    // the call.
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecyclePlain<Block>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

// The row order is the stored order, so moving a row changes the record's layout. mVersion and
// mbEmbedded have to be among the members, since SerializeRecord uses them right afterwards to
// decide whether an object follows and how its types are read. mpChore and mbRandomSFX have no row
// and are therefore not stored.
MetaClassDescription* ChoreResource::DescribeMetaClass(MetaClassDescription* d)
{
    // MetaMemberOffset takes the place of offsetof here: the class mixes public and private data
    // members, so it is not a standard-layout type, and offsetof is only guaranteed for those.
    const MetaMemberRow members[] = {
        {"mVersion", MetaMemberOffset(&ChoreResource::mVersion), 0, &GetMetaClassDescription<int>},
        {"mResName", MetaMemberOffset(&ChoreResource::mResName), 0, &GetMetaClassDescription<String>},
        {"mResLength", MetaMemberOffset(&ChoreResource::mResLength), 0, &GetMetaClassDescription<float>},
        {"mPriority", MetaMemberOffset(&ChoreResource::mPriority), 0, &GetMetaClassDescription<int>},
        {"mFlags", MetaMemberOffset(&ChoreResource::mFlags), 0, &GetMetaClassDescription<Flags>},
        {"mResourceGroup", MetaMemberOffset(&ChoreResource::mResourceGroup), 0, &GetMetaClassDescription<String>},
        {"mhObject", MetaMemberOffset(&ChoreResource::mhObject), 0, &GetMetaClassDescription<HandleBase>},
        {"mControlAnimation", MetaMemberOffset(&ChoreResource::mControlAnimation), 0,
         &GetMetaClassDescription<Animation>},
        {"mBlocks", MetaMemberOffset(&ChoreResource::mBlocks), 0, &GetMetaClassDescription<DCArray<Block>>},
        {"mbNoPose", MetaMemberOffset(&ChoreResource::mbNoPose), 0, &GetMetaClassDescription<bool>},
        {"mbEmbedded", MetaMemberOffset(&ChoreResource::mbEmbedded), 0, &GetMetaClassDescription<bool>},
        {"mbEnabled", MetaMemberOffset(&ChoreResource::mbEnabled), 0, &GetMetaClassDescription<bool>},
        {"mbIsAgentResource", MetaMemberOffset(&ChoreResource::mbIsAgentResource), 0, &GetMetaClassDescription<bool>},
        {"mbViewGraphs", MetaMemberOffset(&ChoreResource::mbViewGraphs), 0, &GetMetaClassDescription<bool>},
        {"mbViewEmptyGraphs", MetaMemberOffset(&ChoreResource::mbViewEmptyGraphs), 0, &GetMetaClassDescription<bool>},
        {"mbViewProperties", MetaMemberOffset(&ChoreResource::mbViewProperties), 0, &GetMetaClassDescription<bool>},
        {"mbViewResourceGroups", MetaMemberOffset(&ChoreResource::mbViewResourceGroups), 0,
         &GetMetaClassDescription<bool>},
        {"mResourceProperties", MetaMemberOffset(&ChoreResource::mResourceProperties), 0,
         &GetMetaClassDescription<PropertySet>},
        {"mResourceGroupInclude", MetaMemberOffset(&ChoreResource::mResourceGroupInclude), 0,
         &GetMetaClassDescription<Map<String, float>>},
        {"mAAStatus", MetaMemberOffset(&ChoreResource::mAAStatus), eMetaMember_EnumValues,
         &GetMetaClassDescription<int>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    static MetaOperationDescription sSerialize;
    d->mLifecycle = &MetaLifecycle<ChoreResource>::kTable;
    // Inside this class the unqualified name means ChoreResource::MetaOperation_Serialize, not the
    // global default. SerializeRecord calls the global one with `::` to handle the rows above;
    // calling the specialized one there would recurse.
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &MetaOperation_Serialize);
    d->AddMembers(sMembers, members);
    return d;
}

MetaClassDescription* ActorAgentBinding::DescribeMetaClass(MetaClassDescription* d)
{
    // The size is written out by hand and has to grow with each AddMember call below.
    static MetaMemberDescription sMembers[2];
    d->mLifecycle = &MetaLifecyclePlain<ActorAgentBinding>::kTable;
    d->AddMember(&sMembers[0], "mActorName", offsetof(ActorAgentBinding, mActorName), 0,
                 &GetMetaClassDescription<Symbol>);
    d->AddMember(&sMembers[1], "mAgentName", offsetof(ActorAgentBinding, mAgentName), 0,
                 &GetMetaClassDescription<Symbol>);
    return d;
}

// Holds Strings, so it uses the full lifecycle table rather than the plain one that serves Block
// and ActorAgentBinding.
MetaClassDescription* ChoreAgent::Attachment::DescribeMetaClass(MetaClassDescription* d)
{
    const MetaMemberRow members[] = {
        {"mbDoAttach", MetaMemberOffset(&Attachment::mbDoAttach), 0, &GetMetaClassDescription<bool>},
        {"mAttachTo", MetaMemberOffset(&Attachment::mAttachTo), 0, &GetMetaClassDescription<String>},
        {"mAttachToNode", MetaMemberOffset(&Attachment::mAttachToNode), 0, &GetMetaClassDescription<String>},
        {"mAttachPos", MetaMemberOffset(&Attachment::mAttachPos), 0, &GetMetaClassDescription<Vector3>},
        {"mAttachQuat", MetaMemberOffset(&Attachment::mAttachQuat), 0, &GetMetaClassDescription<Quaternion>},
        {"mbAttachPreserveWorldPos", MetaMemberOffset(&Attachment::mbAttachPreserveWorldPos), 0,
         &GetMetaClassDescription<bool>},
        {"mbLeaveAttachedWhenComplete", MetaMemberOffset(&Attachment::mbLeaveAttachedWhenComplete), 0,
         &GetMetaClassDescription<bool>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<Attachment>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

// mAABinding is stored last although it comes before mFlags in memory. mpChore has no row, so an
// agent that has just been read knows no chore until SetChore is called, and its lookups by name
// find nothing until then.
MetaClassDescription* ChoreAgent::DescribeMetaClass(MetaClassDescription* d)
{
    const MetaMemberRow members[] = {
        {"mAgentName", MetaMemberOffset(&ChoreAgent::mAgentName), 0, &GetMetaClassDescription<String>},
        {"mFlags", MetaMemberOffset(&ChoreAgent::mFlags), 0, &GetMetaClassDescription<Flags>},
        {"mResources", MetaMemberOffset(&ChoreAgent::mResources), 0, &GetMetaClassDescription<DCArray<int>>},
        {"mAttachment", MetaMemberOffset(&ChoreAgent::mAttachment), 0, &GetMetaClassDescription<Attachment>},
        {"mAABinding", MetaMemberOffset(&ChoreAgent::mAABinding), 0, &GetMetaClassDescription<ActorAgentBinding>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    static MetaOperationDescription sLoadDependents;
    d->mLifecycle = &MetaLifecycle<ChoreAgent>::kTable;
    d->InstallSpecializedOperation(&sLoadDependents, eMetaOpLoadDependentResources, &ChoreAgent_LoadDependentResources);
    d->AddMembers(sMembers, members);
    return d;
}

MetaClassDescription* Chore::EnumExtentsMode::DescribeMetaClass(MetaClassDescription* d)
{
    // Names and values are paired by position, and the count passed on is that of kNames. A new
    // mode needs an entry at the same place in both arrays.
    static constexpr const char* kNames[] = {"eLangRes", "eSpillout"};
    static constexpr int32_t kValues[] = {eLangRes, eSpillout};
    static MetaEnumDescription sNames[std::size(kNames)];
    EnumWrapperDescriber<EnumExtentsMode>::Describe(d, sNames, kNames, kValues, int(std::size(kNames)));
    return d;
}

// Only lasting state has a row. The cache record pointer and the count of playback holds belong to
// the running game and are left out, so reading a chore does not touch them.
MetaClassDescription* Chore::DescribeMetaClass(MetaClassDescription* d)
{
    const MetaMemberRow members[] = {
        {"mName", MetaMemberOffset(&Chore::mName), 0, &GetMetaClassDescription<String>},
        {"mFlags", MetaMemberOffset(&Chore::mFlags), 0, &GetMetaClassDescription<Flags>},
        {"mLength", MetaMemberOffset(&Chore::mLength), 0, &GetMetaClassDescription<float>},
        {"mNumResources", MetaMemberOffset(&Chore::mNumResources), 0, &GetMetaClassDescription<int>},
        {"mNumAgents", MetaMemberOffset(&Chore::mNumAgents), 0, &GetMetaClassDescription<int>},
        {"mEditorProps", MetaMemberOffset(&Chore::mEditorProps), 0, &GetMetaClassDescription<PropertySet>},
        {"mChoreSceneFile", MetaMemberOffset(&Chore::mChoreSceneFile), 0, &GetMetaClassDescription<String>},
        {"mRenderDelay", MetaMemberOffset(&Chore::mRenderDelay), 0, &GetMetaClassDescription<int>},
        {"mSynchronizedToLocalization", MetaMemberOffset(&Chore::mSynchronizedToLocalization), 0,
         &GetMetaClassDescription<Symbol>},
        {"mDependencies", MetaMemberOffset(&Chore::mDependencies), 0, &GetMetaClassDescription<DependencyLoader<1>>},
        {"mToolProps", MetaMemberOffset(&Chore::mToolProps), 0, &GetMetaClassDescription<ToolProps>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    // One slot for each operation installed below, indices 0 to 8. Another operation needs a
    // larger array and a slot of its own, because a slot describes a single operation.
    static MetaOperationDescription sOperations[9];
    d->mExtension = "chore";
    d->mLifecycle = &PlaybackLifecycle<Chore>::kTable;
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpGetLength, &Chore_GetLength);
    // Resolves to the chore's own static method defined above, not to the global default of the
    // same name.
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpLoadDependentResources,
                                   &MetaOperation_LoadDependentResources);
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpSetObjectName, &Chore_SetObjectName);
    d->InstallSpecializedOperation(&sOperations[3], eMetaOpObjectState, &Chore_ObjectState);
    d->InstallSpecializedOperation(&sOperations[4], eMetaOpSerialize, &MetaOperation_Serialize);
    d->InstallSpecializedOperation(&sOperations[5], eMetaOpSetHandleObjectInfo, &Chore_SetHandleObjectInfo);
    d->InstallSpecializedOperation(&sOperations[6], eMetaOpCollectTyped, &Chore_CollectTyped);
    d->InstallSpecializedOperation(&sOperations[7], eMetaOpPreloadAtTime, &Chore_PreloadAtTime);
    d->InstallSpecializedOperation(&sOperations[8], eMetaOpPlayOnAgent, &Chore::MetaOperation_AddToChoreAgentInst);
    d->AddMembers(sMembers, members);
    return d;
}
