#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlg/props/DlgChoicePresentation.h"
#include "dlg/props/DlgSystemSettings.h"
#include "dlg/tests/graph/DlgTestKinds.h"
#include "Install/EngineInstall.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "resource/HandleObjectInfo.h"
#include "resource/tests/MountedCacheTest.h"

namespace dlg_test {
namespace {

// Settings and property sets written into a mounted folder and loaded by
// name through a cache of the test's own.
class DlgSystemSettingsTest : public MountedCacheTest<EngineLibrary::eDlg> {
protected:
    void SetUp() override
    {
        MountedCacheTest::SetUp();
        gDeletedChildren = 0;
    }
    void TearDown() override
    {
        mpCache->FlushCache();
        MountedCacheTest::TearDown();
        HandleObjectInfo::DeleteUnreferenced();
    }

    void WriteSet(const std::string& name)
    {
        PropertySet set;
        set.SetKeyValue(Symbol("origin"), String(name.c_str()), true);
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(name), &set, GetMetaClassDescription<PropertySet>()));
    }
    void WriteSettings(DlgSystemSettings& settings)
    {
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(DlgSystemSettings::kResourceName), &settings,
                                                GetMetaClassDescription<DlgSystemSettings>()));
    }
    static void AddGroup(DlgObjectPropsMap& map, int category, const char* set)
    {
        Ptr<DlgObjectPropsMap::GroupDefinition> group = map.AddGroupDefinition();
        group->mGroupCat = category;
        group->mhProps = Handle<PropertySet>(set);
    }
    static std::vector<std::string> Parents(DlgObjectPropsOwner& owner, int kind)
    {
        std::vector<std::string> names;
        PropertySet* set = owner.mDlgObjectProps.FindProps(kind);
        for (const Handle<PropertySet>& parent : set ? set->GetParentList() : PropertySet::ParentList())
            names.push_back(parent.GetObjectName().c_str());
        return names;
    }
    int LinesNaming(const char* text) const
    {
        int count = 0;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            count += line.text.find(text) != std::string::npos;
        return count;
    }
};

TEST_F(DlgSystemSettingsTest, OldGroupsAreUpgradedAndGroupsWithoutIdGetFreshOnes)
{
    {
        DlgSystemSettings settings;
        EXPECT_EQ(settings.mPropsMapUser.GetNumGroups(), 0);
        AddGroup(settings.mPropsMapUser, 1, "a.prop");
        settings.mPropsMapUser.GetGroup(0)->mVer = 1;
        AddGroup(settings.mPropsMapUser, 12, "b.prop");
        settings.mPropsMapUser.GetGroup(1)->miUniqueID = UID::InvalidID();
        AddGroup(settings.mPropsMapUser, 1002, "c.prop");
        settings.mPropsMapUser.GetGroup(2)->miUniqueID = 7;
        AddGroup(settings.mPropsMapProduction, 1001, "d.prop");
        WriteSettings(settings);
    }
    DlgSystemSettings* settings = DlgSystemSettings::GetLoadedSettings();
    ASSERT_TRUE(settings);
    DlgObjectPropsMap& user = settings->mPropsMapUser;
    ASSERT_EQ(user.GetNumGroups(), 3);
    EXPECT_EQ(user.GetGroup(0)->mGroupCat, 1000);
    EXPECT_EQ(user.GetGroup(0)->mVer, 2);
    EXPECT_EQ(user.GetGroup(0)->miUniqueID, 1);
    EXPECT_EQ(user.GetGroup(1)->mGroupCat, 12);
    // Past every stored id, so no two groups share one.
    EXPECT_EQ(user.GetGroup(1)->miUniqueID, 8);
    EXPECT_EQ(user.GetGroup(2)->miUniqueID, 7);
    EXPECT_EQ(user.AddGroupDefinition()->miUniqueID, 9);
    EXPECT_EQ(user.GetGroup(2)->mhProps.GetObjectName(), "c.prop");
    ASSERT_EQ(settings->mPropsMapProduction.GetNumGroups(), 1);
    EXPECT_EQ(settings->GetPropsMap(2), &settings->mPropsMapProduction);
    EXPECT_FALSE(settings->GetPropsMap(4));

    user.RemoveGroupDefinition(8);
    ASSERT_EQ(user.GetNumGroups(), 3);
    EXPECT_EQ(user.GetGroup(1)->miUniqueID, 7);
    EXPECT_FALSE(user.FindGroupDefinition(8));
}

TEST_F(DlgSystemSettingsTest, ObjectsInheritFromTheGroupsThatSelectThemInMapOrder)
{
    for (const char* name : {"all.prop", "children.prop", "twelve.prop", "nodes.prop", "b-kind.prop", "prod.prop"})
        WriteSet(name);
    {
        DlgSystemSettings settings;
        AddGroup(settings.mPropsMapUser, 1000, "all.prop");
        AddGroup(settings.mPropsMapUser, 1002, "children.prop");
        AddGroup(settings.mPropsMapUser, 12, "twelve.prop");
        AddGroup(settings.mPropsMapUser, 1001, "nodes.prop");
        AddGroup(settings.mPropsMapUser, 101, "b-kind.prop");
        AddGroup(settings.mPropsMapUser, 1000, "all.prop");
        AddGroup(settings.mPropsMapProduction, 15, "prod.prop");
        WriteSettings(settings);
    }
    ActionNode node;
    node.OnCreated();
    EXPECT_EQ(Parents(node, 1), (std::vector<std::string>{"all.prop", "twelve.prop", "nodes.prop"}));
    EXPECT_FALSE(node.mDlgObjectProps.HasProps(2));

    TestChildB child;
    child.OnCreated(true);
    EXPECT_FALSE(child.GetID().IsNull());
    EXPECT_EQ(Parents(child, 1), (std::vector<std::string>{"all.prop", "children.prop", "b-kind.prop"}));
    TestChildA other;
    other.OnCreated(false);
    EXPECT_EQ(Parents(other, 1), (std::vector<std::string>{"all.prop", "children.prop"}));

    DataNode data;
    data.OnCreated();
    EXPECT_EQ(Parents(data, 2), std::vector<std::string>{"prod.prop"});
    String origin;
    EXPECT_TRUE(data.mDlgObjectProps.FindProps(2)->GetKeyValue(Symbol("origin"), origin, 1));
    EXPECT_EQ(origin, "prod.prop");

    // A node read back from its stored form relinks at once.
    ActionNode read;
    MetaStreamMemory writer;
    PerformMetaOperation(&node, GetMetaClassDescription<ActionNode>(), nullptr, eMetaOpSerialize,
                         &MetaOperation_Serialize, &writer);
    MetaStreamMemory reader(writer.GetBytes().data(), writer.GetBytes().size());
    EXPECT_EQ(PerformMetaOperation(&read, GetMetaClassDescription<ActionNode>(), nullptr, eMetaOpSerialize,
                                   &MetaOperation_Serialize, &reader),
              eMetaOp_Succeed);
    EXPECT_EQ(Parents(read, 1), (std::vector<std::string>{"all.prop", "twelve.prop", "nodes.prop"}));
    EXPECT_EQ(Parents(node, 1), (std::vector<std::string>{"all.prop", "twelve.prop", "nodes.prop"}));
}

TEST_F(DlgSystemSettingsTest, MissingSettingsGiveNoParentsAndNoLineStorm)
{
    // The one failed load is reported (by the file system and the cache);
    // every later object finds it failed without a word.
    int afterFirst = 0;
    for (int i = 0; i < 25; ++i) {
        ActionNode node;
        node.OnCreated();
        TestChildC child;
        child.OnCreated(false);
        EXPECT_FALSE(node.mDlgObjectProps.HasProps(1));
        EXPECT_FALSE(child.mDlgObjectProps.HasProps(1));
        EXPECT_FALSE(child.mDlgObjectProps.HasProps(2));
        if (i == 0)
            afterFirst = int(mCapture.Lines().size());
    }
    EXPECT_GE(afterFirst, 1);
    EXPECT_EQ(int(mCapture.Lines().size()), afterFirst);
    EXPECT_EQ(LinesNaming("Failed to load: dialog_system_settings.dss"), 1);
}

TEST_F(DlgSystemSettingsTest, NewSettingsGiveChildrenThePresentationSetWhenItLoads)
{
    {
        DlgSystemSettings without;
        EXPECT_EQ(without.mPropsMapUser.GetNumGroups(), 0);
    }
    mpCache->FlushCache();
    HandleObjectInfo::DeleteUnreferenced();
    WriteSet(DlgChoicePresentation::kModuleFileName);
    DlgSystemSettings settings;
    ASSERT_EQ(settings.mPropsMapUser.GetNumGroups(), 1);
    EXPECT_EQ(settings.mPropsMapUser.GetGroup(0)->mGroupCat, 1002);
    EXPECT_EQ(settings.mPropsMapUser.GetGroup(0)->mhProps.GetObjectName(), DlgChoicePresentation::kModuleFileName);
    EXPECT_EQ(settings.mPropsMapProduction.GetNumGroups(), 0);
}

TEST_F(DlgSystemSettingsTest, GroupsStoreTheirIdsThroughTheUidDescriptions)
{
    DlgObjectPropsMap map;
    EXPECT_EQ(map.GetMetaClassDescription(), GetMetaClassDescription<DlgObjectPropsMap>());
    UID::Owner owner;
    UID::Generator generator;
    EXPECT_EQ(owner.GetMetaClassDescription(), GetMetaClassDescription<UID::Owner>());
    EXPECT_EQ(generator.GetMetaClassDescription(), GetMetaClassDescription<UID::Generator>());
    MetaClassDescription* group = GetMetaClassDescription<DlgObjectPropsMap::GroupDefinition>();
    std::vector<std::pair<std::string, uint32_t>> members;
    for (MetaMemberDescription* m = group->mFirstMember; m; m = m->mNext)
        members.emplace_back(m->mName, m->mFlags & 0xFFFFu);
    EXPECT_EQ(members, (std::vector<std::pair<std::string, uint32_t>>{
                           {"Baseclass_UID::Owner", 0x10}, {"mGroupCat", 0x20}, {"mVer", 0x20}, {"mhProps", 0x20}}));
    EXPECT_STREQ(GetMetaClassDescription<DlgSystemSettings>()->mExtension, "dss");
}

} // namespace
} // namespace dlg_test
