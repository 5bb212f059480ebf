/*
 * Covers the path from an idle string to a status on an agent's slot: splitting the string into
 * mood and group, recognising explicit animations and chores, and the Style module acting on them.
 * Module tests either call ProcessIdleVal directly or set the agent's keys and let the queued
 * callbacks run, then look at the current status of slot 1. Idles have to be switched on through
 * "Style Idles On" before a request has an effect. Keys drive the slots when persistent behaviour
 * was on as the agent attached, or while a chore animates them.
 */
#include <gtest/gtest.h>

#include "acting/style/StyleIdleValue.h"
#include "StyleTestSupport.h"

namespace {

using namespace style_test;
using mood_idle_test::Status;

TEST(StyleIdleValueTest, SplitsMoodAndGroup)
{
    struct Case {
        const char* value;
        const char* mood;
        const char* group;
    };
    // A group needs a "(" with a ")" after it; otherwise the whole string stays the mood, as in
    // "Idle)x(Bored". Spaces before the "(" are dropped, and a second pair of brackets reaches
    // neither part.
    const Case cases[] = {
        {"Happy", "Happy", ""},
        {"Happy(Arms Crossed)", "Happy", "Arms Crossed"},
        {"Idle (Bored)", "Idle", "Bored"},
        // Nothing after the ")" reaches the group.
        {"Idle(Bored) later", "Idle later", "Bored"},
        {"Idle(Bored)(Tired)", "Idle", "Bored"},
        {"Idle)x(Bored", "Idle)x(Bored", ""},
        {"Idle(Bored", "Idle(Bored", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const StyleIdleValue split = StyleIdleValue::Split(String(c.value));
        EXPECT_STREQ(split.mMood.c_str(), c.mood) << c.value;
        EXPECT_STREQ(split.mGroup.c_str(), c.group) << c.value;
    }
}

// The text after the last dot decides, so "a.b.Chore" is a chore, while a bare "anm" without a dot
// is a mood name. The out flag tells a chore from an animation.
TEST(StyleIdleValueTest, ExplicitIdlesByExtensionInAnyCase)
{
    bool chore = false;
    EXPECT_TRUE(StyleIdleValue::IsExplicitIdle(String("wave.ANM"), &chore));
    EXPECT_FALSE(chore);
    EXPECT_TRUE(StyleIdleValue::IsExplicitIdle(String("a.b.Chore"), &chore));
    EXPECT_TRUE(chore);
    EXPECT_FALSE(StyleIdleValue::IsExplicitIdle(String("Happy"), &chore));
    EXPECT_FALSE(StyleIdleValue::IsExplicitIdle(String("anm"), &chore));
}

TEST_F(StyleTest, TheSchemaHoldsTheKeysWithTheirDefaults)
{
    PropertySet* schema = AgentModules::GetHandle(AgentModules::eStyle).GetObject();
    ASSERT_NE(schema, nullptr);
    EXPECT_EQ(schema->GetNumKeys(false), 17);
    // Starting from true, and from "x" below, proves that the lookup really wrote the default
    // rather than leaving the variable alone.
    bool on = true;
    EXPECT_TRUE(schema->GetKeyValue(Symbol("Style Idles On"), on, 0));
    EXPECT_FALSE(on);
    for (const char* key : {"Style Idle", "Style Guide5", "Style Idle5", "User Idle 1", "User Idle 5"}) {
        String value("x");
        EXPECT_TRUE(schema->GetKeyValue(Symbol(key), value, 0)) << key;
        EXPECT_TRUE(value.empty()) << key;
    }
    AnimOrChore base;
    EXPECT_TRUE(schema->GetKeyValue(Symbol("Style Base Idle"), base, 0));
}

TEST_F(StyleTest, OnlyAgentsInheritingTheModuleGetIt)
{
    ASSERT_NE(Module(), nullptr);
    // This agent was made by the base fixture without a parent property set, whereas the keeper's
    // scene set inherits the style module's file.
    EXPECT_EQ(Style::GetStyle(*mAgents[0]), nullptr);
}

TEST_F(StyleTest, AnIdleBeforeAnyGuideDoesNothingEvenForAnAnimation)
{
    Set("Style Idles On", true);
    // The keeper's guide key has not been set at this point. Even "happy.anm", which names its
    // animation outright, is dropped without a guide.
    Module()->ProcessIdleVal(1, Module()->GetGuideName(1), String("happy.anm"));
    EXPECT_EQ(Current("Keeper"), nullptr);
    Module()->ProcessIdleVal(1, String(), String("Happy"));
    EXPECT_EQ(Current("Keeper"), nullptr);
}

TEST_F(StyleTest, AGuideAndMoodWithGroupRequestThemOnTheFirstSlot)
{
    Set("Style Idles On", true);
    Module()->ProcessIdleVal(1, String("Keeper"), String("Happy(Arms Crossed)"));
    EXPECT_EQ(PlayingGroup(), "Happy/Arms Crossed");
    Module()->ProcessIdleVal(1, String("Keeper"), String("Calm"));
    // A mood without brackets plays its default group, so the earlier "Arms Crossed" does not
    // carry over.
    EXPECT_EQ(PlayingGroup(), "Calm/Default");
}

TEST_F(StyleTest, AnUnknownGroupWarnsAndTheDefaultGroupPlays)
{
    Set("Style Idles On", true);
    // The lower-case "happy" still finds the mood "Happy"; the group alone is unknown, and the
    // request falls back instead of failing.
    Module()->ProcessIdleVal(1, String("Keeper"), String("happy (Sulking)"));
    Status* current = Current("Keeper");
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(PlayingGroup(), "Happy/Default");
    EXPECT_EQ(Texts(), std::vector<std::string>{"Warning, unable to find group: Sulking during mood transition"});
}

TEST_F(StyleTest, IdlesOffOrAMissingGuideChangeNothing)
{
    Module()->ProcessIdleVal(1, String("Keeper"), String("Happy"));
    EXPECT_EQ(Current("Keeper"), nullptr);
    Set("Style Idles On", true);
    // The module appends ".style" to the guide name, so "Nobody" is looked up as "Nobody.style"
    // and reported under that name.
    Module()->ProcessIdleVal(1, String("Nobody"), String("Happy"));
    EXPECT_EQ(Current("Keeper"), nullptr);
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().back(), "Style::ProcessIdleVal Error, unable to open style guide: Nobody.style");
}

TEST_F(StyleTest, AnUnknownMoodStopsTheSlot)
{
    Set("Style Idles On", true);
    Module()->ProcessIdleVal(1, String("Keeper"), String("Happy"));
    ASSERT_NE(Current("Keeper"), nullptr);
    Module()->ProcessIdleVal(1, String("Keeper"), String("Furious"));
    Status* current = Current("Keeper");
    // A stopped slot may have lost its status already or still be fading it out, so both pass. The
    // comparison relies on eFadingOut and the states after it being the ending ones.
    EXPECT_TRUE(!current || current->mState >= Status::eFadingOut);
}

TEST_F(StyleTest, AnExplicitIdleAndAUserIdleIndirection)
{
    Set("Style Idles On", true);
    // The idle value may name another key: "User Idle 1" is replaced by that key's content, and
    // its ".ANM" extension then makes it an explicit idle. The status therefore holds its own
    // animation instead of a mood.
    Set("User Idle 1", "crossed.ANM");
    Module()->ProcessIdleVal(1, String("Keeper"), String("User Idle 1"));
    Status* current = Current("Keeper");
    ASSERT_NE(current, nullptr);
    EXPECT_FALSE(current->IsMood());
    EXPECT_STREQ(current->mOwnIdle.GetName().c_str(), "crossed.anm");
}

TEST_F(StyleTest, IdlesOnStartsTheBaseIdleAndOffFadesItOut)
{
    SetBaseIdle("breath.anm");
    Set("Style Idles On", true);
    // This reference keeps the controller alive for the checks below, since the module lets go of
    // it as soon as idles go off.
    Ptr<PlaybackController> base(Module()->GetBaseIdleController());
    ASSERT_TRUE(base);
    EXPECT_EQ(base->mPriority, -999);
    EXPECT_TRUE(base->mFlags & PlaybackController::eLooping);
    // Without the preference it fades in over half a second...
    Frame(0.25f);
    // The first frame just starts the controller, so after two frames 0.25 s of the 0.5 s fade has
    // passed, giving 0.5.
    Frame(0.25f);
    EXPECT_NEAR(base->mContribution, 0.5f, 0.01f);
    Frame(0.25f);
    EXPECT_NEAR(base->mContribution, 1.0f, 0.01f);
    Set("Style Idles On", false);
    EXPECT_EQ(Module()->GetBaseIdleController(), nullptr);
    // ... and out over one and a half.
    for (int i = 0; i < 3; ++i)
        Frame(0.25f);
    // Three frames are 0.75 s of 1.5 s, about half way. The wide bounds also admit a first frame
    // that does not count, which would leave about 0.67. Seven frames make 1.75 s, past the end.
    EXPECT_GT(base->mContribution, 0.3f);
    EXPECT_LT(base->mContribution, 0.7f);
    for (int i = 0; i < 4; ++i)
        Frame(0.25f);
    EXPECT_TRUE((base->mFlags & PlaybackController::eDone) || base->mContribution == 0.0f);
}

TEST_F(StyleTest, TheBaseIdleFadesOverThePreference)
{
    // Two counted frames give 0.5 s of 2 s, about 0.25, where the default half-second fade would
    // already have reached 1.
    SetPref("Style Base Idle Transition Time", 2.0f);
    SetBaseIdle("breath.anm");
    Set("Style Idles On", true);
    Ptr<PlaybackController> base(Module()->GetBaseIdleController());
    ASSERT_TRUE(base);
    for (int i = 0; i < 3; ++i)
        Frame(0.25f);
    // Half a second into a two-second fade.
    EXPECT_LT(base->mContribution, 0.5f);
}

TEST_F(StyleTest, WithPersistentBehaviourTheKeysDriveTheSlots)
{
    // The switch takes effect when a module attaches to its agent, so it must be set before
    // "Second" is created.
    Style::SetIdleUsePersistentBehavior(true);
    Scene& scene = NewScene("Second.scene");
    Ptr<Agent> second =
        MakeAgent(scene, "Second", &NewSceneSet("Second", {AgentModules::GetHandle(AgentModules::eStyle)}));
    scene.Initialize();
    ASSERT_NE(Style::GetStyle(*second), nullptr);
    PropertySet& props = *second->GetAgentProps().GetObject();
    props.SetKeyValue(Symbol("Style Idle"), String("Happy"), true);
    props.SetKeyValue(Symbol("Style Idles On"), true, true);
    props.SetKeyValue(Symbol("Style Guide"), String("Keeper"), true);
    // The three keys are set first and their callbacks run together, so the idle is requested
    // although its key was written before the guide's.
    PropertySet::UpdateAllPendingCallbacks();
    Status* current = Current("Second");
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->mpPaletteClass, mpGuideHappy);
    props.SetKeyValue(Symbol("Style Idles On"), false, true);
    PropertySet::UpdateAllPendingCallbacks();
    current = Current("Second");
    EXPECT_TRUE(!current || current->mState >= Status::eFadingOut);
    // The keeper attached before the switch: its idle key has no callback.
    Set("Style Idles On", true);
    Set("Style Guide", "Keeper");
    Set("Style Idle", "Happy");
    EXPECT_EQ(Current("Keeper"), nullptr);
}

TEST_F(StyleTest, ASecondChoreOnADrivenKeyIsRefusedUntilTheFirstEnds)
{
    Ptr<PlaybackController> first(PlaybackController::Create());
    Ptr<PlaybackController> second(PlaybackController::Create());
    EXPECT_TRUE(Module()->AddAnimatedKey(first.get(), Symbol("Style Guide2")));
    EXPECT_FALSE(Module()->AddAnimatedKey(second.get(), Symbol("Style Guide2")));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Style::AddAnimatedValue Warning, > 1 chore with style guide animation "
                                                "attempted to play on agent: Keeper"});
    Module()->RemoveController(first.get());
    EXPECT_TRUE(Module()->AddAnimatedKey(second.get(), Symbol("Style Guide2")));
    // A key that no chore drives is accepted, even though this controller already drives "Style
    // Guide2".
    EXPECT_TRUE(Module()->AddAnimatedKey(second.get(), Symbol("Some Other Key")));
}

// Persistent behaviour is off here, yet the keys drive the slot while the chore animates them.
// Driving "Style Idle" turns idles on; removing the controller turns them off, empties both driven
// keys and stops the slot.
TEST_F(StyleTest, AChoreOnTheIdleKeySwitchesIdlesOnAndItsEndOff)
{
    Ptr<PlaybackController> chore(PlaybackController::Create());
    Set("Style Guide", "Keeper");
    EXPECT_TRUE(Module()->AddAnimatedKey(chore.get(), Symbol("Style Guide")));
    EXPECT_TRUE(Module()->AddAnimatedKey(chore.get(), Symbol("Style Idle")));
    EXPECT_TRUE(KeyOf<bool>("Keeper", "Style Idles On"));
    Set("Style Guide", "Keeper");
    Set("Style Idle", "Happy");
    ASSERT_NE(Current("Keeper"), nullptr);
    EXPECT_EQ(Current("Keeper")->mpPaletteClass, mpGuideHappy);
    Module()->RemoveController(chore.get());
    // RemoveController changes keys whose callbacks are still queued; they have to run before the
    // slot's status is checked.
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_FALSE(KeyOf<bool>("Keeper", "Style Idles On"));
    EXPECT_TRUE(KeyOf<String>("Keeper", "Style Idle").empty());
    EXPECT_TRUE(KeyOf<String>("Keeper", "Style Guide").empty());
    Status* current = Current("Keeper");
    EXPECT_TRUE(!current || current->mState >= Status::eFadingOut);
}

TEST_F(StyleTest, WithManualControlChoresLeaveIdlesOnAlone)
{
    Style::SetIdleManualControl(true);
    // Manual control switches persistent behaviour on as well, and turning manual control off
    // leaves it on. The fixture's TearDown therefore resets both, or the setting would carry into
    // later tests.
    EXPECT_TRUE(Style::IsIdleUsePersistentBehavior());
    Ptr<PlaybackController> chore(PlaybackController::Create());
    EXPECT_TRUE(Module()->AddAnimatedKey(chore.get(), Symbol("Style Idle")));
    EXPECT_FALSE(KeyOf<bool>("Keeper", "Style Idles On"));
    // Idles are switched on by hand so that the chore's removal has something it could wrongly
    // turn off.
    Set("Style Idles On", true);
    Module()->RemoveController(chore.get());
    EXPECT_TRUE(KeyOf<bool>("Keeper", "Style Idles On"));
    Style::SetIdleManualControl(false);
    EXPECT_TRUE(Style::IsIdleUsePersistentBehavior());
}

} // namespace
