// The game-logic property set: its default parent from the preference, its
// parent changes and clearing, an agent's set in its place, and its keys
// through a save and a restore.

#include "services/logic/GameLogic.h"
#include "../saves/SaveGameTestSupport.h"
#include "dlg/seams/DlgServicesSeam.h"
#include "shell/seams/ServicesSeam.h"

namespace services_test {
namespace {

// Each test starts with an empty preference set and no logic set, and calls GameLogic::Initialize
// itself once the preference is as it wants it.
class GameLogicTest : public SaveGameTest {
protected:
    void SetUp() override
    {
        SaveGameTest::SetUp();
        mpEngine->mhPrefs = NewSet("prefs.prop").GetHandle();
    }
    void TearDown() override
    {
        // The logic set and the preference handle are let go before the base fixture takes down
        // what they were made in, the reverse of SetUp.
        GameLogic::Shutdown();
        mpEngine->mhPrefs = Handle<PropertySet>();
        SaveGameTest::TearDown();
    }

    // Looked up afresh on each call, because SetAgent can put another set in its place; a pointer
    // kept across such a call would name the old one.
    static PropertySet* Logic() { return GameLogic::GetLogicProps()->GetObject(); }
    PropertySet& Prefs() { return *GameEngine::GetLoadedPrefs(); }
    // Resolves the handles to pointers, so that the tests compare the parents by identity and in
    // list order.
    static std::vector<PropertySet*> Parents(PropertySet& set)
    {
        std::vector<PropertySet*> parents;
        for (const Handle<PropertySet>& parent : set.GetParentList())
            parents.push_back(parent.GetObject());
        return parents;
    }
    PropertySet& Defaults()
    {
        PropertySet& defaults = NewSet("defaults.prop");
        defaults.SetKeyValue<int>(Symbol("Gold"), 10, true);
        return defaults;
    }
};

TEST_F(GameLogicTest, WithoutThePreferenceItIsAddedEmptyAndTheSetHasNoParent)
{
    GameLogic::Initialize();
    // Starts with a text of its own, so that an empty name afterwards proves the preference was
    // read and not merely left alone.
    String name("unset");
    EXPECT_TRUE(Prefs().GetKeyValue<String>(Symbol(GameLogic::kDefaultsPreference), name, 1));
    EXPECT_TRUE(name.empty());
    ASSERT_TRUE(Logic());
    EXPECT_EQ(GameLogic::GetLogicProps()->GetObjectName().ToStdString(), "runtime_game_logic.prop");
    EXPECT_TRUE(Logic()->mPropertyFlags.Test(SaveGame::kRuntimeFlag));
    EXPECT_TRUE(Logic()->GetParentList().empty());
    EXPECT_EQ(Logic()->mKeyMap.size(), 0u);
}

TEST_F(GameLogicTest, ThePreferenceNamesTheDefaultParent)
{
    PropertySet& defaults = Defaults();
    Prefs().SetKeyValue<String>(Symbol(GameLogic::kDefaultsPreference), String("defaults.prop"), true);
    GameLogic::Initialize();
    EXPECT_EQ(Parents(*Logic()), (std::vector<PropertySet*>{&defaults}));
    int gold = 0;
    // The logic set has no Gold of its own here; the 10 is found through the parent.
    EXPECT_TRUE(Logic()->GetKeyValue<int>(Symbol("Gold"), gold, 1));
    EXPECT_EQ(gold, 10);
    // A preference naming a set that does not exist leaves no parent.
    Prefs().SetKeyValue<String>(Symbol(GameLogic::kDefaultsPreference), String("nowhere.prop"), true);
    // A second Initialize without a Shutdown reads the preference again, and the parent from the
    // first does not stay.
    GameLogic::Initialize();
    EXPECT_TRUE(Logic()->GetParentList().empty());
}

TEST_F(GameLogicTest, SettingTheParentItHasKeepsTheKeysAnyOtherClearsFirst)
{
    PropertySet& defaults = Defaults();
    PropertySet& base = NewSet("base.prop");
    defaults.AddParent(base.GetHandle(), false);
    Prefs().SetKeyValue<String>(Symbol(GameLogic::kDefaultsPreference), String("defaults.prop"), true);
    GameLogic::Initialize();
    Logic()->SetKeyValue<int>(Symbol("Quest"), 2, true);

    // Neither call changes anything: defaults is the direct parent, and base is already reached
    // through defaults. Quest stays, and base is not added beside defaults.
    GameLogic::SetLogicProps(defaults.GetHandle());
    GameLogic::SetLogicProps(base.GetHandle());
    EXPECT_TRUE(Logic()->ExistKey(Symbol("Quest"), false));
    EXPECT_EQ(Parents(*Logic()), (std::vector<PropertySet*>{&defaults}));

    PropertySet& other = NewSet("other.prop");
    GameLogic::SetLogicProps(other.GetHandle());
    EXPECT_FALSE(Logic()->ExistKey(Symbol("Quest"), false));
    EXPECT_EQ(Parents(*Logic()), (std::vector<PropertySet*>{&other}));

    Logic()->SetKeyValue<int>(Symbol("Quest"), 3, true);
    // An empty handle is a parent it does not have, so the keys are cleared as for any other, and
    // no parent takes the old one's place.
    GameLogic::SetLogicProps(Handle<PropertySet>());
    EXPECT_EQ(Logic()->mKeyMap.size(), 0u);
    EXPECT_TRUE(Logic()->GetParentList().empty());
}

TEST_F(GameLogicTest, AnAgentsSetTakesItsPlaceAndClearingEmptiesThatSet)
{
    GameLogic::Initialize();
    LiveScene("Street.scene", {"Hero"});
    const Ptr<Agent> hero = AgentNamed("Hero");
    // An empty agent leaves the runtime set where it is.
    GameLogic::SetAgent(Ptr<Agent>());
    EXPECT_EQ(GameLogic::GetLogicProps()->GetObjectName().ToStdString(), "runtime_game_logic.prop");
    GameLogic::SetAgent(hero);
    EXPECT_EQ(Logic(), hero->GetAgentProps().GetObject());
    hero->GetRuntimeProps()->SetKeyValue<int>(Symbol("Quest"), 1, true);
    // Clear works on whichever set stands as the logic set at that moment, so here it removes the
    // agent's own key.
    GameLogic::Clear();
    EXPECT_FALSE(hero->GetAgentProps()->ExistKey(Symbol("Quest"), false));
    GameLogic::SetChangedCallback("Changed");
}

TEST_F(GameLogicTest, ItsKeysSurviveASaveAndARestoreAndItKeepsItsParent)
{
    PropertySet& defaults = Defaults();
    Prefs().SetKeyValue<String>(Symbol(GameLogic::kDefaultsPreference), String("defaults.prop"), true);
    GameLogic::Initialize();
    Logic()->SetKeyValue<int>(Symbol("Quest"), 4, true);
    // Equal to the inherited value: pruned by the save.
    Logic()->SetKeyValue<int>(Symbol("Gold"), 10, true);
    ASSERT_TRUE(SaveGame::Save("logic", false));
    const SaveFileContents contents = ReadBack("logic.save");
    // Only the logic set is in the file. The defaults are not saved with it, so the restored set
    // needs its parent to give Gold a value again.
    ASSERT_EQ(contents.mSets.size(), 1u);
    EXPECT_EQ(contents.mSets[0].mName.ToStdString(), "runtime_game_logic.prop");

    // Changed after the save, so that the 4 read below can only come from the file.
    Logic()->SetKeyValue<int>(Symbol("Quest"), 9, true);
    SaveGame::RequestRestore("logic");
    // RequestRestore only names the save; the values are put back by this call.
    ASSERT_TRUE(SaveGame::RestoreFromSave());
    int quest = 0, gold = 0;
    EXPECT_TRUE(Logic()->GetKeyValue<int>(Symbol("Quest"), quest, 1));
    EXPECT_EQ(quest, 4);
    EXPECT_TRUE(Logic()->GetKeyValue<int>(Symbol("Gold"), gold, 1));
    EXPECT_EQ(gold, 10);
    // Gold reads as 10 though the set has no such key, which shows that the save left it out and
    // that the parent supplies it.
    EXPECT_FALSE(Logic()->ExistKey(Symbol("Gold"), false));
    EXPECT_EQ(Parents(*Logic()), (std::vector<PropertySet*>{&defaults}));
}

TEST_F(GameLogicTest, TheDialogsRulesAndTheShellReachItThroughTheirSeams)
{
    ServicesSeam::Get().GameLogicInitialize();
    EXPECT_EQ(DlgServicesSeam::Get().GameLogicGetLogicProps().GetObject(), Logic());
    ServicesSeam::Get().GameLogicShutdown();
    // After the shutdown GetLogicProps can still be called but its handle refers to nothing, so
    // the test asks the handle and does not use Logic().
    EXPECT_FALSE(GameLogic::GetLogicProps()->GetHandleObjectInfo());
    EXPECT_FALSE(DlgServicesSeam::Get().GameLogicGetLogicProps().GetHandleObjectInfo());
}

} // namespace
} // namespace services_test
