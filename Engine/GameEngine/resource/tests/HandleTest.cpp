/*
 * Checks handles, handle locks and Ptr by exact numbers: reference and lock counts, ordering,
 * serialized bytes, conversions and the contents of their descriptions. The Handles tests take
 * cached records from the fixture's mpCache, while records made with HandleObjectInfo::Create
 * stand outside the cache and are swept with DeleteUnreferenced once no handle holds them.
 * Operations run by number through RunOp, and Serialized captures what a write puts on a memory
 * stream. Many handles live in inner blocks because their destruction is part of what is counted,
 * so moving one out of its block changes the expectations that follow.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/checksum/CRC32.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaStreamMemory.h"
#include "resource/Handle.h"
#include "resource/HandleLock.h"
#include "resource/Ptr.h"
#include "ResourceTestSupport.h"

namespace resource_test {
namespace {

using Handles = ResourceTest;
using Bytes = std::vector<uint8_t>;

MetaOpResult RunOp(void* object, MetaClassDescription* type, int id, void* userData)
{
    return PerformMetaOperation(object, type, nullptr, id, nullptr, userData);
}

// A stream made without data is written to; the tests that read build theirs from bytes. The
// result code is dropped, so a failed write shows up as wrong bytes.
Bytes Serialized(void* object, MetaClassDescription* type)
{
    MetaStreamMemory stream;
    RunOp(object, type, eMetaOpSerialize, &stream);
    return stream.GetBytes();
}

// ---- counting -----------------------------------------------------------------

TEST_F(Handles, CopiesAssignmentsAndSelfAssignmentKeepCountsRight)
{
    HandleObjectInfo* record = mpCache->GetOrCreateObject(String("count.tres"), nullptr);
    // The record starts at 1 before any handle exists; the counts below are this one plus the
    // handles that name it at that moment.
    ASSERT_EQ(record->mHandleCount, 1);
    {
        Handle<Item> a(record);
        EXPECT_EQ(record->mHandleCount, 2);
        Handle<Item> b = a;
        EXPECT_EQ(record->mHandleCount, 3);
        a = a;
        // The cast picks HandleBase's assignment instead of Handle<Item>'s, so both get the
        // self-assignment case.
        static_cast<HandleBase&>(b) = b;
        EXPECT_EQ(record->mHandleCount, 3);
        b.Clear();
        EXPECT_EQ(record->mHandleCount, 2);
        b = record;
        // `a` already names this record, so the step from 2 to 3 comes from `b` alone.
        a.SetObjectInfo(record);
        EXPECT_EQ(record->mHandleCount, 3);
    }
    EXPECT_EQ(record->mHandleCount, 1);
}

TEST_F(Handles, SelfAssignmentOfTheOnlyHandleKeepsAnUncachedRecordAlive)
{
    // No cache holds this record, so the handle below has the sole reference. Releasing before
    // adding would take the count through 0, where a record may be swept.
    HandleObjectInfo* record = HandleObjectInfo::Create(String("solo"), nullptr, nullptr);
    HandleBase only(record);
    only = only;
    EXPECT_EQ(record->mHandleCount, 1);
    only.Clear();
    // The sweep takes no record as argument, so its total may include others besides this one.
    EXPECT_GE(HandleObjectInfo::DeleteUnreferenced(), 1);
}

TEST_F(Handles, EmptyHandleAnswersForNothing)
{
    // Queries on a handle without a record answer null, empty or false, so callers need not test
    // for a record first.
    HandleBase empty;
    EXPECT_EQ(empty.GetObject(), nullptr);
    EXPECT_FALSE(empty.HasObject());
    EXPECT_EQ(empty.GetObjectName(), "");
    EXPECT_EQ(empty.GetTypeDescription(), nullptr);
    EXPECT_FALSE(empty.IsLoaded());
    EXPECT_FALSE(empty.HasLoadFailed());
    EXPECT_FALSE(empty.IsLoadable());
    EXPECT_FALSE(empty.IsNotUnloaded());
    EXPECT_FALSE(empty.QuickSave());
    EXPECT_FALSE(empty.Reload(String()));
}

TEST_F(Handles, RecordWithAnEmptyNameNeverLoads)
{
    HandleObjectInfo* record = HandleObjectInfo::Create(String(), GetMetaClassDescription<Item>(), nullptr);
    // Marked loadable and not yet loaded, the record has its empty name as the reason to refuse.
    record->mFlags |= HandleObjectInfo::eLoadable | HandleObjectInfo::eUnloaded;
    {
        HandleBase handle(record);
        mCapture.Clear();
        EXPECT_EQ(handle.GetObject(), nullptr);
        // The refusal is silent: nothing may reach the captured output.
        EXPECT_TRUE(mCapture.Lines().empty()) << mCapture.Text();
        EXPECT_EQ(record->mLastUseFrame, 100);
    }
    // Runs after the block because the handle's reference has to be gone before the record can be
    // swept.
    HandleObjectInfo::DeleteUnreferenced();
}

TEST_F(Handles, WithoutACacheANamedHandleIsEmpty)
{
    // With no cache to ask, a name cannot be turned into a record and the handle stays empty
    // instead of failing.
    mpCache.reset();
    Handle<Item> handle(String("nowhere.tres"));
    EXPECT_EQ(handle.GetHandleObjectInfo(), nullptr);
    // Puts a cache back for whatever runs after the test body.
    mpCache = std::make_unique<ObjCacheMgr>();
}

// ---- equality and order -------------------------------------------------------

TEST_F(Handles, EqualityRules)
{
    HandleObjectInfo* first = AddLoaded("first.tres", 1);
    // A second record that shares the first one's object, to separate equality of objects from
    // equality of records.
    HandleObjectInfo* twin = HandleObjectInfo::Create(String("twin"), nullptr, first->mpObject);
    HandleObjectInfo* unloaded = mpCache->GetOrCreateObject(String("unloaded.tres"), nullptr);
    HandleObjectInfo* other = mpCache->GetOrCreateObject(String("other.tres"), nullptr);
    {
        const HandleBase empty, alsoEmpty;
        const HandleBase a(first), sameObject(twin), u1(unloaded), u2(unloaded), o(other);
        struct Case {
            const HandleBase& x;
            const HandleBase& y;
            bool equal;
        };
        // A shared object makes handles equal across two records. Without an object the record
        // decides: `u1` and `u2` are equal, while `u1` and `o` differ although neither has an
        // object.
        const Case cases[] = {
            {empty, alsoEmpty, true}, {empty, a, false}, {a, empty, false}, {a, sameObject, true},
            {u1, u2, true},           {u1, o, false},    {a, u1, false},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(c.x == c.y, c.equal);
            EquivalenceRequest request;
            request.mpOther = &c.y;
            // The operation must agree with operator==. It reports success for unequal handles
            // too; the answer is in mbEqual.
            EXPECT_EQ(RunOp(const_cast<HandleBase*>(&c.x), GetMetaClassDescription<HandleBase>(), eMetaOpEquivalence,
                            &request),
                      eMetaOp_Succeed);
            EXPECT_EQ(request.mbEqual, c.equal);
        }
    }
    // The object is still in use by `first`, so it is detached before the twin is swept.
    twin->mpObject = nullptr;
    HandleObjectInfo::DeleteUnreferenced();
}

TEST_F(Handles, MapsAndSetsKeyedByHandlesListEmptyHandlesFirst)
{
    Map<Handle<Item>, int> map;
    map[Handle<Item>(String("Zebra.tres"))] = 1;
    map[Handle<Item>(String("apple.tres"))] = 2;
    map[Handle<Item>()] = 3;
    map[Handle<Item>(String("APPLE.tres"))] = 4; // the same record
    std::vector<std::string> keys;
    for (const auto& [key, value] : map)
        keys.push_back(key.GetObjectName().ToStdString());
    // Four writes leave three keys: "APPLE.tres" replaced the 2 of "apple.tres" with 4. Zebra went
    // in first but is listed last, so the order follows names and not insertion.
    EXPECT_EQ(keys, (std::vector<std::string>{"", "apple.tres", "zebra.tres"}));
    EXPECT_EQ(map.begin()->second, 3);
    EXPECT_EQ(std::next(map.begin())->second, 4);

    Set<Handle<Item>> set;
    set.insert(Handle<Item>(String("b.tres")));
    set.insert(Handle<Item>());
    set.insert(Handle<Item>(String("a.tres")));
    EXPECT_EQ(set.begin()->GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(std::next(set.begin())->GetObjectName(), "a.tres");

    // Handles also compare with a plain String by name, and an empty handle sorts below "a".
    EXPECT_TRUE(Handle<Item>() < String("a"));
    EXPECT_TRUE(Handle<Item>(String("b.tres")) >= String("a"));
}

// ---- reflection of handles --------------------------------------------------------

TEST_F(Handles, SerializedFormOfEmptyAndNamedHandles)
{
    MetaClassDescription* base = GetMetaClassDescription<HandleBase>();
    MetaClassDescription* typed = GetMetaClassDescription<Handle<Item>>();
    HandleBase empty;
    // No record is written as a name of length zero: four zero bytes and no characters.
    EXPECT_EQ(Serialized(&empty, base), (Bytes{0, 0, 0, 0}));
    Handle<Item> emptyTyped;
    EXPECT_EQ(Serialized(&emptyTyped, typed), (Bytes{0, 0, 0, 0}));

    Handle<Item> named(String("Ab.tres"));
    // A little-endian 32-bit length of 7, then the lower-cased name without a terminator. The type
    // is not part of the bytes, which is why both descriptions give the same result.
    const Bytes expected{7, 0, 0, 0, 'a', 'b', '.', 't', 'r', 'e', 's'};
    EXPECT_EQ(Serialized(&named, base), expected);
    EXPECT_EQ(Serialized(&named, typed), expected);

    // A record made at run time (not the cache's): only the typed form names it.
    HandleObjectInfo* loose = HandleObjectInfo::Create(String("made.tres"), GetMetaClassDescription<Item>(), nullptr);
    {
        Handle<Item> runtime(loose);
        EXPECT_EQ(Serialized(&runtime, base), (Bytes{0, 0, 0, 0}));
        EXPECT_EQ(Serialized(&runtime, typed), (Bytes{9, 0, 0, 0, 'm', 'a', 'd', 'e', '.', 't', 'r', 'e', 's'}));
    }
    HandleObjectInfo::DeleteUnreferenced();
}

TEST_F(Handles, ReadingNamesBindsByExtensionOrByTheHandleType)
{
    const Bytes named{6, 0, 0, 0, 'X', '.', 'o', 'r', 'e', 's'};
    {
        MetaStreamMemory stream(named.data(), named.size());
        HandleBase handle;
        // HandleBase has no resource type of its own, so the extension decides on Other. This read
        // also caches "x.ores", which the next block depends on.
        RunOp(&handle, GetMetaClassDescription<HandleBase>(), eMetaOpSerialize, &stream);
        ASSERT_NE(handle.GetHandleObjectInfo(), nullptr);
        EXPECT_EQ(handle.GetTypeDescription(), GetMetaClassDescription<Other>());
        EXPECT_EQ(handle.GetObjectName(), "x.ores");
    }
    {
        MetaStreamMemory stream(named.data(), named.size());
        Handle<Item> handle;
        RunOp(&handle, GetMetaClassDescription<Handle<Item>>(), eMetaOpSerialize, &stream);
        // "x.ores" is already cached as Other: no record for Item.
        EXPECT_EQ(handle.GetHandleObjectInfo(), nullptr);
    }
    {
        const Bytes fresh{6, 0, 0, 0, 'y', '.', 'o', 'r', 'e', 's'};
        MetaStreamMemory stream(fresh.data(), fresh.size());
        Handle<Item> handle;
        RunOp(&handle, GetMetaClassDescription<Handle<Item>>(), eMetaOpSerialize, &stream);
        // The name is new to the cache, so the handle's own type wins over what the extension
        // stands for.
        EXPECT_EQ(handle.GetTypeDescription(), GetMetaClassDescription<Item>());
    }
    {
        // An empty name keeps what the handle had.
        const Bytes zero{0, 0, 0, 0};
        MetaStreamMemory stream(zero.data(), zero.size());
        Handle<Item> handle(String("keep.tres"));
        RunOp(&handle, GetMetaClassDescription<Handle<Item>>(), eMetaOpSerialize, &stream);
        EXPECT_EQ(handle.GetObjectName(), "keep.tres");
    }
}

TEST_F(Handles, FromStringTellsTheEmptyMarkerFromAName)
{
    MetaClassDescription* type = GetMetaClassDescription<Handle<Item>>();
    Handle<Item> handle(String("start.tres"));
    String marker(" (empty)");
    EXPECT_EQ(RunOp(&handle, type, eMetaOpFromString, &marker), eMetaOp_Succeed);
    EXPECT_EQ(handle.GetHandleObjectInfo(), nullptr);

    // Without the leading blank it is a name; the cache picks the type by
    // extension and "(empty)" has none, so a typed name is needed to bind.
    String bare("(empty)");
    RunOp(&handle, type, eMetaOpFromString, &bare);
    EXPECT_EQ(handle.GetHandleObjectInfo(), nullptr);
    String bareNamed("(empty).tres");
    RunOp(&handle, type, eMetaOpFromString, &bareNamed);
    ASSERT_NE(handle.GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(handle.GetObjectName(), "(empty).tres");

    // Once a record of that name exists, no type has to be worked out and the same text binds.
    // FromString accepts the record although it is typed Other, whereas reading a name or
    // converting from a handle leaves a Handle<Item> empty in that situation.
    mpCache->AddObject(String("(empty)"), GetMetaClassDescription<Other>(), nullptr);
    RunOp(&handle, type, eMetaOpFromString, &bare);
    EXPECT_EQ(handle.GetObjectName(), "(empty)");
}

TEST_F(Handles, NameStateAndConversionOperations)
{
    MetaClassDescription* type = GetMetaClassDescription<Handle<Item>>();
    Handle<Item> handle(String("Named.tres"));
    String name("unchanged");
    RunOp(&handle, type, eMetaOpGetObjectName, &name);
    EXPECT_EQ(name, "named.tres");
    Handle<Item> empty;
    // Filled beforehand to show that an empty handle leaves the caller's string alone instead of
    // clearing it.
    name = "unchanged";
    RunOp(&empty, type, eMetaOpGetObjectName, &name);
    EXPECT_EQ(name, "unchanged");

    ObjectStateAccumulator state;
    RunOp(&handle, type, eMetaOpObjectState, &state);
    // The state is the CRC of the ten characters of the lower-cased name, so it does not depend on
    // the resource's contents.
    EXPECT_EQ(state.mCrc, CRC32(0, "named.tres", 10));
    const uint32_t before = state.mCrc;
    // An empty handle adds nothing to the running CRC, not even a marker.
    RunOp(&empty, type, eMetaOpObjectState, &state);
    EXPECT_EQ(state.mCrc, before);

    // Both have the preload step; no preload starts in this engine.
    float time = 1.5f;
    ASSERT_NE(type->GetOperation(eMetaOpPreloadAtTime), nullptr);
    ASSERT_NE(GetMetaClassDescription<HandleBase>()->GetOperation(eMetaOpPreloadAtTime), nullptr);
    EXPECT_EQ(RunOp(&handle, type, eMetaOpPreloadAtTime, &time), eMetaOp_Fail);
    EXPECT_EQ(RunOp(&empty, type, eMetaOpPreloadAtTime, &time), eMetaOp_Fail);

    // A String or another handle type converts through the name, bound to Item.
    Handle<Other> other(String("conv.tres"));
    EXPECT_EQ(other.GetTypeDescription(), GetMetaClassDescription<Other>());
    Handle<Item> converted;
    ConvertFromInfo fromHandle{&other, GetMetaClassDescription<Handle<Other>>()};
    // Success is reported even though the target ends up empty, so the result code does not tell
    // whether a record was bound.
    EXPECT_EQ(RunOp(&converted, type, eMetaOpConvertFrom, &fromHandle), eMetaOp_Succeed);
    EXPECT_EQ(converted.GetHandleObjectInfo(), nullptr); // conv.tres is Other's
    String text("fresh.tres");
    ConvertFromInfo fromText{&text, GetMetaClassDescription<String>()};
    EXPECT_EQ(RunOp(&converted, type, eMetaOpConvertFrom, &fromText), eMetaOp_Succeed);
    EXPECT_EQ(converted.GetTypeDescription(), GetMetaClassDescription<Item>());
}

TEST_F(Handles, LoadDependentResourcesLoadsAndLeavesNoLock)
{
    WriteItem("Dep.tres", 1, "");
    MetaClassDescription* type = GetMetaClassDescription<Handle<Item>>();
    Handle<Item> handle(String("Dep.tres"));
    EXPECT_EQ(RunOp(&handle, type, eMetaOpLoadDependentResources, nullptr), eMetaOp_Succeed);
    EXPECT_NE(handle.GetHandleObjectInfo()->mpObject, nullptr);
    EXPECT_EQ(handle.GetHandleObjectInfo()->mLockCount, 0);
    // One lock and one unlock show that the object was locked during the operation; the record's
    // count of 0 shows that the lock was not kept. The object itself stays loaded.
    EXPECT_EQ(Item::sLocks, 1);
    EXPECT_EQ(Item::sUnlocks, 1);
    Handle<Item> missing(String("NoSuch.tres"));
    // A name that cannot be loaded and a handle without a name fail alike.
    EXPECT_EQ(RunOp(&missing, type, eMetaOpLoadDependentResources, nullptr), eMetaOp_Fail);
    Handle<Item> empty;
    EXPECT_EQ(RunOp(&empty, type, eMetaOpLoadDependentResources, nullptr), eMetaOp_Fail);
}

TEST_F(Handles, DescriptionsCarryTheirFlagsMembersAndNames)
{
    MetaClassDescription* base = GetMetaClassDescription<HandleBase>();
    EXPECT_STREQ(base->mTypeName, "HandleBase");
    // The initialized bit is masked out so that the check covers the remaining flags.
    EXPECT_EQ(base->mFlags & ~eMetaClass_Initialized, 0u);
    EXPECT_EQ(base->mFirstMember, nullptr);

    MetaClassDescription* typed = GetMetaClassDescription<Handle<Item>>();
    EXPECT_STREQ(typed->mTypeName, "Handle<ResourceTest::Item>");
    EXPECT_EQ(typed->mFlags & 0x20004u, 0x20004u);
    ASSERT_NE(typed->mFirstMember, nullptr);
    EXPECT_STREQ(typed->mFirstMember->mName, "Baseclass_HandleBase");
    EXPECT_EQ(typed->mFirstMember->mFlags, uint32_t(eMetaMember_BaseClass));
    // The base part sits at the start, so the address of a Handle<Item> also serves HandleBase's
    // operations, as the serialization test does with `named`.
    EXPECT_EQ(typed->mFirstMember->mOffset, 0u);
    EXPECT_EQ(typed->mFirstMember->GetMemberTypeDescription(), base);
    EXPECT_EQ(typed->mFirstMember->mNext, nullptr);
    EXPECT_EQ(typed->GetOperation(eMetaOpToString), nullptr);

    MetaClassDescription* lock = GetMetaClassDescription<HandleLock<Item>>();
    EXPECT_STREQ(lock->mTypeName, "HandleLock<ResourceTest::Item>");
    // Of the two bits checked on Handle<Item>, the lock carries 0x4 and lacks 0x20000.
    EXPECT_EQ(lock->mFlags & 0x20004u, 0x4u);
    // Unlike Handle<Item>, the lock does not list its base class as a member.
    EXPECT_EQ(lock->mFirstMember, nullptr);

    MetaClassDescription* ptr = GetMetaClassDescription<Ptr<PtrBase>>();
    EXPECT_STREQ(ptr->mTypeName, "Ptr<PtrBase>");
    EXPECT_EQ(ptr->mFlags & ~eMetaClass_Initialized, uint32_t(eMetaClass_NotSerialized));
    EXPECT_EQ(ptr->mFirstMember, nullptr);
    EXPECT_EQ(ptr->mFirstOperation, nullptr);

    MetaClassDescription* record = GetMetaClassDescription<HandleObjectInfo>();
    std::vector<std::string> members;
    // Follows the linked list, so the expected names fix the order as well as the set; a member
    // added to the description has to be added here too.
    for (MetaMemberDescription* m = record->mFirstMember; m; m = m->mNext)
        members.push_back(m->mName);
    EXPECT_EQ(members, (std::vector<std::string>{"mObjectName", "mFlags", "mHandleCount", "mLockCount"}));
    EXPECT_EQ(MetaClassDescription::FindByTypeName(String("HandleObjectInfo")), record);
}

TEST_F(Handles, RecordOperationsForScripts)
{
    MetaClassDescription* type = GetMetaClassDescription<HandleObjectInfo>();
    HandleObjectInfo* record = mpCache->GetOrCreateObject(String("Script.tres"), nullptr);
    // A script lock also takes a reference, so the record cannot be swept while a script holds it:
    // both counts go up by one, and unlocking takes both back.
    RunOp(record, type, eMetaOpScriptLock, nullptr);
    EXPECT_EQ(record->mScriptLockCount, 1);
    EXPECT_EQ(record->mHandleCount, 2);
    RunOp(record, type, eMetaOpScriptUnlock, nullptr);
    EXPECT_EQ(record->mScriptLockCount, 0);
    EXPECT_EQ(record->mHandleCount, 1);
    String text;
    RunOp(record, type, eMetaOpToString, &text);
    EXPECT_EQ(text, "script.tres");
    RunOp(record, type, eMetaOpGetObjectName, &text);
    // The object name carries a label that the plain text lacks, and it replaces the earlier
    // contents of `text` instead of being appended.
    EXPECT_EQ(text, "Cached Object: script.tres");
}

// ---- locks ------------------------------------------------------------------------------

TEST_F(Handles, LockCountsFollowConstructionAssignmentAndDestruction)
{
    HandleObjectInfo* a = AddLoaded("a.tres", 1);
    HandleObjectInfo* b = AddLoaded("b.tres", 1);
    {
        HandleLock<Item> lock(a);
        EXPECT_EQ(a->mLockCount, 1);
        // A lock counts twice, once as a lock and once as a handle; the other reference was there
        // before it.
        EXPECT_EQ(a->mHandleCount, 2);
        HandleLock<Item> copy(lock);
        EXPECT_EQ(a->mLockCount, 2);
        // Self-assignment must leave both counts alone, here 2 locks and 3 references.
        copy = copy;
        EXPECT_EQ(a->mLockCount, 2);
        EXPECT_EQ(a->mHandleCount, 3);
        // Moves the copy's lock and its reference from `a` to `b`, while `lock` still holds `a`.
        copy = b;
        EXPECT_EQ(a->mLockCount, 1);
        EXPECT_EQ(b->mLockCount, 1);
        EXPECT_EQ(a->mHandleCount, 2);
        EXPECT_EQ(b->mHandleCount, 2);
    }
    for (HandleObjectInfo* r : {a, b}) {
        EXPECT_EQ(r->mLockCount, 0);
        EXPECT_EQ(r->mHandleCount, 1);
    }
    // `a` was locked twice at the same time and `b` once, yet the items saw two locks in total.
    // The object hears of a lock when its record's count leaves 0 and of an unlock when it returns
    // to 0, not of the steps between.
    EXPECT_EQ(Item::sLocks, 2);
    EXPECT_EQ(Item::sUnlocks, 2);
}

TEST_F(Handles, ReadingALockMovesTheLockAndNeverDoublesIt)
{
    MetaClassDescription* type = GetMetaClassDescription<HandleLock<Item>>();
    HandleObjectInfo* first = mpCache->GetOrCreateObject(String("first.tres"), nullptr);
    HandleObjectInfo* second = mpCache->GetOrCreateObject(String("second.tres"), nullptr);
    HandleLock<Item> lock(first);
    auto read = [&](const char* name) {
        // Builds the written form by hand with the length in the lowest byte, which holds for
        // names shorter than 256 characters.
        Bytes bytes{uint8_t(std::strlen(name)), 0, 0, 0};
        bytes.insert(bytes.end(), name, name + std::strlen(name));
        MetaStreamMemory stream(bytes.data(), bytes.size());
        EXPECT_EQ(RunOp(&lock, type, eMetaOpSerialize, &stream), eMetaOp_Succeed);
    };
    // Reading the name already held must end at 1; a new lock taken without releasing the old one
    // would give 2.
    read("first.tres");
    EXPECT_EQ(first->mLockCount, 1);
    read("second.tres");
    EXPECT_EQ(first->mLockCount, 0);
    EXPECT_EQ(first->mHandleCount, 1);
    EXPECT_EQ(second->mLockCount, 1);
    EXPECT_EQ(second->mHandleCount, 2);
    // A zero length leaves the handle as it was, and its lock with it.
    read("");
    EXPECT_EQ(lock.GetHandleObjectInfo(), second);
    EXPECT_EQ(second->mLockCount, 1);

    String text;
    RunOp(&lock, type, eMetaOpToString, &text);
    EXPECT_EQ(text, "second.tres");
    String target("first.tres");
    // Setting from text moves the lock in the same way as a read, reference included.
    RunOp(&lock, type, eMetaOpFromString, &target);
    EXPECT_EQ(first->mLockCount, 1);
    EXPECT_EQ(second->mLockCount, 0);
    EXPECT_EQ(second->mHandleCount, 1);
}

TEST_F(Handles, LockLifecycleThroughTheDescription)
{
    MetaClassDescription* type = GetMetaClassDescription<HandleLock<Item>>();
    HandleObjectInfo* record = mpCache->GetOrCreateObject(String("life.tres"), nullptr);
    HandleLock<Item> source(record);
    void* copy = type->New();
    ASSERT_NE(copy, nullptr);
    // Ends the object but keeps its storage, which CopyConstruct then fills. Delete later ends the
    // copy and gives the storage back.
    type->Destroy(copy);
    type->CopyConstruct(copy, &source);
    // One lock from `source` and one from the copy; the third reference below is the one the
    // record began with.
    EXPECT_EQ(record->mLockCount, 2);
    EXPECT_EQ(record->mHandleCount, 3);
    type->Delete(copy);
    EXPECT_EQ(record->mLockCount, 1);
    EXPECT_EQ(record->mHandleCount, 2);
}

// ---- counted pointers ----------------------------------------------------------------------

struct Counted {
    // Starts at 0, so the first Ptr to take the object brings it to 1.
    int mRefs = 0;
    // Static, so it can still be read after the object has deleted itself.
    static inline int sDeleted = 0;
    void ModifyRefCount(int delta)
    {
        mRefs += delta;
        if (mRefs == 0) {
            ++sDeleted;
            // Nothing may touch the object after this, so it is the last statement; it also
            // requires an object made with new.
            delete this;
        }
    }
    static const char* GetMetaTypeName() { return "ResourceTest::Counted"; }
};

// Without a ModifyRefCount member, Ptr's compile-time test picks the branch that does nothing.
struct Plain {
    static const char* GetMetaTypeName() { return "ResourceTest::Plain"; }
};

TEST(PtrTest, CountedPointeesCountAndDeleteThemselves)
{
    // The counter is shared by the whole program, so it is cleared before use.
    Counted::sDeleted = 0;
    auto* object = new Counted;
    {
        Ptr<Counted> a(object);
        EXPECT_EQ(object->mRefs, 1);
        Ptr<Counted> b = a;
        EXPECT_EQ(object->mRefs, 2);
        // Goes from 2 to 3 and back to 2, because the new reference is taken before the old one is
        // released.
        b = b;
        EXPECT_EQ(object->mRefs, 2);
        b.reset();
        EXPECT_EQ(object->mRefs, 1);
        b = object;
        // `b` holds the object again by now, so dropping `a` takes the count from 2 to 1 and not
        // to 0.
        a = nullptr;
        EXPECT_EQ(object->mRefs, 1);
    }
    // Leaving the block destroys `a`, which is null, and `b`, whose release brings the count to 0
    // and deletes the object once.
    EXPECT_EQ(Counted::sDeleted, 1);
}

TEST(PtrTest, UncountedPointeesAreSharedNotOwned)
{
    // A local object on purpose: a Ptr that tried to delete it would be freeing stack memory.
    Plain plain;
    {
        Ptr<Plain> a(&plain);
        Ptr<Plain> b(a);
        EXPECT_EQ(a.get(), b.get());
        EXPECT_TRUE(a == b);
    }
    Ptr<Plain> null;
    EXPECT_FALSE(null);
}

TEST_F(Handles, ArrayOfPointersWritesItsCountOnly)
{
    Plain objects[3];
    DCArray<Ptr<Plain>> array;
    for (Plain& p : objects)
        array.Add(Ptr<Plain>(&p));
    MetaClassDescription* type = GetMetaClassDescription<DCArray<Ptr<Plain>>>();
    EXPECT_STREQ(type->mTypeName, "DCArray<Ptr<ResourceTest::Plain>>");
    // Three pointers are written as the count 3 and nothing more, since their shared description
    // is flagged as not serialized.
    EXPECT_EQ(Serialized(&array, type), (Bytes{0x03, 0x00, 0x00, 0x00}));

    // Reading makes as many null pointers as the count says.
    const Bytes two{0x02, 0x00, 0x00, 0x00};
    MetaStreamMemory stream(two.data(), two.size());
    DCArray<Ptr<Plain>> read;
    EXPECT_EQ(RunOp(&read, type, eMetaOpSerialize, &stream), eMetaOp_Succeed);
    ASSERT_EQ(read.GetSize(), 2);
    EXPECT_EQ(read[0].get(), nullptr);
    EXPECT_EQ(read[1].get(), nullptr);
    // Elements of any Ptr type go through this one description, which is why the array can be read
    // and written without knowing Plain.
    EXPECT_EQ(ContainerElementDescription<Ptr<Plain>>::Get(), GetMetaClassDescription<Ptr<PtrBase>>());
}

} // namespace
} // namespace resource_test
