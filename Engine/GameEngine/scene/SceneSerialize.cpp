/*
 * Describes scenes and their agent records to the meta system and moves them to and from streams.
 * A scene goes out as its described members followed by a record count and the records, each
 * record passing through SerializeAgentInfo. On a read the records are first gathered in the
 * scene's list, and only when all of that has succeeded are they indexed by name and the transient
 * ones dropped; a failure in the record part leaves the scene with no records. The lifecycle
 * tables decide what making, copying and destroying through a description means for a scene, a
 * record and a record list.
 */
#include <new>
#include <type_traits>

#include "core/console/ConsoleBase.h"
#include "core/memory/Heap.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "scene/SceneDescriptions.h"

namespace {

// The least a record can take in a stream: its name's length word and the
// first word of its scene set. Bounds a read count before any record is made.
constexpr int64_t kMinRecordBytes = 8;

// Offsets of Scene members, measured on one scene that is never destroyed:
// a destroyed scene would run a shutdown, which reaches other subsystems.
const Scene& OffsetProbe()
{
    // Raw storage with a placement new: the static is only a pointer, so no destructor is
    // registered for the scene at exit. It is built on the first call and shared by every offset
    // measured afterwards.
    alignas(Scene) static unsigned char storage[sizeof(Scene)];
    static const Scene* const probe = new (storage) Scene;
    return *probe;
}

template <class M>
uint32_t SceneMemberOffset(M Scene::*member)
{
    const Scene& probe = OffsetProbe();
    return uint32_t(reinterpret_cast<const char*>(&(probe.*member)) - reinterpret_cast<const char*>(&probe));
}

// A look setting: stored as a member of the scene itself.
template <class M>
uint32_t SceneMemberOffset(M SceneLook::*member)
{
    // The distance is taken from the start of the scene, not of mLook, because the description is
    // applied to a Scene pointer. If mLook stood at 200 and the setting at 8 within it, the result
    // would be 208.
    const Scene& probe = OffsetProbe();
    return uint32_t(reinterpret_cast<const char*>(&(probe.mLook.*member)) - reinterpret_cast<const char*>(&probe));
}

// Goes through the description and not straight to the default routine, so that the operation
// installed for records, SerializeAgentInfo, is the one that runs. The default is passed along as
// the fallback.
MetaOpResult SerializeRecord(Scene::AgentInfo* record, MetaStream& stream)
{
    return PerformMetaOperation(record, GetMetaClassDescription<Scene::AgentInfo>(), nullptr, eMetaOpSerialize,
                                &MetaOperation_Serialize, &stream);
}

bool WriteRecords(Scene& scene, MetaStream& stream)
{
    // The count goes first as four bytes, which is what ReadRecords expects. It must match the
    // number of records that follow, so the list may not change during the write.
    uint32_t count = uint32_t(scene.mAgentList.GetCount());
    stream.WriteData(&count, 4);
    for (Scene::AgentInfo* record = scene.mAgentList.GetHead(); record; record = Scene::AgentInfoList::Next(record))
        SerializeRecord(record, stream);
    return true;
}

// Records are made one by one as they are read; a count the block cannot
// hold, or a record that cannot be read, fails the read. A stream that had
// already failed in the members is read on as far as it goes.
bool ReadRecords(Scene& scene, MetaStream& stream, bool failedBefore)
{
    uint32_t count = 0;
    if (stream.ReadData(&count, 4) != 4) {
        ConsolePrintf(0, nullptr, "Scene \"%s\": the agent record count of \"%s\" cannot be read.\n",
                      scene.mName.c_str(), stream.GetFileName().c_str());
        return false;
    }
    // The product is taken in 64 bits, so a huge count cannot wrap round and pass. With 20 bytes
    // left, a count of 2 needs at least 16 and goes on, while 3 needs 24 and is refused before
    // anything is allocated.
    if (int64_t(count) * kMinRecordBytes > stream.GetBytesLeftInBlock()) {
        ConsolePrintf(0, nullptr, "Scene \"%s\": %u agent records do not fit their block in \"%s\".\n",
                      scene.mName.c_str(), count, stream.GetFileName().c_str());
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        Scene::AgentInfo* record = Scene::AgentInfo::Create();
        if (!record)
            return false;
        // The record joins the list before it is read, so that a half-read one is already owned by
        // the scene and goes with the others when the caller deletes the records after a failure.
        scene.mAgentList.PushBack(record);
        const bool read = SerializeRecord(record, stream) != eMetaOp_Fail;
        // When the stream had failed earlier its state says nothing about this record, so neither
        // check is made and the loop runs to the full count. Otherwise the stream is asked as
        // well, since a record may report success while the stream has gone bad.
        if (!failedBefore && (!read || stream.HasFailed())) {
            ConsolePrintf(0, nullptr, "Scene \"%s\": agent record %u of %u cannot be read from \"%s\".\n",
                          scene.mName.c_str(), i + 1, count, stream.GetFileName().c_str());
            return false;
        }
    }
    return true;
}

void IndexRecordsAndDropTransient(Scene& scene)
{
    // Indexing waits until the records are read, because the key comes from the name, which a
    // fresh record does not have yet. If two records share a key, the second stays in the list but
    // out of the index.
    for (Scene::AgentInfo* record = scene.mAgentList.GetHead(); record; record = Scene::AgentInfoList::Next(record))
        scene.mAgentInfoSet.insert_unique(*record);
    for (Scene::AgentInfo* record = scene.mAgentList.GetHead(); record;) {
        // Taken before the record may be destroyed, as its link to the next one dies with it.
        Scene::AgentInfo* next = Scene::AgentInfoList::Next(record);
        if (record->IsTransient()) {
            scene.mAgentList.Remove(record);
            Scene::AgentInfo::Destroy(record);
        }
        record = next;
    }
}

MetaOpResult SerializeAgentInfo(void* pObj, MetaClassDescription* pClassDescription,
                                MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* record = static_cast<Scene::AgentInfo*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    // Only the record's own values are written: the sets it draws from in
    // the scenes it references are taken off for the write and put back.
    const bool borrowed = stream->IsWriting() && record->mhReferenceScene.GetObject();
    // Stays empty when reading or when no referenced scene is loaded, and the restore below then
    // has nothing to put back.
    Scene::SavedParentLists saved;
    if (borrowed)
        saved = Scene::DetachReferenceParentsForWrite(record);
    const MetaOpResult result = MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, pUserData);
    // The symbol is not among the described members, so it is rebuilt from the name here. A read
    // depends on this: the scene indexes the record afterwards.
    record->mAgentNameSymbol = Symbol(record->mAgentName);
    // Runs whatever the result was, so a failed write does not leave the record cut off from the
    // sets it draws from.
    Scene::RestoreParentLists(saved);
    return result;
}

MetaOpResult AgentInfoListObjectState(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* list = static_cast<Scene::AgentInfoList*>(pObj);
    bool ok = true;
    // The operation stands to the left of the && so that it still runs for the records after a
    // failed one. With the operands swapped, the first failure would skip the rest.
    for (Scene::AgentInfo* record = list->GetHead(); record; record = Scene::AgentInfoList::Next(record))
        ok = PerformMetaOperation(record, GetMetaClassDescription<Scene::AgentInfo>(), nullptr, eMetaOpObjectState,
                                  &MetaOperation_ObjectState, pUserData) != eMetaOp_Fail &&
             ok;
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

// Records live on the tracked heap and come out empty; a copy takes every
// field but stays outside any scene's index.
struct AgentInfoLifecycle {
    static void* New() { return Scene::AgentInfo::Create(); }
    static void Delete(void* object) { Scene::AgentInfo::Destroy(static_cast<Scene::AgentInfo*>(object)); }
    static void Construct(void* address)
    {
        if (address)
            new (address) Scene::AgentInfo();
    }
    static void CopyConstruct(void* address, const void* source)
    {
        if (!address || !source)
            return;
        const auto& from = *static_cast<const Scene::AgentInfo*>(source);
        auto* copy = new (address) Scene::AgentInfo();
        // The agent pointer is set apart from the values that CopyValuesFrom takes over.
        copy->mpAgent = from.mpAgent;
        copy->CopyValuesFrom(from);
    }
    static void Destroy(void* object)
    {
        // Only the destructor runs, since the memory belongs to whoever supplied the address;
        // Delete is the entry that also gives up the memory.
        if (object)
            static_cast<Scene::AgentInfo*>(object)->~SceneAgentInfo();
    }
    static constexpr MetaLifecycleTable kTable = {&New, &Delete, &Construct, &CopyConstruct, &Destroy, nullptr};
};

// The record list's head is a plain value that owns none of its records (the
// scene deletes them). A copy is an empty head: two heads over the same
// records would break both lists.
struct AgentInfoListLifecycle {
    static void* New()
    {
        void* memory = Heap::Alloc(sizeof(Scene::AgentInfoList));
        // A failed allocation gives null, and no head is constructed on it.
        return memory ? new (memory) Scene::AgentInfoList() : nullptr;
    }
    static void Construct(void* address)
    {
        if (address)
            new (address) Scene::AgentInfoList();
    }
    // The source is ignored on purpose, and the new head starts with no records.
    static void CopyConstruct(void* address, const void*) { Construct(address); }
    // There is nothing to release: the records are not the head's, and the describer asserts that
    // the head itself is trivially destructible.
    static void Destroy(void*) {}
    static constexpr MetaLifecycleTable kTable = {
        &New, &MetaLifecyclePlainDelete, &Construct, &CopyConstruct, &Destroy, nullptr};
};

// A scene is never copied: a copy made through the description is a new,
// empty scene, as Construct makes.
struct SceneLifecycle : MetaLifecycle<Scene> {
    // Hides the inherited version for the table below, which has to name this struct's function to
    // take effect.
    static void CopyConstruct(void* address, const void*) { Construct(address); }
    static constexpr MetaLifecycleTable kTable = {&New, &Delete, &Construct, &CopyConstruct, &Destroy, nullptr};
};

} // namespace

void MetaClassDescriber<Scene::AgentInfoList>::Describe(MetaClassDescription* d)
{
    static MetaOperationDescription sObjectState;
    // AgentInfoListLifecycle::Destroy does nothing, which holds only while the head needs no
    // destructor. A member that needs one stops the build here.
    static_assert(std::is_trivially_destructible_v<Scene::AgentInfoList>);
    // Keeps the default member walk off the list. Its records are written by the scene's own
    // serialize operation, count first.
    d->mFlags |= eMetaClass_NotSerialized;
    d->mLifecycle = &AgentInfoListLifecycle::kTable;
    d->InstallSpecializedOperation(&sObjectState, eMetaOpObjectState, &AgentInfoListObjectState);
}

void MetaClassDescriber<SceneAgentInfo>::Describe(MetaClassDescription* d)
{
    // Static, because the description is handed the addresses of these entries and they have to
    // outlive this call.
    static MetaMemberDescription sMembers[3];
    static MetaOperationDescription sSerialize;
    d->mLifecycle = &AgentInfoLifecycle::kTable;
    d->AddMember(&sMembers[0], "mpAgent", MetaMemberOffset(&SceneAgentInfo::mpAgent), 0,
                 &GetMetaClassDescription<Ptr<PtrBase>>);
    d->AddMember(&sMembers[1], "mAgentName", MetaMemberOffset(&SceneAgentInfo::mAgentName), 0,
                 &GetMetaClassDescription<String>);
    d->AddMember(&sMembers[2], "mAgentSceneProps", MetaMemberOffset(&SceneAgentInfo::mAgentSceneProps), 0,
                 &GetMetaClassDescription<PropertySet>);
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &SerializeAgentInfo);
}

MetaOpResult Scene::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                            MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* scene = static_cast<Scene*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    // Checked before the members are touched, as every later step uses the stream.
    if (!stream)
        return eMetaOp_Fail;
    // Member mismatches show in the stream's state; the records still follow.
    ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, pUserData);
    // Remembered so that a failure in the members can be told from one in the records. The first
    // is tolerated and the records are kept; only a new failure throws them away.
    const bool failedBefore = stream->HasFailed();

    // Writing always puts the records in a block, but a stream being read may come without member
    // blocks, and then no block may be opened. The same flag decides the closing, so the two calls
    // stay paired.
    const bool blocked = stream->IsWriting() || stream->HasMemberBlocks();
    // Opened for writes as well as reads, and closed on the one path below before any return, so a
    // failed read cannot leave a property set load open.
    PropertySet::BeginLoad();
    if (blocked)
        stream->BeginBlock();
    const bool ok = stream->IsWriting() ? WriteRecords(*scene, *stream) : ReadRecords(*scene, *stream, failedBefore);
    if (blocked)
        stream->EndBlock();
    PropertySet::EndLoad();
    if (stream->IsWriting())
        return eMetaOp_Succeed;

    // Two ways to fail: ReadRecords gave up, or it finished and the stream turned bad in a
    // member-clean read, for instance while closing the block. A stream that had failed before
    // gets through here if its records were read to the end.
    if (!ok || (!failedBefore && stream->HasFailed())) {
        // Never a half-read record list: the scene keeps no records.
        if (ok)
            ConsolePrintf(0, nullptr, "Scene \"%s\": the agent records of \"%s\" cannot be read.\n",
                          scene->mName.c_str(), stream->GetFileName().c_str());
        // Marks the stream too, so that a caller looking at its state and not at the result sees
        // the failure, even when only the count was out of range.
        stream->SetFailed();
        scene->DeleteAllAgentInfos();
        return eMetaOp_Fail;
    }
    // Comes after the failure check, so that the index is never filled with records about to be
    // deleted.
    IndexRecordsAndDropTransient(*scene);
    return eMetaOp_Succeed;
}

// A scene has no length of its own and reports a fixed 1.0; a null result pointer is accepted and
// simply gets no value.
MetaOpResult Scene::MetaOperation_GetLength(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pUserData)
        *static_cast<float*>(pUserData) = 1.0f;
    return eMetaOp_Succeed;
}

MetaOpResult Scene::MetaOperation_SetupChoreResource(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

// Passes the preload request on to each record's scene property set. Results are not collected, so
// a set that does not handle the request does not stop the walk or change the answer.
MetaOpResult Scene::MetaOperation_WalkHandles(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                              void* pUserData)
{
    auto* scene = static_cast<Scene*>(pObj);
    for (AgentInfo* record = scene->mAgentList.GetHead(); record; record = AgentInfoList::Next(record))
        PerformMetaOperation(&record->mAgentSceneProps, GetMetaClassDescription<PropertySet>(), nullptr,
                             eMetaOpPreloadAtTime, &MetaOperation_NotImplemented, pUserData);
    return eMetaOp_Succeed;
}

MetaOpResult Scene::MetaOperation_SetHandleObjectInfo(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                      void* pUserData)
{
    // Stored as given, so passing null clears the link.
    static_cast<Scene*>(pObj)->mpCacheInfo = static_cast<HandleObjectInfo*>(pUserData);
    return eMetaOp_Succeed;
}

MetaOpResult Scene::MetaOperation_SetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                void* pUserData)
{
    // Without a name to copy, the scene keeps its present one and the call still succeeds.
    if (pUserData)
        static_cast<Scene*>(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

// The caller must pass a String to receive the name; the prefix tells scenes from other kinds of
// object.
MetaOpResult Scene::MetaOperation_GetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                void* pUserData)
{
    *static_cast<String*>(pUserData) = String("Scene: ") + static_cast<Scene*>(pObj)->mName;
    return eMetaOp_Succeed;
}

MetaClassDescription* Scene::DescribeMetaClass(MetaClassDescription* d)
{
    // Rows with flag 0 are left open to serialization. Time scale and active state are described
    // but not stored, and mAgentList is marked the same way because its records follow the members
    // separately. Look settings are measured through the SceneLook overload.
    const MetaMemberRow members[] = {
        {"mTimeScale", SceneMemberOffset(&Scene::mTimeScale), eMetaMember_NotSerialized,
         &GetMetaClassDescription<float>},
        {"mbActive", SceneMemberOffset(&Scene::mbActive), eMetaMember_NotSerialized, &GetMetaClassDescription<bool>},
        {"mbHidden", SceneMemberOffset(&Scene::mbHidden), 0, &GetMetaClassDescription<bool>},
        {"mName", SceneMemberOffset(&Scene::mName), 0, &GetMetaClassDescription<String>},
        {"mAgentList", SceneMemberOffset(&Scene::mAgentList), eMetaMember_NotSerialized,
         &GetMetaClassDescription<AgentInfoList>},
        {"mReferencedScenes", SceneMemberOffset(&Scene::mReferencedScenes), 0,
         &GetMetaClassDescription<DCArray<HandleLock<Scene>>>},
        {"mbAfterEffectEnabled", SceneMemberOffset(&SceneLook::mbAfterEffectEnabled), 0,
         &GetMetaClassDescription<bool>},
        {"mGlowClearColor", SceneMemberOffset(&SceneLook::mGlowClearColor), 0, &GetMetaClassDescription<Color>},
        {"mb2DShadowEnabled", SceneMemberOffset(&SceneLook::mb2DShadowEnabled), 0, &GetMetaClassDescription<bool>},
        {"m2DShadowSize", SceneMemberOffset(&SceneLook::m2DShadowSize), 0, &GetMetaClassDescription<float>},
        {"m2DShadowCIntensity", SceneMemberOffset(&SceneLook::m2DShadowCIntensity), 0, &GetMetaClassDescription<float>},
        {"m2DShadowBIntensity", SceneMemberOffset(&SceneLook::m2DShadowBIntensity), 0, &GetMetaClassDescription<float>},
        {"m2DShadowZMin", SceneMemberOffset(&SceneLook::m2DShadowZMin), 0, &GetMetaClassDescription<float>},
        {"m2DShadowZMax", SceneMemberOffset(&SceneLook::m2DShadowZMax), 0, &GetMetaClassDescription<float>},
        {"mFXColorActive", SceneMemberOffset(&SceneLook::mFXColorActive), 0, &GetMetaClassDescription<bool>},
        {"mFXColor", SceneMemberOffset(&SceneLook::mFXColor), 0, &GetMetaClassDescription<Color>},
        {"mFXColorOpacity", SceneMemberOffset(&SceneLook::mFXColorOpacity), 0, &GetMetaClassDescription<float>},
        {"mFXLevelsActive", SceneMemberOffset(&SceneLook::mFXLevelsActive), 0, &GetMetaClassDescription<bool>},
        {"mFXLevelsBlack", SceneMemberOffset(&SceneLook::mFXLevelsBlack), 0, &GetMetaClassDescription<float>},
        {"mFXLevelsWhite", SceneMemberOffset(&SceneLook::mFXLevelsWhite), 0, &GetMetaClassDescription<float>},
        {"mFXLevelsIntensity", SceneMemberOffset(&SceneLook::mFXLevelsIntensity), 0, &GetMetaClassDescription<float>},
    };
    // Sized from the rows, so adding a row needs no second edit; the operations array below has a
    // fixed size and must grow by hand.
    static MetaMemberDescription sMembers[std::size(members)];
    static MetaOperationDescription sOperations[7];
    d->mExtension = "scene";
    d->mLifecycle = &SceneLifecycle::kTable;
    d->AddMembers(sMembers, members);
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &MetaOperation_Serialize);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpGetLength, &MetaOperation_GetLength);
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpSetObjectName, &MetaOperation_SetObjectName);
    d->InstallSpecializedOperation(&sOperations[3], eMetaOpGetObjectName, &MetaOperation_GetObjectName);
    d->InstallSpecializedOperation(&sOperations[4], eMetaOpSetHandleObjectInfo, &MetaOperation_SetHandleObjectInfo);
    d->InstallSpecializedOperation(&sOperations[5], eMetaOpSetupChoreResource, &MetaOperation_SetupChoreResource);
    // Installed under the same operation that the walk sends on to the property sets, so one
    // preload request reaches the scene and then its records.
    d->InstallSpecializedOperation(&sOperations[6], eMetaOpPreloadAtTime, &MetaOperation_WalkHandles);
    return d;
}
