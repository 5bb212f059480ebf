// What the chore functions change on the cached chore, which no script
// function reads back: attachments and the voice line an agent plays.

#include <initializer_list>
#include <numbers>
#include <string>

#include "animation/chores/Chore.h"
#include "animation/chores/ChoreAgent.h"
#include "animation/chores/ChoreResource.h"
#include "Install/EngineInstall.h"
#include "render/device/ScopedTestDevice.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"

namespace {

using scriptfunctions_test::Lines;

// Runs chore functions from script and checks their effect on the C++ chore held in the object
// cache. Duo() makes the chore with its hero agent, and CrateActingWith() adds a live scene agent
// with resources on top of it. The tests keep references into that chore, run script text that
// names it, then read the fields directly. Agent and resource numbers follow the order of
// creation, so the helpers must add things in the order the tests count on.
class ChoreFunctionsTest : public scriptfunctions_test::ScriptFunctionTest {
protected:
    ScopedTestDevice mTestDevice;
    EngineInstallWithTypes<EngineLibrary::eAnimation, EngineLibrary::eRender> mAnimationInstall;

    void TearDown() override
    {
        // The remap table belongs to the Chore class and not to one chore, so entries left in it
        // would reach later tests.
        Chore::ClearAgentRemapTable();
        scriptfunctions_test::ScriptFunctionTest::TearDown();
    }

    // "duo.chore" in the cache with a "hero" agent.
    Chore& Duo()
    {
        auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
        chore->mName = "duo.chore";
        chore->mLength = 1.0f;
        // The hero is added first and so is agent 0, which Hero() relies on.
        chore->AddAgent(String("hero"));
        // Cached under the full name; the scripts reach it as 'duo' as well as 'duo.chore'.
        mpEngine->mObjCache.AddObject<Chore>(String("duo.chore"), chore);
        return *chore;
    }

    // A live "Crate" in "yard.scene", and "duo.chore" with a "crate" agent
    // acting with new resources of these names (the chore's first ones).
    Chore& CrateActingWith(std::initializer_list<const char*> resources)
    {
        Scene& yard = NewScene("yard.scene");
        yard.AddAgent("Crate", Handle<PropertySet>());
        yard.Initialize();
        Chore& chore = Duo();
        // Spelled "crate" here but "Crate" in the scene and in the script calls, so the match must
        // ignore case.
        const int agent = chore.AddAgent(String("crate"));
        // The chore has no resources yet, so the names get indices 0, 1, 2 in list order, and the
        // tests look them up by those numbers.
        for (const char* name : resources)
            chore.GetAgent(agent)->AddResourceIndex(chore.CreateResource(String(name), 0));
        return chore;
    }

    // Gives a reference, not a copy, so a test can take it once and see the effect of later script
    // calls through it.
    static ChoreAgent::Attachment& Hero(Chore& chore) { return chore.GetAgent(0)->mAttachment; }

    // Compares component by component, so a quaternion and its negative count as different
    // although they stand for the same rotation.
    static void ExpectNear(const Quaternion& actual, const Quaternion& expected)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-6f);
        EXPECT_NEAR(actual.y, expected.y, 1e-6f);
        EXPECT_NEAR(actual.z, expected.z, 1e-6f);
        EXPECT_NEAR(actual.w, expected.w, 1e-6f);
    }
};

TEST_F(ChoreFunctionsTest, TheAttachmentSettersChangeTheAgentNamedInAnyCase)
{
    Chore& chore = Duo();
    ChoreAgent::Attachment& hero = Hero(chore);
    // The calls mix 'duo' with 'duo.chore' and 'HERO' with 'Hero', so each spelling has to lead to
    // the same cached agent.
    Run("ChoreSetAttachmentAgent('duo', 'HERO', 'Crate', 'lid')\n"
        "ChoreSetAttachmentPosition('duo.chore', 'hero', 1, 2.5, -3)\n"
        "ChoreSetAttachmentPreserveWorldPos('duo', 'Hero', false)\n"
        "ChoreSetAttachmentLeaveAttached('duo', 'hero', true)");
    EXPECT_TRUE(hero.mbDoAttach);
    EXPECT_EQ(std::string(hero.mAttachTo.c_str()), "Crate");
    EXPECT_EQ(std::string(hero.mAttachToNode.c_str()), "lid");
    EXPECT_EQ(hero.mAttachPos, Vector3(1.0f, 2.5f, -3.0f));
    EXPECT_FALSE(hero.mbAttachPreserveWorldPos);
    EXPECT_TRUE(hero.mbLeaveAttachedWhenComplete);

    // An empty agent name switches the attachment off, while the node name still reads as the one
    // given.
    Run("ChoreSetAttachmentAgent('duo', 'hero', '', 'lid')");
    EXPECT_FALSE(hero.mbDoAttach);
    EXPECT_EQ(std::string(hero.mAttachToNode.c_str()), "lid");
}

TEST_F(ChoreFunctionsTest, RotationsAreDegreesAndQuaternionsAreNormalised)
{
    Chore& chore = Duo();
    ChoreAgent::Attachment& hero = Hero(chore);
    // A quaternion holds the sine and cosine of half the angle. For 90 degrees that is sin 45 =
    // cos 45 = 0.7071, half the square root of 2; for 180 degrees it is sin 90 = 1 and cos 90 = 0.
    const float half = std::numbers::sqrt2_v<float> / 2.0f;
    const struct {
        const char* mCall;
        // Components are in x, y, z, w order, like the script arguments. (3, 0, 0, 4) has length 5
        // and so becomes (0.6, 0, 0, 0.8).
        Quaternion mExpected;
    } cases[] = {
        {"ChoreSetAttachmentRotation('duo', 'hero', 0, 90, 0)", Quaternion(0.0f, half, 0.0f, half)},
        {"ChoreSetAttachmentRotation('duo', 'hero', 180, 0, 0)", Quaternion(1.0f, 0.0f, 0.0f, 0.0f)},
        {"ChoreSetAttachmentQuaternion('duo', 'hero', 0, 0, 2, 0)", Quaternion(0.0f, 0.0f, 1.0f, 0.0f)},
        {"ChoreSetAttachmentQuaternion('duo', 'hero', 3, 0, 0, 4)", Quaternion(0.6f, 0.0f, 0.0f, 0.8f)},
        // Too short to have a direction: the identity.
        {"ChoreSetAttachmentQuaternion('duo', 'hero', 0, 0, 0, 0)", Quaternion(0.0f, 0.0f, 0.0f, 1.0f)},
    };
    // The cases share one agent, so each call has to replace the rotation left before it. The zero
    // quaternion follows (0.6, 0, 0, 0.8), so the identity it expects cannot be a leftover.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mCall);
        Run(c.mCall);
        ExpectNear(hero.mAttachQuat, c.mExpected);
    }
}

TEST_F(ChoreFunctionsTest, AnUnknownAgentOrChoreChangesNothingAndSaysNothing)
{
    Chore& chore = Duo();
    ChoreAgent::Attachment& hero = Hero(chore);
    // Drops what setting up logged, so the comparison at the end sees only lines from the calls
    // below.
    mCapture.Clear();
    // The unknown agent and the nil chore log nothing. 'nothing' is not in the cache, so a load is
    // tried, and that gives the three lines expected below.
    Run("ChoreSetAttachmentAgent('duo', 'villain', 'Crate', '')\n"
        "ChoreSetAttachmentPosition('duo', 'villain', 1, 2, 3)\n"
        "ChoreSetAttachmentLeaveAttached('duo', 'villain', true)\n"
        "ChoreSetAttachmentPosition('nothing', 'hero', 1, 2, 3)\n"
        "ChoreSetAttachmentRotation(nil, 'hero', 1, 2, 3)");
    EXPECT_FALSE(hero.mbDoAttach);
    EXPECT_EQ(hero.mAttachPos, Vector3());
    EXPECT_FALSE(hero.mbLeaveAttachedWhenComplete);
    ExpectNear(hero.mAttachQuat, Quaternion());
    // Only the cache's own lines about the chore it cannot load.
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "", "Failed to open \"nothing.chore\""},
                                       {1, "", "MetaStream::Open: Unable to open \"nothing.chore\"."},
                                       {1, "Cache", "Failed to load: nothing.chore"}}));
}

// "VOX" is not "vox": that resource is no voice line and keeps its flag.
TEST_F(ChoreFunctionsTest, OnlyLowerCaseVoxResourcesAreVoiceLines)
{
    Chore& chore = CrateActingWith({"line.VOX", "line.vox", "music.wav"});
    // Set beforehand, because a resource that took part in the choice could have its flag cleared,
    // while one that is passed over keeps it.
    chore.GetResource(0)->SetRandomSFX(true);
    // The choice is random, so one round proves little. Were "line.VOX" a candidate too,
    // "line.vox" would lose about half the rounds, and winning all 20 would be about a one in a
    // million chance.
    for (int round = 0; round < 20; ++round) {
        // Cleared each round, so the call has to set the flag again.
        chore.GetResource(1)->SetRandomSFX(false);
        Run("ChoreAgentEnableRandomSFX('duo', 'Crate')");
        EXPECT_TRUE(chore.GetResource(0)->IsRandomSFX());
        EXPECT_TRUE(chore.GetResource(1)->IsRandomSFX());
        EXPECT_FALSE(chore.GetResource(2)->IsRandomSFX());
    }
}

TEST_F(ChoreFunctionsTest, EachOfSeveralVoiceLinesIsChosenAlone)
{
    Chore& chore = CrateActingWith({"a.vox", "b.vox", "c.vox"});
    int chosen[3] = {};
    // An even choice gives each line about 100 of the 300 rounds with a standard deviation near 8,
    // so the bound of 50 leaves ample room for chance.
    for (int round = 0; round < 300; ++round) {
        Run("ChoreAgentEnableRandomSFX('duo', 'Crate')");
        int set = 0;
        for (int i = 0; i < 3; ++i)
            if (chore.GetResource(i)->IsRandomSFX()) {
                ++set;
                ++chosen[i];
            }
        // Exactly one flag per round also shows that the line chosen in an earlier round is
        // cleared when another one wins.
        ASSERT_EQ(set, 1);
    }
    for (int count : chosen)
        EXPECT_GT(count, 50);
}

// One file registers the group, so the entries keep the order they are made
// in (each new entry goes to the head of the list).
TEST_F(ChoreFunctionsTest, TheGroupIsPublishedInItsOrder)
{
    const std::vector<std::string> names = scriptfunctions_test::PublishedOrder(eScriptGroupChore);
    const std::vector<std::string> expected = {"ChorePlay",
                                               "ChoreSetAgentRemap",
                                               "ChorePlayAndWait",
                                               "ChoreGetAgents",
                                               "ChoreGetLength",
                                               "ChoreSetLength",
                                               "ChoreRemoveAgent",
                                               "ChoreSetAttachmentAgent",
                                               "ChoreSetAttachmentPosition",
                                               "ChoreSetAttachmentRotation",
                                               "ChoreSetAttachmentQuaternion",
                                               "ChoreSetAttachmentPreserveWorldPos",
                                               "ChoreSetAttachmentLeaveAttached",
                                               "ChoreResourceRemoveAnimatedValue",
                                               "ChoreAgentEnableRandomSFX",
                                               "ChoreForceLookAtConstraint"};
    // Compares the whole list, so a function that is added, dropped or moved in the group needs
    // the same change here.
    EXPECT_EQ(names, expected);
}

} // namespace
