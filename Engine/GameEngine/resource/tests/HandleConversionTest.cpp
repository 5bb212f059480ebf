/*
 * Runs the conversion and text operations of Handle<Item> and HandleLock<Item> through their
 * descriptions and checks the result code, the record named afterwards and the lock counts. The
 * first two tests are driven by ConversionCase tables, and each row starts from a fresh target
 * that already names a record, so that a changed, an emptied and an untouched target can be told
 * apart. Records come from the fixture's cache and are compared by address.
 */
#include <gtest/gtest.h>

#include "meta/MetaOperationRequests.h"
#include "resource/Handle.h"
#include "resource/HandleLock.h"
#include "ResourceTestSupport.h"

namespace resource_test {
namespace {

using HandleConversions = ResourceTest;

// Dispatches by operation number, so the tests reach what the description installed instead of
// calling the handle's methods directly.
MetaOpResult RunOp(void* object, MetaClassDescription* type, int id, void* userData)
{
    return PerformMetaOperation(object, type, nullptr, id, nullptr, userData);
}

// One conversion: from what, its result, and the record the target holds after.
struct ConversionCase {
    const char* mLabel;
    ConvertFromInfo mFrom;
    MetaOpResult mResult;
    // Null expects an emptied target; the record the target started with expects it unchanged, or
    // converted to that same record.
    HandleObjectInfo* mAfter;
};

// A handle of any type converts by its resource name. The cache keeps one
// record per name, typed once: a name already cached under another type gives
// an empty handle rather than one that would load the wrong type.
TEST_F(HandleConversions, AnyHandleTypeConvertsByName)
{
    MetaClassDescription* type = GetMetaClassDescription<Handle<Item>>();
    HandleObjectInfo* items = mpCache->GetOrCreateObject(String("both.tres"), GetMetaClassDescription<Item>());
    // No type is passed, so the cache has to settle it; the second case depends on the answer not
    // being Item.
    HandleObjectInfo* others = mpCache->GetOrCreateObject(String("other.ores"), nullptr);
    // The record pointer is taken as it is, so this Handle<Other> can name a record typed Item.
    const Handle<Other> namingAnItem(items);
    const Handle<Other> namingAnOther(others);
    const Handle<Other> none;
    int number = 7;

    const ConversionCase cases[] = {
        {"another handle type naming an item",
         {&namingAnItem, GetMetaClassDescription<Handle<Other>>()},
         eMetaOp_Succeed,
         items},
        {"a name cached under another type",
         {&namingAnOther, GetMetaClassDescription<Handle<Other>>()},
         eMetaOp_Succeed,
         nullptr},
        {"an empty handle", {&none, GetMetaClassDescription<Handle<Other>>()}, eMetaOp_Succeed, nullptr},
        {"an int has no conversion", {&number, GetMetaClassDescription<int>()}, eMetaOp_NotImplemented, others},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.mLabel);
        // Starting on `others` shows up a conversion that did nothing: the rows that succeed
        // expect `items` or null, and the int row expects `others` still in place.
        Handle<Item> target(others);
        // The operation takes its user data as a mutable pointer, while the table is const.
        ConvertFromInfo from = c.mFrom;
        EXPECT_EQ(RunOp(&target, type, eMetaOpConvertFrom, &from), c.mResult);
        EXPECT_EQ(target.GetHandleObjectInfo(), c.mAfter);
    }
}

// Every conversion into a lock leaves it holding one lock on the record it
// now names and none on the record it held before.
TEST_F(HandleConversions, ConversionsIntoALockMoveTheOneLock)
{
    MetaClassDescription* type = GetMetaClassDescription<HandleLock<Item>>();
    HandleObjectInfo* held = AddLoaded("held.tres", 1);
    HandleObjectInfo* named = AddLoaded("named.tres", 1);
    const Handle<Item> handle(named);
    // Keeps one lock on `held` throughout the loop, the baseline for the counts below.
    const HandleLock<Item> otherLock(held);
    // The capital shows that text reaches the record cached under the lower-case name.
    String text("Named.tres");
    int number = 7;

    const ConversionCase cases[] = {
        {"text", {&text, GetMetaClassDescription<String>()}, eMetaOp_Succeed, named},
        {"handle", {&handle, GetMetaClassDescription<Handle<Item>>()}, eMetaOp_Succeed, named},
        {"lock", {&otherLock, type}, eMetaOp_Succeed, held},
        {"an int has no conversion", {&number, GetMetaClassDescription<int>()}, eMetaOp_NotImplemented, held},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.mLabel);
        HandleLock<Item> lock(held);
        // One lock is otherLock's and one belongs to the lock just made.
        ASSERT_EQ(held->mLockCount, 2);
        ConvertFromInfo from = c.mFrom;
        EXPECT_EQ(RunOp(&lock, type, eMetaOpConvertFrom, &from), c.mResult);
        EXPECT_EQ(lock.GetHandleObjectInfo(), c.mAfter);
        // Moving to `named` takes `held` from 2 to 1 and `named` from 0 to 1. Converting from
        // otherLock ends on the same record, where a lock taken without giving up the old one
        // would show 3.
        EXPECT_EQ(held->mLockCount, c.mAfter == held ? 2 : 1);
        EXPECT_EQ(named->mLockCount, c.mAfter == named ? 1 : 0);
    }
    // The loop's locks are gone, which leaves otherLock's.
    EXPECT_EQ(held->mLockCount, 1);
    EXPECT_EQ(named->mLockCount, 0);
}

TEST_F(HandleConversions, LockFromStringNamesTheRecordAndTheEmptyMarkerEmptiesIt)
{
    MetaClassDescription* type = GetMetaClassDescription<HandleLock<Item>>();
    HandleObjectInfo* first = AddLoaded("first.tres", 1);
    HandleLock<Item> lock(first);
    // The leading blank belongs to the marker.
    String marker(" (empty)");
    EXPECT_EQ(RunOp(&lock, type, eMetaOpFromString, &marker), eMetaOp_Succeed);
    EXPECT_EQ(lock.GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(first->mLockCount, 0);
    // The reference left over is not the lock's; the record lives on and is found again by name
    // below.
    EXPECT_EQ(first->mHandleCount, 1);

    String name("FIRST.tres");
    EXPECT_EQ(RunOp(&lock, type, eMetaOpFromString, &name), eMetaOp_Succeed);
    EXPECT_EQ(lock.GetHandleObjectInfo(), first);
    EXPECT_EQ(first->mLockCount, 1);
    String text;
    RunOp(&lock, type, eMetaOpToString, &text);
    // The text is the record's stored lower-case name, not the spelling that was passed in.
    EXPECT_EQ(text, "first.tres");
}

TEST_F(HandleConversions, TheDescriptionsInstallTheirOperations)
{
    MetaClassDescription* handle = GetMetaClassDescription<Handle<Item>>();
    for (int id : {eMetaOpSerialize, eMetaOpObjectState, eMetaOpEquivalence, eMetaOpConvertFrom,
                   eMetaOpLoadDependentResources, eMetaOpGetObjectName, eMetaOpFromString, eMetaOpPreloadAtTime})
        EXPECT_NE(handle->GetOperation(id), nullptr) << id;
    // Unlike the lock below, a plain handle offers no text form, though it can be set from text.
    EXPECT_EQ(handle->GetOperation(eMetaOpToString), nullptr);

    MetaClassDescription* lock = GetMetaClassDescription<HandleLock<Item>>();
    for (int id : {eMetaOpSerialize, eMetaOpObjectState, eMetaOpToString, eMetaOpFromString, eMetaOpEquivalence,
                   eMetaOpConvertFrom})
        EXPECT_NE(lock->GetOperation(id), nullptr) << id;
    EXPECT_EQ(lock->GetOperation(eMetaOpPreloadAtTime), nullptr);

    // No asynchronous preload is ever accepted, so the walk answers 0.
    Handle<Item> named(String("preload.tres"));
    Handle<Item> empty;
    float time = 2.5f;
    EXPECT_EQ(RunOp(&named, handle, eMetaOpPreloadAtTime, &time), eMetaOp_Fail);
    EXPECT_EQ(RunOp(&empty, handle, eMetaOpPreloadAtTime, &time), eMetaOp_Fail);
}

} // namespace
} // namespace resource_test
