// Restoring: the refilled runtime sets, the queued script, the agent records
// applied as their agents appear, and saves that must leave the game running.

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>

#include "meta/MathTypeDescriptions.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"
#include "SaveGameTestSupport.h"
#include "script/objects/ScriptObject.h"

namespace services_test {
namespace {

using Names = std::vector<std::string>;

// Most tests here follow one course: save a small game, change it, request a restore by name, run
// RestoreFromSave and compare what is left. A successful restore only queues the script and keeps
// the agent records; the test then plays the script's part by creating agents and calling
// ApplyPendingAgentInfo.
class SaveGameRestoreTest : public SaveGameTest {
protected:
    // The value under "count", or -1 when the set lacks the key. Asking makes a missing runtime
    // set, so -1 also stands for a set that was dropped, and an empty one exists afterwards.
    int Count(const char* setName)
    {
        int value = -1;
        if (PropertySet* set = SaveGame::GetRuntimeProperties(setName).GetObject())
            set->GetKeyValue<int>(Symbol("count"), value, 1);
        return value;
    }

    // The captured texts of one channel, in order. Refusals and dropped agent records come on
    // "FileSystem", the names of refilled sets on the channel with the empty name.
    std::vector<std::string> Texts(const char* channel)
    {
        std::vector<std::string> texts;
        for (const velmora_test::ConsoleLine& line : CapturedLines())
            if (line.channel == channel)
                texts.push_back(line.text);
        return texts;
    }

    scene_test::FakeUpperModules mUpper;
};

TEST_F(SaveGameRestoreTest, ARestoreRefillsTheSetsTearsTheGameDownAndQueuesTheSavedScript)
{
    LiveScene("Street.scene", {"Hero"});
    RuntimeSet("alpha.prop", "count", 3);
    RuntimeSet("beta.prop", "count", 4);
    ASSERT_TRUE(SaveGame::Save("slot", false));

    // Three kinds of change after the save: another value, a key the save lacks and a whole set it
    // lacks. The restore has to undo each of them.
    RuntimeSet("alpha.prop", "count", 9);
    SaveGame::GetRuntimeProperties("alpha.prop")->SetKeyValue<int>(Symbol("extra"), 1, true);
    RuntimeSet("later.prop", "count", 5);
    // With another script current, "chapter.lua" can become the pending name only by coming out of
    // the save.
    ScriptManager::SetCurrentScriptName("elsewhere.lua");

    SaveGame::RequestRestore("slot");
    mCapture.Clear();
    ASSERT_TRUE(SaveGame::RestoreFromSave());
    EXPECT_TRUE(SaveGame::GetPendingRestore().empty());
    EXPECT_TRUE(LiveSceneNames().empty());
    EXPECT_EQ(ScriptManager::GetPendingLoadName().ToStdString(), "chapter.lua");
    // Set for a restored game; a new game queues its script with this flag clear.
    EXPECT_TRUE(ScriptManager::Runtime().mbLoadedFlag);
    EXPECT_EQ(Count("alpha.prop"), 3);
    EXPECT_EQ(Count("beta.prop"), 4);
    // Refilling alone would leave this key in place, so its absence shows that the old contents
    // went first.
    EXPECT_FALSE(SaveGame::GetRuntimeProperties("alpha.prop")->ExistKey(Symbol("extra"), true));
    // A set the save does not hold was dropped with the others.
    EXPECT_EQ(Count("later.prop"), -1);
    const std::vector<std::string> restored = Texts("");
    EXPECT_NE(std::find(restored.begin(), restored.end(), "Restored from save game:  alpha.prop"), restored.end());
    EXPECT_NE(std::find(restored.begin(), restored.end(), "Restored from save game:  beta.prop"), restored.end());

    // Twice gives the same sets: each is emptied before it is filled.
    SaveGame::RequestRestore("slot.save");
    // "slot" and "slot.save" name the same file, because the extension is replaced when the file
    // name is made.
    ASSERT_TRUE(SaveGame::RestoreFromSave());
    EXPECT_EQ(Count("alpha.prop"), 3);
    // The call before used up the request, so there is nothing to restore and the result is false.
    EXPECT_FALSE(SaveGame::RestoreFromSave());
}

// Each runtime set's keys as (type, value bytes), by key.
using SetContents = std::map<uint64_t, std::pair<MetaClassDescription*, std::vector<uint8_t>>>;

// A comparable copy of a set. Keys are ordered by the CRC of their names, so the order inside the
// set does not matter, and each value is serialized into a stream of its own, which lets a nested
// set be compared by its bytes too. Key flags are left out and have to be checked separately.
SetContents ContentsOf(PropertySet& set)
{
    SetContents contents;
    for (PropertySet::KeyInfo& key : set.mKeyMap) {
        MetaStreamMemory stream;
        PerformMetaOperation(key.mValue.GetValue(), key.mValue.GetType(), nullptr, eMetaOpSerialize,
                             &MetaOperation_Serialize, &stream);
        contents[key.mKeyName.mCrc64] = {key.mValue.GetType(), stream.GetBytes()};
    }
    return contents;
}

// What a restore refills is what was saved, key for key and value for value:
// sets nobody holds (made again), a set someone holds through the teardown
// (emptied, its callbacks dropped, and refilled), a set holding a set.
TEST_F(SaveGameRestoreTest, EverySetComesBackWithItsKeysTypesAndValues)
{
    const char* names[] = {"held.prop", "dropped.prop", "nesting.prop"};
    // The values depend on the index, so contents that land in the wrong set are noticed: the
    // first set gets count 10, flag true and ratio 0.25, the second 11, false and 0.5.
    for (int i = 0; i < 3; ++i) {
        PropertySet& set = RuntimeSet(names[i], "count", 10 + i);
        set.SetKeyValue<bool>(Symbol("flag"), i % 2 == 0, true);
        set.SetKeyValue<float>(Symbol("ratio"), 0.25f * float(i + 1), true);
        set.SetKeyValue<String>(Symbol("text"),
                                String(("a text long enough for the heap " + std::to_string(i)).c_str()), true);
        set.SetKeyValue<Vector3>(Symbol("place"), Vector3(float(i), -1.0f, 2.0f), true);
        set.SetKeyValue<Symbol>(Symbol("tag"), Symbol(names[i]), true);
    }
    PropertySet inner;
    inner.SetKeyValue<int>(Symbol("depth"), 2, true);
    SaveGame::GetRuntimeProperties("nesting.prop")->SetKeyValue<PropertySet>(Symbol("inner"), inner, true);
    // Taken before the save and before the later changes, as the measure for what comes back.
    std::map<std::string, SetContents> saved;
    for (const char* name : names)
        saved[name] = ContentsOf(*SaveGame::GetRuntimeProperties(name).GetObject());
    ASSERT_TRUE(SaveGame::Save("slot", false));

    // This handle lives through the restore, so the set is emptied in place and not dropped.
    // "dropped.prop" below is reached only through a temporary handle, so nothing in the test
    // keeps it.
    Handle<PropertySet> held = SaveGame::GetRuntimeProperties("held.prop");
    PropertySet* heldSet = held.GetObject();
    heldSet->SetKeyValue<int>(Symbol("count"), 99, true);
    heldSet->SetKeyValue<int>(Symbol("later"), 1, true);
    SaveGame::GetRuntimeProperties("dropped.prop")->SetKeyValue<int>(Symbol("count"), 98, true);

    SaveGame::RequestRestore("slot");
    ASSERT_TRUE(SaveGame::RestoreFromSave());
    // Still the same object: whoever held the set before the restore sees the refilled contents
    // without fetching it again.
    EXPECT_EQ(held.GetObject(), heldSet);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        PropertySet* set = SaveGame::GetRuntimeProperties(name).GetObject();
        ASSERT_NE(set, nullptr);
        EXPECT_TRUE(set->IsRunTime());
        EXPECT_TRUE(set->mPropertyFlags.Test(SaveGame::kRuntimeFlag));
        EXPECT_EQ(ContentsOf(*set), saved[name]);
        // The comparison above does not cover key flags. Each refilled key must carry the runtime
        // flag and no other.
        for (PropertySet::KeyInfo& key : set->mKeyMap)
            EXPECT_EQ(key.mFlags.mFlags, uint32_t(PropertySet::eKeyRunTime));
    }
}

// Records are applied in passes: a pass serves the agents that exist by then and leaves the other
// records waiting. Two kinds of attachment are covered, to a bone of another agent (the hat) and
// to an agent's own node (the cart).
TEST_F(SaveGameRestoreTest, AgentRecordsApplyOnceTheirAgentsExistAttachmentsIncluded)
{
    LiveScene("Street.scene", {"Hero", "Hat", "Cart"});
    Ptr<Agent> hero = AgentNamed("Hero");
    hero->GetNode()->SetLocalPosition(Vector3(1.0f, 0.0f, 2.0f));
    Node* head = AddBone(*hero, "head", mUpper);
    AgentNamed("Hat")->GetNode()->AttachToParent(head, false);
    // Set after attaching, so the position is relative to the head; the restored agent is compared
    // in the same local terms.
    AgentNamed("Hat")->GetNode()->SetLocalPosition(Vector3(0.0f, 0.25f, 0.0f));
    AgentNamed("Cart")->GetNode()->AttachToParent(hero->GetNode(), false);
    AgentNamed("Cart")->GetNode()->SetLocalPosition(Vector3(0.0f, 0.0f, -1.0f));
    // Lets go of the agent, so that the test does not hold it through the teardown; the lookup
    // after the restore must find none.
    hero = nullptr;
    ASSERT_TRUE(SaveGame::Save("slot", false));

    SaveGame::RequestRestore("slot");
    ASSERT_TRUE(SaveGame::RestoreFromSave());
    ASSERT_FALSE(AgentNamed("Hero"));

    // The scripts make the agents again, one by one.
    Ptr<Agent> newHero = Agent::Create("Hero", Ptr<Scene>());
    // The bone has to be there before the records are applied, or the hat would find nothing to
    // hang on.
    Node* newHead = AddBone(*newHero, "head", mUpper);
    Ptr<Agent> hat = Agent::Create("Hat", Ptr<Scene>());
    // Hero and Hat exist now and get their records; Cart has no agent yet, so its record stays
    // pending.
    SaveGame::ApplyPendingAgentInfo();
    EXPECT_EQ(newHero->GetNode()->GetLocalTransform().mTrans, Vector3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(hat->GetNode()->GetParent(), newHead);
    EXPECT_EQ(hat->GetNode()->GetLocalTransform().mTrans, Vector3(0.0f, 0.25f, 0.0f));

    // Applied records are left alone; the cart's waits for its agent.
    newHero->GetNode()->SetLocalPosition(Vector3(7.0f, 0.0f, 0.0f));
    Ptr<Agent> cart = Agent::Create("Cart", Ptr<Scene>());
    SaveGame::ApplyPendingAgentInfo();
    // A second use of the hero's record would have moved it back to x = 1.
    EXPECT_EQ(newHero->GetNode()->GetLocalTransform().mTrans, Vector3(7.0f, 0.0f, 0.0f));
    EXPECT_EQ(cart->GetNode()->GetParent(), newHero->GetNode());
    EXPECT_EQ(cart->GetNode()->GetLocalTransform().mTrans, Vector3(0.0f, 0.0f, -1.0f));
}

// The record names the head of an agent that is not made again. The hat is left without a parent,
// and its record still counts as done.
TEST_F(SaveGameRestoreTest, AMissingAttachTargetLeavesTheAgentWhereItHangs)
{
    LiveScene("Street.scene", {"Hero", "Hat"});
    // The bone belongs to Hero, which the test does not create after the restore.
    AgentNamed("Hat")->GetNode()->AttachToParent(AddBone(*AgentNamed("Hero"), "head", mUpper), false);
    ASSERT_TRUE(SaveGame::Save("slot", false));
    SaveGame::RequestRestore("slot");
    ASSERT_TRUE(SaveGame::RestoreFromSave());
    Ptr<Agent> hat = Agent::Create("Hat", Ptr<Scene>());
    SaveGame::ApplyPendingAgentInfo();
    EXPECT_EQ(hat->GetNode()->GetParent(), nullptr);
    // Index 1 is the hat, second in the scene's list. Once marked as applied, the record is left
    // alone by later passes, so the hat is not attached afterwards if the hero appears.
    EXPECT_TRUE(SaveGame::GetRestoredRecord().mAgentInfo[1].mbApplied);
}

// The later request replaces the earlier one. No save called "slot" exists in this test, so
// success also shows that the restore request was given up.
TEST_F(SaveGameRestoreTest, ANewGameTearsDownAndQueuesItsScriptUnloaded)
{
    // The script has to exist, as a new game from a missing script is refused.
    mDir.WriteFile("start.lua", "-- a new game\n");
    LiveScene("Street.scene", {"Hero"});
    SaveGame::RequestRestore("slot");
    SaveGame::RequestNewGame("start.lua");
    ASSERT_TRUE(SaveGame::RestoreFromSave());
    EXPECT_TRUE(LiveSceneNames().empty());
    EXPECT_EQ(ScriptManager::GetPendingLoadName().ToStdString(), "start.lua");
    EXPECT_FALSE(ScriptManager::Runtime().mbLoadedFlag);
}

TEST_F(SaveGameRestoreTest, BadSavesLeaveTheGameRunningWithOneLine)
{
    LiveScene("Street.scene", {"Hero"});
    RuntimeSet("alpha.prop", "count", 3);
    ASSERT_TRUE(SaveGame::Save("good", false));
    const std::vector<uint8_t> good = FileBytes("good.save");
    // Cut in the middle, so the file begins as a proper save and ends too early.
    WriteBytes("truncated.save", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2));
    // Every seventh byte from offset 40 on is changed, while the start and the last 300 bytes or
    // so stay as they were. The damage is therefore in the contents, not in the first bytes. XOR
    // with a value other than zero changes each byte it touches.
    std::vector<uint8_t> corrupt = good;
    for (size_t i = 40; i < corrupt.size() - 300; i += 7)
        corrupt[i] = uint8_t(corrupt[i] ^ 0x5A);
    WriteBytes("corrupt.save", corrupt);
    WriteBytes("empty.save", {});
    // Only the last ten bytes are missing, and that is enough for a refusal.
    WriteBytes("tail.save", std::vector<uint8_t>(good.begin(), good.end() - 10));

    // Files that cannot be saves are judged by their size or first bytes,
    // never read whole: a large file of zeros, and one that begins as a save
    // but is larger than any save (both sparse: nothing is written).
    WriteBytes("zeros.save", {});
    // 20u << 20 is 20971520 bytes, or 20 MiB.
    std::filesystem::resize_file(SavePath("zeros.save"), 20u << 20);
    // The first eight bytes come from a good save, so the start looks right and the size, one byte
    // over the limit, has to decide.
    WriteBytes("huge.save", std::vector<uint8_t>(good.begin(), good.begin() + 8));
    std::filesystem::resize_file(SavePath("huge.save"), uintmax_t(save_file::kMaxSaveFileSize) + 1);

    for (const char* name : {"missing", "truncated", "corrupt", "empty", "tail", "Start.LUA", "zeros", "huge"}) {
        SCOPED_TRACE(name);
        // The good save holds 3. Finding 8 after the refusal shows that no stored value reached
        // the running game.
        RuntimeSet("alpha.prop", "count", 8);
        SaveGame::RequestRestore(name);
        mCapture.Clear();
        EXPECT_FALSE(SaveGame::RestoreFromSave());
        // The restore's one line, and nothing else.
        const std::vector<std::string> lines = Texts("FileSystem");
        ASSERT_EQ(mCapture.Lines().size(), 1u) << ::testing::PrintToString(lines);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("cannot be restored"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("the game runs on"), std::string::npos) << lines[0];
        EXPECT_EQ(LiveSceneNames(), (Names{"Street.scene"}));
        EXPECT_TRUE(AgentNamed("Hero"));
        EXPECT_TRUE(ScriptManager::GetPendingLoadName().empty());
        EXPECT_EQ(Count("alpha.prop"), 8);
        EXPECT_TRUE(SaveGame::GetPendingRestore().empty());
    }
}

// A file can be readable and still lead nowhere. Each case fails a check on what would run next,
// and the running game has to keep its scene, script state, thread and sets.
TEST_F(SaveGameRestoreTest, WhatARestoreWouldStartIsCheckedBeforeTheRunningGameEnds)
{
    // The thread and the state checked below need a running script manager, which is shut down
    // again at the end of the test.
    ASSERT_TRUE(ScriptManager::Initialize());
    struct Case {
        const char* what;
        // Makes the save (or the new-game name) to restore.
        std::function<std::string()> make;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a save naming a script this game lacks",
         [this] {
             // The save records the current script's name, so it is changed just for the save and
             // then put back.
             ScriptManager::SetCurrentScriptName("gone.lua");
             EXPECT_TRUE(SaveGame::Save("gone", false));
             ScriptManager::SetCurrentScriptName("chapter.lua");
             return std::string("gone");
         },
         "its script \"gone.lua\" is not in this game"},
        {"a save of another game: its script is here, none of its scenes",
         [this] {
             // The scene names are taken from the names of runtime sets: the part after the colon,
             // here "harbour.scene" and "pier.scene". Neither is in this game, and the message
             // names one and counts the other, hence "and 1 more".
             RuntimeSet("\"hero:harbour.scene\" runtime properties", "count", 1);
             RuntimeSet("\"boat:pier.scene\" runtime properties", "count", 2);
             EXPECT_TRUE(SaveGame::Save("other", false));
             SaveGame::GetRuntimeProperties("\"hero:harbour.scene\" runtime properties")->ClearKeys(true);
             SaveGame::GetRuntimeProperties("\"boat:pier.scene\" runtime properties")->ClearKeys(true);
             return std::string("other");
         },
         "none of the scenes it names is in this game (\"pier.scene\" and 1 more)"},
        {"a new game from a script this game lacks", [] { return std::string("gone.lua"); },
         "no new game from \"gone.lua\": its script \"gone.lua\" is not in this game"},
    };
    LiveScene("Street.scene", {"Hero"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Run first, because making the save changes the current script name or the runtime sets;
        // the state to be kept is set up after it.
        const std::string name = c.make();
        RuntimeSet("alpha.prop", "count", 8);
        // The loop has no end of its own, so a dead thread after the refusal would mean that the
        // scripts were torn down.
        const Ptr<ScriptObject> thread = ScriptManager::StartThreadFromText("while true do coroutine.yield() end");
        ASSERT_TRUE(thread);
        // A case that gives a script name asks for a new game, any other for a restore. The length
        // test keeps the start position valid for names shorter than the extension: "gone.lua" has
        // 8 characters and is compared from position 4.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lua") == 0)
            SaveGame::RequestNewGame(name.c_str());
        else
            SaveGame::RequestRestore(name.c_str());
        // Drops the lines written while the case was set up, so that the count below covers the
        // restore alone.
        mCapture.Clear();
        EXPECT_FALSE(SaveGame::RestoreFromSave());
        const std::vector<std::string> lines = Texts("FileSystem");
        ASSERT_EQ(mCapture.Lines().size(), 1u);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("the game runs on"), std::string::npos) << lines[0];
        // The same scenes, script state and threads, and nothing queued.
        EXPECT_EQ(LiveSceneNames(), (Names{"Street.scene"}));
        EXPECT_TRUE(AgentNamed("Hero"));
        EXPECT_NE(ScriptManager::GetState(), nullptr);
        EXPECT_NE(thread->GetRunState(), ScriptObject::eDead);
        EXPECT_TRUE(ScriptManager::GetPendingLoadName().empty());
        EXPECT_EQ(Count("alpha.prop"), 8);
        // Ends this case's thread, so the next case starts with only its own.
        thread->SetRunState(ScriptObject::eDead);
    }
    ScriptManager::Shutdown();
}

// Values that are not finite can be written to a save; they are sorted out at the restore. One bad
// record does not refuse the whole save: it is dropped with its own line and the rest go on.
TEST_F(SaveGameRestoreTest, AgentRecordsThatAreNotFiniteAreDroppedWithALineAndTheAgentsStayPut)
{
    LiveScene("Street.scene", {"Hero", "Cart", "Hat", "Dog"});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    AgentNamed("Hero")->GetNode()->SetLocalPosition(Vector3(nan, 0.0f, 0.0f));
    AgentNamed("Cart")->GetNode()->SetLocalRotation(Quaternion(0.0f, inf, 0.0f, 1.0f));
    AgentNamed("Dog")->GetNode()->SetLocalPosition(Vector3(0.0f, -inf, 0.0f));
    // The one finite record, which has to come through untouched among the dropped ones.
    AgentNamed("Hat")->GetNode()->SetLocalPosition(Vector3(1.0f, 2.0f, 3.0f));
    ASSERT_TRUE(SaveGame::Save("slot", false));

    SaveGame::RequestRestore("slot");
    mCapture.Clear();
    ASSERT_TRUE(SaveGame::RestoreFromSave());
    std::vector<std::string> dropped;
    for (const std::string& line : Texts("FileSystem"))
        dropped.push_back(line);
    // One line for each dropped record, in the order of the scene's agents: Hero, Cart, Dog.
    ASSERT_EQ(dropped.size(), 3u) << ::testing::PrintToString(dropped);
    EXPECT_NE(dropped[0].find("agent \"Hero\" is dropped, its position is not a finite number"), std::string::npos);
    EXPECT_NE(dropped[1].find("agent \"Cart\" is dropped, its rotation is not a finite number"), std::string::npos);
    EXPECT_NE(dropped[2].find("agent \"Dog\" is dropped, its position"), std::string::npos);
    // Dropped records are removed from the list and not just marked, so only the hat's is left.
    ASSERT_EQ(SaveGame::GetRestoredRecord().mAgentInfo.GetSize(), 1);

    // The scripts make the agents again where their scenes put them.
    Ptr<Agent> hero = Agent::Create("Hero", Ptr<Scene>());
    Ptr<Agent> cart = Agent::Create("Cart", Ptr<Scene>());
    Ptr<Agent> hat = Agent::Create("Hat", Ptr<Scene>());
    // Stands for the place a script gives the agent. With its record gone, the pass below must not
    // move it.
    hero->GetNode()->SetLocalPosition(Vector3(4.0f, 0.0f, 0.0f));
    SaveGame::ApplyPendingAgentInfo();
    EXPECT_EQ(hero->GetNode()->GetLocalTransform().mTrans, Vector3(4.0f, 0.0f, 0.0f));
    // The new cart's rotation would hold the stored infinity if its record had been applied.
    const Quaternion rotation = cart->GetNode()->GetLocalTransform().mRot;
    EXPECT_TRUE(std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.w));
    EXPECT_EQ(hat->GetNode()->GetLocalTransform().mTrans, Vector3(1.0f, 2.0f, 3.0f));
}

// A save can hold a set whose name now belongs to an ordinary loaded set. Refilling it would
// overwrite that set, so the whole save is refused before the teardown.
TEST_F(SaveGameRestoreTest, AStoredSetNamedLikeALoadedSetThatIsNoRuntimeSetIsRefused)
{
    // At the time of the save the name belongs to a runtime set, which is how it gets into the
    // file.
    RuntimeSet("prefs.prop", "count", 1);
    ASSERT_TRUE(SaveGame::Save("hostile", false));
    // Drops the runtime set, so the name is free for the ordinary set made below.
    SaveGame::ClearAllRuntimeProperties();
    LiveScene("Street.scene", {"Hero"});
    // Made as a plain loaded set without the runtime flag, which is what the restore goes by.
    PropertySet& prefs = NewSet("prefs.prop");
    prefs.SetKeyValue<int>(Symbol("volume"), 7, true);

    SaveGame::RequestRestore("hostile");
    mCapture.Clear();
    EXPECT_FALSE(SaveGame::RestoreFromSave());
    const std::vector<std::string> lines = Texts("FileSystem");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"prefs.prop\", which is not a runtime property set"), std::string::npos) << lines[0];
    EXPECT_EQ(LiveSceneNames(), (Names{"Street.scene"}));
    int volume = 0;
    EXPECT_TRUE(prefs.GetKeyValue<int>(Symbol("volume"), volume, 1));
    EXPECT_EQ(volume, 7);
    // The stored key was not merged in either: the set keeps its own key and gains none.
    EXPECT_FALSE(prefs.ExistKey(Symbol("count"), true));
}

} // namespace
} // namespace services_test
