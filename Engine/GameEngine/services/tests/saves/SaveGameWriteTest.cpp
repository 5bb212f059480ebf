// Writing saves: which agents and runtime sets a save records, the stored
// form the engine's reader gives back, and the optional image.

#include "SaveGameTestSupport.h"

#include "core/checksum/CRC64.h"
#include "meta/MathTypeDescriptions.h"

namespace services_test {
namespace {

using Names = std::vector<std::string>;

constexpr size_t kFixedWorldSaveSize = 3614;
constexpr uint64_t kFixedWorldSaveDigest = 1521172805868118031u;

Names SetNames(const SaveFileContents& contents)
{
    Names names;
    for (const SaveFileContents::StoredSet& stored : contents.mSets)
        names.push_back(stored.mName.ToStdString());
    return names;
}

Names AgentNames(const SaveGame& record)
{
    Names names;
    for (const SaveGame::AgentInfo& info : record.mAgentInfo)
        names.push_back(info.mAgentName.ToStdString());
    return names;
}

class SaveGameWriteTest : public SaveGameTest {
protected:
    // Two scenes: the street with the hero, a hat on the hero's head bone, a
    // cart hitched to the hero and a ghost made transient; limbo, left out of
    // saves, with a shade. A stray agent of the street has no record; a
    // wanderer belongs to no scene.
    void BuildWorld()
    {
        LiveScene("Street.scene", {"Hero", "Hat", "Cart", "Ghost"});
        Scene& limbo = LiveScene("Limbo.scene", {"Shade"});
        // Both become what keeps them out of saves after their agents exist,
        // so that the save itself flags their runtime sets.
        limbo.SetExcludeFromSaveGames(true);
        AgentNamed("Ghost")->GetRuntimeProps()->SetKeyValue<bool>(AgentKeys::kSceneTransient, true, true);
        Scene* street = static_cast<Scene*>(Cache().FindObject("Street.scene")->mpObject);
        mStray = MakeAgent(*street, "Stray");
        mWanderer = Agent::Create("Wanderer", Ptr<Scene>());

        Ptr<Agent> hero = AgentNamed("Hero");
        hero->GetNode()->SetLocalPosition(Vector3(1.0f, 2.0f, 3.0f));
        hero->GetNode()->SetLocalRotation(Quaternion(0.0f, 0.6f, 0.0f, 0.8f));
        Node* head = AddBone(*hero, "head", mUpper);
        Node* hat = AgentNamed("Hat")->GetNode();
        hat->AttachToParent(head, false);
        hat->SetLocalPosition(Vector3(0.0f, 0.5f, 0.0f));
        AgentNamed("Cart")->GetNode()->AttachToParent(hero->GetNode(), false);
        mWanderer->GetNode()->SetLocalPosition(Vector3(-4.0f, 0.0f, 9.0f));
    }

    scene_test::FakeUpperModules mUpper;
    Ptr<Agent> mStray;
    Ptr<Agent> mWanderer;
};

TEST_F(SaveGameWriteTest, TheRecordHoldsTheSavedAgentsWithTheirPlacesAndAttachments)
{
    BuildWorld();
    for (const char* name : {"Ghost", "Shade"})
        ASSERT_FALSE(AgentNamed(name)->GetRuntimeProps()->mPropertyFlags.Test(SaveGame::kNotInSaveGamesFlag));
    ASSERT_TRUE(SaveGame::Save("slot", false));
    const SaveFileContents contents = ReadBack("slot.save");
    const SaveGame& record = contents.mRecord;
    EXPECT_EQ(record.mLuaDoFile.ToStdString(), "chapter.lua");
    // Agent-list order; the transient ghost, limbo's shade and the stray
    // without a record are left out.
    EXPECT_EQ(AgentNames(record), (Names{"Hero", "Hat", "Cart", "Wanderer"}));

    const SaveGame::AgentInfo* hero = Find(record, "Hero");
    EXPECT_EQ(hero->mPosition, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(hero->mQuaternion, Quaternion(0.0f, 0.6f, 0.0f, 0.8f));
    EXPECT_FALSE(hero->mbAttached);
    EXPECT_TRUE(hero->mAttachedToAgent.empty());

    const SaveGame::AgentInfo* hat = Find(record, "Hat");
    EXPECT_TRUE(hat->mbAttached);
    EXPECT_EQ(hat->mAttachedToAgent.ToStdString(), "Hero");
    EXPECT_EQ(hat->mAttachedToNode, Symbol("head"));
    EXPECT_EQ(hat->mPosition, Vector3(0.0f, 0.5f, 0.0f));

    const SaveGame::AgentInfo* cart = Find(record, "Cart");
    EXPECT_TRUE(cart->mbAttached);
    EXPECT_EQ(cart->mAttachedToAgent.ToStdString(), "Hero");
    EXPECT_EQ(cart->mAttachedToNode.mCrc64, 0u);

    EXPECT_EQ(Find(record, "Wanderer")->mPosition, Vector3(-4.0f, 0.0f, 9.0f));

    // The left-out agents' runtime sets are flagged and stay so; the stray's is not.
    for (const char* name : {"Ghost", "Shade"}) {
        const Ptr<Agent> agent = AgentNamed(name);
        ASSERT_TRUE(agent) << name;
        EXPECT_TRUE(agent->GetRuntimeProps()->mPropertyFlags.Test(SaveGame::kNotInSaveGamesFlag)) << name;
    }
    EXPECT_FALSE(mStray->GetRuntimeProps()->mPropertyFlags.Test(SaveGame::kNotInSaveGamesFlag));
    EXPECT_TRUE(record.mAdditionalPropNames.empty());
}

TEST_F(SaveGameWriteTest, RuntimeSetsAreStoredWithoutParentsWhenTheyHoldSomethingWorthKeeping)
{
    BuildWorld();
    PropertySet& defaults = NewSet("defaults.prop");
    defaults.SetKeyValue<int>(Symbol("gold"), 5, true);
    defaults.SetKeyValue<bool>(AgentKeys::kSceneStartVisibility, true, true);

    RuntimeSet("alpha.prop", "count", 3).AddParent(defaults.GetHandle(), false);
    SaveGame::GetRuntimeProperties("beta.prop")->SetKeyValue<String>(Symbol("name"), String("Ada"), true);
    RuntimeSet("gamma.prop", "count", 7);
    RuntimeSet("empty.prop");
    // Only an inherited-equal key: pruned, then nothing is left to store.
    PropertySet& pruned = RuntimeSet("pruned.prop", "gold", 5);
    pruned.AddParent(defaults.GetHandle(), false);
    // Only its visibility, as it started: not worth a save.
    PropertySet& same = RuntimeSet("same.prop");
    same.AddParent(defaults.GetHandle(), false);
    same.SetKeyValue<bool>(AgentKeys::kRuntimeVisible, true, true);
    // Its visibility changed: stored.
    PropertySet& hidden = RuntimeSet("hidden.prop");
    hidden.AddParent(defaults.GetHandle(), false);
    hidden.SetKeyValue<bool>(AgentKeys::kRuntimeVisible, false, true);
    RuntimeSet("excluded.prop", "count", 1).mPropertyFlags.Set(SaveGame::kNotInSaveGamesFlag, true);
    // A loaded set that is no runtime set is never stored.
    NewSet("plain.prop").SetKeyValue<int>(Symbol("count"), 2, true);

    ASSERT_TRUE(SaveGame::Save("slot", false));
    const SaveFileContents contents = ReadBack("slot.save");
    EXPECT_EQ(SetNames(contents), (Names{"alpha.prop", "beta.prop", "gamma.prop", "hidden.prop"}));
    for (const SaveFileContents::StoredSet& stored : contents.mSets) {
        EXPECT_TRUE(stored.mpSet->GetParentList().empty()) << stored.mName.c_str();
        EXPECT_TRUE(stored.mpSet->mPropertyFlags.Test(SaveGame::kRuntimeFlag)) << stored.mName.c_str();
    }
    int count = 0;
    EXPECT_TRUE(contents.mSets[0].mpSet->GetKeyValue<int>(Symbol("count"), count, 1));
    EXPECT_EQ(count, 3);
    String name;
    EXPECT_TRUE(contents.mSets[1].mpSet->GetKeyValue<String>(Symbol("name"), name, 1));
    EXPECT_EQ(name.ToStdString(), "Ada");
    // The sets in the game keep their parents; the pruned key is gone.
    EXPECT_EQ(SaveGame::GetRuntimeProperties("alpha.prop")->GetParentList().size(), 1u);
    EXPECT_EQ(pruned.mKeyMap.size(), 0u);
}

// The bytes of a save of a fixed world are fixed: a faster writer must write
// what the engine always wrote, key groups, set order, pruning and all. The
// digest is of the file as this world's save first wrote it.
TEST_F(SaveGameWriteTest, ASaveOfAFixedWorldKeepsItsBytes)
{
    BuildWorld();
    PropertySet& defaults = NewSet("defaults.prop");
    defaults.SetKeyValue<int>(Symbol("gold"), 5, true);
    defaults.SetKeyValue<bool>(AgentKeys::kSceneStartVisibility, true, true);
    PropertySet& shared = RuntimeSet("shared.prop", "level", 4);
    // Keys of several types, met out of type order in the key map.
    for (int s = 0; s < 12; ++s) {
        PropertySet& set = RuntimeSet(("set" + std::to_string(s) + ".prop").c_str());
        if (s % 3 == 0)
            set.AddParent(defaults.GetHandle(), false);
        if (s % 4 == 1)
            set.AddParent(shared.GetHandle(), false);
        for (int k = 0; k < 6; ++k) {
            const Symbol key(("key" + std::to_string(k)).c_str());
            switch ((s + k) % 5) {
            case 0: set.SetKeyValue<int>(key, s * 10 + k, true); break;
            case 1: set.SetKeyValue<bool>(key, (s + k) % 2 == 0, true); break;
            case 2: set.SetKeyValue<float>(key, float(s) * 0.25f + float(k), true); break;
            case 3: set.SetKeyValue<String>(key, String(("text " + std::to_string(s * k)).c_str()), true); break;
            default: set.SetKeyValue<Vector3>(key, Vector3(float(s), float(k), -1.0f), true); break;
            }
        }
        // Equal to the inherited value: pruned before the save.
        if (s % 3 == 0)
            set.SetKeyValue<int>(Symbol("gold"), 5, true);
    }
    CachedImage();
    ASSERT_TRUE(SaveGame::Save("slot", true));
    const std::vector<uint8_t> bytes = FileBytes("slot.save");
    EXPECT_EQ(bytes.size(), kFixedWorldSaveSize);
    EXPECT_EQ(CRC64(0, bytes.data(), bytes.size()), kFixedWorldSaveDigest);
    // Saved again unchanged, the same bytes.
    ASSERT_TRUE(SaveGame::Save("slot", true));
    EXPECT_EQ(FileBytes("slot.save"), bytes);
}

TEST_F(SaveGameWriteTest, ASaveOfNothingIsAValidFileAndSaysWhereItWasWritten)
{
    ScriptManager::SetCurrentScriptName(String());
    mCapture.Clear();
    ASSERT_TRUE(SaveGame::Save("saves\\Empty.txt", true));
    const SaveFileContents contents = ReadBack("Empty.save");
    EXPECT_TRUE(contents.mRecord.mLuaDoFile.empty());
    EXPECT_EQ(contents.mRecord.mAgentInfo.GetSize(), 0);
    EXPECT_TRUE(contents.mSets.empty());
    EXPECT_EQ(contents.mImageSize, 0u);
    bool created = false;
    for (const velmora_test::ConsoleLine& line : CapturedLines())
        created |= line.channel == "FileSystem" && line.text.rfind("Created \"", 0) == 0 &&
                   line.text.find("Empty.save\".") != std::string::npos;
    EXPECT_TRUE(created);
    // Without a cached image nothing is appended, and there is no image to get.
    EXPECT_FALSE(SaveGame::GetImage("Empty").GetHandleObjectInfo());
}

TEST_F(SaveGameWriteTest, AnImageFollowsTheStateWithItsOffsetAndMarker)
{
    BuildWorld();
    RuntimeSet("alpha.prop", "count", 3);
    CachedImage(256, 192);
    ASSERT_TRUE(SaveGame::Save("pictured", true));
    ASSERT_TRUE(SaveGame::Save("plain", false));
    const std::vector<uint8_t> bytes = FileBytes("pictured.save");
    const SaveFileContents contents = ReadBack("pictured.save");
    ASSERT_GT(contents.mImageSize, 0u);
    uint32_t offset = 0, marker = 0;
    std::memcpy(&offset, bytes.data() + bytes.size() - 8, 4);
    std::memcpy(&marker, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(offset, contents.mImageOffset);
    EXPECT_EQ(marker, 0x53415645u);
    EXPECT_EQ(std::string(bytes.end() - 4, bytes.end()), "EVAS");
    // The state before the image is the same as a save without one.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + offset), FileBytes("plain.save"));
    EXPECT_EQ(AgentNames(contents.mRecord), AgentNames(ReadBack("plain.save").mRecord));

    const Handle<Z6Texture> image = SaveGame::GetImage("pictured.save");
    ASSERT_NE(image.GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(image.GetObjectName().ToStdString(), "pictured.d3dtx");
    EXPECT_EQ(image->mWidth, 256u);
    EXPECT_EQ(image->mHeight, 192u);
    EXPECT_FALSE(SaveGame::GetImage("plain").GetHandleObjectInfo());
    EXPECT_FALSE(SaveGame::GetImage("missing").GetHandleObjectInfo());
}

TEST_F(SaveGameWriteTest, AnImageOffsetOutsideTheFileGivesNoImage)
{
    CachedImage();
    ASSERT_TRUE(SaveGame::Save("pictured", true));
    std::vector<uint8_t> bytes = FileBytes("pictured.save");
    for (uint32_t offset : {uint32_t(bytes.size()), uint32_t(bytes.size() - 8), 0xFFFFFFF0u, 0u}) {
        std::memcpy(bytes.data() + bytes.size() - 8, &offset, 4);
        WriteBytes("bent.save", bytes);
        EXPECT_FALSE(SaveGame::GetImage("bent").GetHandleObjectInfo()) << offset;
    }
}

TEST_F(SaveGameWriteTest, AGameTextureOfTheImageNameIsNeverOverwritten)
{
    CachedImage();
    ASSERT_TRUE(SaveGame::Save("wall", true));
    // A texture the game loads from a file of that name.
    Handle<Z6Texture> wall;
    wall.SetObject(String("wall.d3dtx"), GetMetaClassDescription<Z6Texture>());
    ASSERT_TRUE(wall.GetHandleObjectInfo()->HasFlag(HandleObjectInfo::eLoadable));
    EXPECT_FALSE(SaveGame::GetImage("wall").GetHandleObjectInfo());
}

} // namespace
} // namespace services_test
