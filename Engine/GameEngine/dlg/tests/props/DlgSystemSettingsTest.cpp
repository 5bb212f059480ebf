/*
 * Checks how the groups in the dialog system settings attach property sets to dialog objects: how
 * stored groups are upgraded and numbered, how the sets they name become parents of nodes and
 * children, and how loaded dialogs follow a change of groups. Most tests write settings and sets
 * into a mounted folder and load them by name. Where the settings must be read again, the cache is
 * flushed before they are next asked for. Captured console lines show how often a failure is
 * reported.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dlg/props/DlgChoicePresentation.h"
#include "dlg/props/DlgSystemSettings.h"
#include "dlg/tests/graph/DlgTestKinds.h"
#include "dlg/tests/resource/DlgGraphBuilder.h"
#include "Install/EngineInstall.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "resource/HandleLock.h"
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
        // A global, so it is reset for each test instead of carrying over what an earlier one
        // left.
        gDeletedChildren = 0;
    }
    // The cache belongs to the base fixture, so it is flushed before the base teardown runs. The
    // handle records go last, so that those released along the way are deleted as well.
    void TearDown() override
    {
        mpCache->FlushCache();
        MountedCacheTest::TearDown();
        HandleObjectInfo::DeleteUnreferenced();
    }

    void WriteSet(const std::string& name)
    {
        // Each set stores its own file name under "origin", so a value found through a parent
        // tells which file it came from.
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
    // Names the parents of one kind's set in list order. An object without that set gives an empty
    // list, just like a set without parents, so tests that need the difference ask HasProps as
    // well.
    static std::vector<std::string> Parents(DlgObjectPropsOwner& owner, int kind)
    {
        std::vector<std::string> names;
        PropertySet* set = owner.mDlgObjectProps.FindProps(kind);
        for (const Handle<PropertySet>& parent : set ? set->GetParentList() : PropertySet::ParentList())
            names.push_back(parent.GetObjectName().c_str());
        return names;
    }
    // Counts lines, not occurrences: a line that holds the text twice still counts once.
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
        // The folder holds no presentation set, so new settings start without groups, and the
        // indexes below follow the AddGroup calls.
        EXPECT_EQ(settings.mPropsMapUser.GetNumGroups(), 0);
        AddGroup(settings.mPropsMapUser, 1, "a.prop");
        // Marks the group as version 1, whose category is raised by 999 on reading: 1 comes back
        // as 1000, with the version at 2.
        settings.mPropsMapUser.GetGroup(0)->mVer = 1;
        AddGroup(settings.mPropsMapUser, 12, "b.prop");
        // The stored ids end up as 1, invalid and 7. The read has to look past the 7 that follows
        // before it numbers this group, which gives 8, and the next added group gets 9.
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
    // Kind 2 leads to the production map; kind 4 has no map and gives null.
    EXPECT_EQ(settings->GetPropsMap(2), &settings->mPropsMapProduction);
    EXPECT_FALSE(settings->GetPropsMap(4));

    // Takes an id, not an index. The map holds ids 1, 8, 7 and 9 here, so removing 8 leaves three
    // groups and moves 7 up to index 1.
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
        // As the expected lists below show, 1000 selects nodes and children alike, 1001 nodes and
        // 1002 children, while 12, 15 and 101 pick out ActionNode, DataNode and TestChildB among
        // the objects made here.
        AddGroup(settings.mPropsMapUser, 1000, "all.prop");
        AddGroup(settings.mPropsMapUser, 1002, "children.prop");
        AddGroup(settings.mPropsMapUser, 12, "twelve.prop");
        AddGroup(settings.mPropsMapUser, 1001, "nodes.prop");
        AddGroup(settings.mPropsMapUser, 101, "b-kind.prop");
        // Names a set that the first group already gave. The expected lists hold all.prop once, so
        // a repeated set is not linked twice.
        AddGroup(settings.mPropsMapUser, 1000, "all.prop");
        AddGroup(settings.mPropsMapProduction, 15, "prod.prop");
        WriteSettings(settings);
    }
    ActionNode node;
    node.OnCreated();
    EXPECT_EQ(Parents(node, 1), (std::vector<std::string>{"all.prop", "twelve.prop", "nodes.prop"}));
    // The one production group selects category 15, so this node does not even get an empty
    // production set.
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
    // The key is stored only in prod.prop, so finding it here means that the value is inherited
    // through the parent.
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
    // Being written must not disturb the links of the source node.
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
        // With no groups to select the objects, no set is made for either of them.
        EXPECT_FALSE(node.mDlgObjectProps.HasProps(1));
        EXPECT_FALSE(child.mDlgObjectProps.HasProps(1));
        EXPECT_FALSE(child.mDlgObjectProps.HasProps(2));
        if (i == 0)
            afterFirst = int(mCapture.Lines().size());
    }
    EXPECT_GE(afterFirst, 1);
    // The count after the first round is the baseline; the 48 objects of the other 24 rounds must
    // not add a line.
    EXPECT_EQ(int(mCapture.Lines().size()), afterFirst);
    EXPECT_EQ(LinesNaming("Failed to load: dialog_system_settings.dss"), 1);
}

TEST_F(DlgSystemSettingsTest, NewSettingsGiveChildrenThePresentationSetWhenItLoads)
{
    {
        // Made while the presentation set does not exist yet, so the settings come up without a
        // group.
        DlgSystemSettings without;
        EXPECT_EQ(without.mPropsMapUser.GetNumGroups(), 0);
    }
    // Clears what the cache and the handle records may have kept of the lookup above, so that the
    // file written next is really looked for.
    mpCache->FlushCache();
    HandleObjectInfo::DeleteUnreferenced();
    WriteSet(DlgChoicePresentation::kModuleFileName);
    DlgSystemSettings settings;
    ASSERT_EQ(settings.mPropsMapUser.GetNumGroups(), 1);
    EXPECT_EQ(settings.mPropsMapUser.GetGroup(0)->mGroupCat, 1002);
    EXPECT_EQ(settings.mPropsMapUser.GetGroup(0)->mhProps.GetObjectName(), DlgChoicePresentation::kModuleFileName);
    EXPECT_EQ(settings.mPropsMapProduction.GetNumGroups(), 0);
}

// A version-1 group's category is raised by 999 as it is read; one the raise
// would carry past the int range fails the read, with one line.
TEST_F(DlgSystemSettingsTest, AVersionOneCategoryThatWouldNotFitFailsTheReadWithOneLine)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // Pairs of stored category and expected result, with nullopt for a read that must fail. kMax -
    // 999 lands exactly on kMax and is the last to fit; kMax - 998 is one too many. Negative
    // values only move towards zero or past it: -5 becomes 994.
    const std::pair<int32_t, std::optional<int32_t>> cases[] = {
        {1, 1000}, {kMax - 999, kMax}, {kMax - 998, std::nullopt}, {kMax, std::nullopt}, {kMin, kMin + 999}, {-5, 994},
    };
    for (const auto& [stored, read] : cases) {
        SCOPED_TRACE(stored);
        // All cases share one file name, so the settings or the failed load of the case before
        // must be dropped, or they would answer for this one.
        mpCache->FlushCache();
        HandleObjectInfo::DeleteUnreferenced();
        {
            DlgSystemSettings settings;
            AddGroup(settings.mPropsMapUser, 1001, "a.prop");
            // The tested group sits in the production map while the user map holds a good one, so
            // a single unreadable group must fail the settings as a whole.
            AddGroup(settings.mPropsMapProduction, stored, "b.prop");
            settings.mPropsMapProduction.GetGroup(0)->mVer = 1;
            // Written as it stands: the engine's own write reads its file back
            // and would refuse one that does not read.
            WriteRawFileOf(settings, DlgSystemSettings::kResourceName, velmora_test::PayloadOf(settings));
        }
        // Drops the lines from writing the file, so the counts below cover the load alone.
        mCapture.Clear();
        DlgSystemSettings* settings = DlgSystemSettings::GetLoadedSettings();
        if (read) {
            ASSERT_TRUE(settings);
            ASSERT_EQ(settings->mPropsMapProduction.GetNumGroups(), 1);
            EXPECT_EQ(settings->mPropsMapProduction.GetGroup(0)->mGroupCat, *read);
            EXPECT_EQ(settings->mPropsMapProduction.GetGroup(0)->mVer, 2);
            EXPECT_EQ(LinesNaming("cannot be read"), 0);
        } else {
            EXPECT_FALSE(settings);
            EXPECT_EQ(LinesNaming("cannot be read"), 1);
            // This text contains the phrase counted above, so with both counts at one, the single
            // line gives the file and the reason together.
            EXPECT_EQ(LinesNaming("dialog_system_settings.dss\" cannot be read: a version 1 group's category"), 1);
        }
    }
}

// Every group of a map has its own id: a copy's later groups are numbered
// past the copied ones, as a read's are.
TEST_F(DlgSystemSettingsTest, GroupsAddedToACopiedMapGetIdsOfTheirOwn)
{
    // Covers a gap below the id, ids in order, the highest id first, an empty map and a group
    // without an id. With {3}, numbering by group count would give 2 and then 3 again, which is
    // why two groups are added below.
    const std::vector<int> cases[] = {{3}, {1, 2}, {5, 2}, {}, {7, UID::InvalidID()}};
    for (const std::vector<int>& ids : cases) {
        SCOPED_TRACE(testing::PrintToString(ids));
        DlgObjectPropsMap source;
        for (const int id : ids)
            source.AddGroupDefinition()->miUniqueID = id;
        DlgObjectPropsMap copied(source);
        DlgObjectPropsMap assigned;
        // The target holds a group of its own, so the size check below also proves that assignment
        // replaces the list instead of adding to it.
        assigned.AddGroupDefinition();
        assigned = source;
        for (DlgObjectPropsMap* map : {&copied, &assigned}) {
            ASSERT_EQ(map->GetNumGroups(), int(ids.size()));
            // Copying keeps the ids as they are, the invalid one included; unlike a read, it gives
            // out no fresh ids.
            for (int i = 0; i < int(ids.size()); ++i)
                EXPECT_EQ(map->GetGroup(i)->miUniqueID, ids[size_t(i)]);
            map->AddGroupDefinition();
            map->AddGroupDefinition();
            std::set<int> seen;
            for (int i = 0; i < map->GetNumGroups(); ++i) {
                const int id = map->GetGroup(i)->miUniqueID;
                if (id != UID::InvalidID()) {
                    EXPECT_TRUE(seen.insert(id).second) << "id " << id << " twice";
                }
            }
            // Groups without an id are not in the set of seen ids, so they are taken off: {7,
            // invalid} plus two new groups gives 2 + 2 - 1 = 3.
            EXPECT_EQ(seen.size(), ids.size() + 2 - size_t(std::count(ids.begin(), ids.end(), UID::InvalidID())));
        }
    }
}

// Loaded dialogs follow the settings: when the groups the engine finds
// differ from those their objects were linked by, every loaded dialog
// relinks; the same groups read again relink nothing.
TEST_F(DlgSystemSettingsTest, LoadedDialogsRelinkWhenTheSettingsChange)
{
    for (const char* name : {"a.prop", "b.prop", "extra.prop"})
        WriteSet(name);
    // Only writes the file. Settings already loaded stay as they are until the cache is flushed
    // and they are asked for again.
    const auto settingsWith = [this](std::initializer_list<std::pair<int, const char*>> groups) {
        DlgSystemSettings settings;
        for (const auto& [category, set] : groups)
            AddGroup(settings.mPropsMapUser, category, set);
        WriteSettings(settings);
    };
    settingsWith({{1001, "a.prop"}, {1002, "a.prop"}});
    for (const char* name : {"talk.dlog", "other.dlog"}) {
        Dlg dlg;
        dlg.mName = name;
        DlgGraphBuilder build(dlg);
        // The folder entry FC heads the chain S -> T, so each dialog offers both a node and a
        // child whose parents can be watched.
        build.Head<DlgFolderChild>(build.Folder("F", "folder"), "FC", "S");
        build.Node<DlgNodeStart>("S", "FC", true);
        build.Node<DlgNodeText>("T", "S");
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(name), &dlg, GetMetaClassDescription<Dlg>()));
    }
    // Nothing loaded so far may answer for the handles below; they have to read the files.
    mpCache->FlushCache();
    HandleObjectInfo::DeleteUnreferenced();

    // Held loaded: the cache's flushes pass it by.
    const HandleLock<Dlg> talk(String("talk.dlog"));
    Dlg* dlg = talk.GetObject();
    ASSERT_TRUE(dlg);
    DlgNode& text = *dlg->FindByID(Id("T"));
    DlgChild& entry = *dlg->FindFolderContainingChild(Id("FC"))->GetChild(0);
    EXPECT_EQ(Parents(text, 1), std::vector<std::string>{"a.prop"});
    EXPECT_EQ(Parents(entry, 1), std::vector<std::string>{"a.prop"});
    // A plain handle whose object is not asked for, so this dialog stays unloaded; that is checked
    // after the relink.
    const Handle<Dlg> other(String("other.dlog"));

    // The same groups read again: nothing relinks (the extra parent stays).
    text.mDlgObjectProps.FindProps(1)->AddParent(Handle<PropertySet>(String("extra.prop")), true);
    mpCache->FlushCache();
    ASSERT_TRUE(DlgSystemSettings::GetLoadedSettings());
    EXPECT_EQ(Parents(text, 1), (std::vector<std::string>{"a.prop", "extra.prop"}));

    // Other groups in the file: the loaded dialog relinks, folder entries
    // too; an unloaded one is not loaded for it.
    settingsWith({{1001, "b.prop"}});
    mpCache->FlushCache();
    ASSERT_TRUE(DlgSystemSettings::GetLoadedSettings());
    // The parent added by hand is gone along with a.prop, so a relink rebuilds the list from the
    // groups rather than adding to it.
    EXPECT_EQ(Parents(text, 1), std::vector<std::string>{"b.prop"});
    // The new file has no group for category 1002, so the folder entry loses its parent and gains
    // none.
    EXPECT_TRUE(Parents(entry, 1).empty());
    EXPECT_FALSE(other.GetHandleObjectInfo()->HasFlag(HandleObjectInfo::eLoaded));

    // Groups edited in memory count as a change too.
    DlgSystemSettings::ClearSettings();
    // Called for its effect: the comparison with the groups last linked by happens here, and the
    // result is not needed.
    DlgSystemSettings::GetLoadedSettings();
    EXPECT_TRUE(Parents(text, 1).empty());

    // A dialog loading while the change is found relinks by the new groups
    // itself, and the others with it.
    settingsWith({{12, "a.prop"}});
    mpCache->FlushCache();
    const Handle<Dlg> reading(String("other.dlog"));
    // Loading the dialog is what brings the flushed settings back in; no call to GetLoadedSettings
    // comes before it.
    ASSERT_TRUE(reading.GetObject());
    EXPECT_EQ(Parents(*reading.GetObject()->FindByID(Id("T")), 1), std::vector<std::string>{"a.prop"});
    EXPECT_EQ(Parents(text, 1), std::vector<std::string>{"a.prop"});
    // Category 12 selects the text node but not the start node, so S ends up without parents.
    EXPECT_TRUE(Parents(*reading.GetObject()->FindByID(Id("S")), 1).empty());
}

TEST_F(DlgSystemSettingsTest, GroupsStoreTheirIdsThroughTheUidDescriptions)
{
    DlgObjectPropsMap map;
    // The description reached through the object and the one looked up by type must be the same
    // pointer, not merely equal.
    EXPECT_EQ(map.GetMetaClassDescription(), GetMetaClassDescription<DlgObjectPropsMap>());
    UID::Owner owner;
    UID::Generator generator;
    EXPECT_EQ(owner.GetMetaClassDescription(), GetMetaClassDescription<UID::Owner>());
    EXPECT_EQ(generator.GetMetaClassDescription(), GetMetaClassDescription<UID::Generator>());
    MetaClassDescription* group = GetMetaClassDescription<DlgObjectPropsMap::GroupDefinition>();
    // Collects the members in list order with the low 16 bits of their flags; higher bits are
    // masked off and do not affect the comparison.
    std::vector<std::pair<std::string, uint32_t>> members;
    for (MetaMemberDescription* m = group->mFirstMember; m; m = m->mNext)
        members.emplace_back(m->mName, m->mFlags & 0xFFFFu);
    EXPECT_EQ(members, (std::vector<std::pair<std::string, uint32_t>>{
                           {"Baseclass_UID::Owner", 0x10}, {"mGroupCat", 0x20}, {"mVer", 0x20}, {"mhProps", 0x20}}));
    // Matches the ending of dialog_system_settings.dss, the name the settings are loaded under.
    EXPECT_STREQ(GetMetaClassDescription<DlgSystemSettings>()->mExtension, "dss");
}

} // namespace
} // namespace dlg_test
