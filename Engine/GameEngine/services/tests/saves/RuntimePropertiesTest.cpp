// Runtime property sets: made once, flagged and resident; emptied where
// someone still holds them, dropped where only the cache does.

#include "SaveGameTestSupport.h"

#include "dlg/runtime/DlgContext.h"

namespace services_test {
namespace {

using RuntimePropertiesTest = SaveGameTest;

TEST_F(RuntimePropertiesTest, ASetIsMadeOnceFlaggedAndNeverPurged)
{
    const Handle<PropertySet> first = SaveGame::GetRuntimeProperties("state.prop");
    const Handle<PropertySet> second = SaveGame::GetRuntimeProperties("state.prop");
    ASSERT_TRUE(first.GetObject());
    EXPECT_EQ(first.GetObject(), second.GetObject());
    EXPECT_EQ(first.GetHandleObjectInfo(), second.GetHandleObjectInfo());
    EXPECT_TRUE(first->mPropertyFlags.Test(SaveGame::kRuntimeFlag));
    EXPECT_TRUE(first->IsRunTime());
    EXPECT_TRUE(first.GetHandleObjectInfo()->HasFlag(HandleObjectInfo::eNoPurge));
    EXPECT_TRUE(first.IsLoaded());
    EXPECT_FALSE(SaveGame::GetRuntimeProperties("").GetHandleObjectInfo());
}

TEST_F(RuntimePropertiesTest, ANameTakenByAnotherResourceTypeGivesNoSet)
{
    auto* texture = static_cast<Z6Texture*>(GetMetaClassDescription<Z6Texture>()->New());
    Cache().AddObject<Z6Texture>("taken.prop", texture);
    EXPECT_FALSE(SaveGame::GetRuntimeProperties("taken.prop").GetHandleObjectInfo());
}

TEST_F(RuntimePropertiesTest, ALoadedSetOfTheNameIsGivenAsItIs)
{
    PropertySet& loaded = NewSet("loaded.prop");
    loaded.SetKeyValue<int>(Symbol("count"), 2, true);
    const Handle<PropertySet> handle = SaveGame::GetRuntimeProperties("loaded.prop");
    EXPECT_EQ(handle.GetObject(), &loaded);
    EXPECT_FALSE(loaded.mPropertyFlags.Test(SaveGame::kRuntimeFlag));
}

TEST_F(RuntimePropertiesTest, ClearingEmptiesHeldSetsAndDropsTheOthers)
{
    Handle<PropertySet> held = SaveGame::GetRuntimeProperties("held.prop");
    held->SetKeyValue<int>(Symbol("count"), 1, true);
    PropertySet& plain = NewSet("plain.prop");
    plain.SetKeyValue<int>(Symbol("count"), 1, true);
    {
        SaveGame::GetRuntimeProperties("loose.prop")->SetKeyValue<int>(Symbol("count"), 1, true);
    }
    SaveGame::ClearRuntimeProperties(false);
    ASSERT_TRUE(held.GetObject());
    EXPECT_EQ(held->mKeyMap.size(), 0u);
    EXPECT_TRUE(held.GetHandleObjectInfo()->HasFlag(HandleObjectInfo::eNoPurge));
    HandleObjectInfo* loose = Cache().FindObject("loose.prop");
    EXPECT_TRUE(!loose || !loose->mpObject);
    EXPECT_TRUE(plain.ExistKey(Symbol("count"), false));
    // A new set of a dropped name starts empty.
    EXPECT_EQ(SaveGame::GetRuntimeProperties("loose.prop")->mKeyMap.size(), 0u);

    // At shutdown the held one is also given back to the cache's purges.
    SaveGame::ClearAllRuntimeProperties();
    EXPECT_FALSE(held.GetHandleObjectInfo()->HasFlag(HandleObjectInfo::eNoPurge));
    EXPECT_EQ(held.GetHandleObjectInfo()->mLastUseFrame, 0);
}

// A running node-graph dialog writes to the saved dialog state: a clear of
// the runtime sets (a script's, a restore's) empties it in place, and the run
// goes on counting into it; once no run holds it, a clear drops it.
TEST_F(RuntimePropertiesTest, ARunningDialogKeepsItsStateSetThroughAClearWhichEmptiesIt)
{
    const String name(DlgContext::kDialogStatePropsName);
    SaveGame::GetRuntimeProperties(name)->SetKeyValue<int>(Symbol("count"), 1, true);
    {
        const Ptr<DlgContext> run(new DlgContext(Handle<Dlg>(), DlgContext::eLiveRun, nullptr, Ptr<PropertySet>()));
        const Ptr<DlgContext> node(new DlgContext(*run, Handle<Dlg>()));
        PropertySet* state = run->GetInstanceProps().get();
        ASSERT_NE(state, nullptr);
        ASSERT_EQ(Cache().FindObject(name)->mpObject, state);
        SaveGame::ClearRuntimeProperties(false);
        EXPECT_EQ(Cache().FindObject(name)->mpObject, state) << "held: emptied in place";
        EXPECT_EQ(state->mKeyMap.size(), 0u);
        node->IncrementExecutionCount(DlgObjID(7));
        EXPECT_EQ(run->GetExecutionCount(DlgObjID(7)), 1);
        EXPECT_EQ(SaveGame::GetRuntimeProperties(name).GetObject(), state);
    }
    SaveGame::ClearRuntimeProperties(false);
    HandleObjectInfo* record = Cache().FindObject(name);
    EXPECT_TRUE(!record || !record->mpObject) << "nobody holds it once the run is over";
}

TEST_F(RuntimePropertiesTest, MakePurgeableLetsTheNextPurgeTakeTheRecordFirst)
{
    Handle<PropertySet> handle = SaveGame::GetRuntimeProperties("state.prop");
    handle.GetHandleObjectInfo()->mLastUseFrame = 40;
    handle.MakePurgeable();
    EXPECT_FALSE(handle.GetHandleObjectInfo()->HasFlag(HandleObjectInfo::eNoPurge));
    EXPECT_EQ(handle.GetHandleObjectInfo()->mLastUseFrame, 0);
    Handle<PropertySet>().MakePurgeable();
}

} // namespace
} // namespace services_test
