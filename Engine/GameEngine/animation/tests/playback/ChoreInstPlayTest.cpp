/*
 * Tests how creating a playback turns a chore's resources into sub-controllers and binds their
 * values to agents in the world. A test adds animations, chore and resources first, then calls
 * CreatePlayback, and finds the results in the named sub-controllers, the agent instances with
 * their mixers, and the captured log lines. Playing comes in where time matters: whether a
 * sub-controller follows its own curve or the chore's time. Two table-driven tests cover how agent
 * names are resolved and which values binding refuses.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "animation/manager/AnimationManager.h"
#include "animation/mixing/AnimationMixerBase.h"
#include "animation/tests/playback/ChoreInstTestSupport.h"

namespace chore_playback_test {
namespace {

// Ninety degrees about z: the sine and cosine of the half angle, 45 degrees, are both the root of
// 0.5, about 0.707.
const Quaternion kQuarterTurn(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));

TEST_F(ChoreInstTest, OneAnimationPlaysOnADrivenSubControllerThatFollowsItsCurves)
{
    Scene& scene = SceneWith({"hero"});
    Ptr<Agent> hero = Agent::FindAgent(Symbol("hero"));
    ASSERT_TRUE(hero);
    AddAnimation("wave.anm", {Bone("spine", Transform(kQuarterTurn, Vector3()))});
    Chore* chore = AddChore("wave.chore");
    ChoreResource& wave = AddResource(*chore, "hero", "wave.anm");
    // A control curve of the resource, not part of the animation. It has to be added before the
    // playback is created, because its effect on the sub-controller is checked before Play.
    auto* additive = new KeyframedValue<float>();
    additive->mName = Symbol("additive");
    chore_test::AddKey(*additive, 0.0f, 1.0f);
    wave.GetControlAnimation().mValues.Add(Ptr<AnimationValueInterfaceBase>(additive));

    Ptr<PlaybackController> controller = NewController();
    ChoreInst* inst = chore->CreatePlayback(5, nullptr, controller, false);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(controller->mName, Symbol("wave.chore"));
    EXPECT_EQ(controller->mPriority, 5);
    EXPECT_EQ(controller->GetLength(), 2.0f);
    ASSERT_EQ(inst->GetAgentInstCount(), 1);

    PlaybackController* sub = SubController(*controller, "wave.anm");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetParent().get(), controller.get());
    // The resource has a "time" curve, so the chore drives the sub-controller's time; it must not
    // follow the parent's clock as well.
    EXPECT_NE(sub->mFlags & PlaybackController::eDriven, 0u);
    EXPECT_EQ(sub->mFlags & PlaybackController::eParentTime, 0u);
    EXPECT_EQ(sub->mPriority, wave.mPriority);
    EXPECT_EQ(sub->mAdditiveMix, 0.0f) << "an additive curve of 1 gives an additive mix of 0";

    controller->Play();
    // The first frame starts the controller, and the next two bring it to 0.5 seconds.
    Frame();
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(controller->GetTime(), 0.5f);
    EXPECT_TRUE(sub->IsActive());
    // The "time" curve gives the fraction played: a quarter of the chore.
    EXPECT_FLOAT_EQ(sub->GetTime(), sub->GetLength() * 0.25f);

    SkeletonInstance* skeleton = SkeletonInstance::Find(*hero);
    ASSERT_NE(skeleton, nullptr);
    // Brings the skeleton up to date with the playing pose before the bone is read. Index 1 is the
    // spine, after root.
    skeleton->Update();
    const Quaternion spine = skeleton->mNodes[1].mpNode->GetLocalTransform().mRot;
    // A quaternion and its negative are the same rotation, so the signs are dropped before
    // comparing.
    EXPECT_NEAR(std::fabs(spine.z), kQuarterTurn.z, 1e-4f);
    EXPECT_NEAR(std::fabs(spine.w), kQuarterTurn.w, 1e-4f);
    (void)scene;
}

TEST_F(ChoreInstTest, AResourceWithoutATimeCurvePlaysOnTheChoresOwnTime)
{
    SceneWith({"hero"});
    AddAnimation("wave.anm", {Bone("spine", Transform())});
    Chore* chore = AddChore("wave.chore");
    // The last argument leaves the "time" curve out, which is what switches the sub-controller to
    // its parent's time.
    AddResource(*chore, "hero", "wave.anm", false);
    Ptr<PlaybackController> controller = NewController();
    ASSERT_NE(chore->CreatePlayback(0, nullptr, controller, false), nullptr);
    PlaybackController* sub = SubController(*controller, "wave.anm");
    ASSERT_NE(sub, nullptr);
    EXPECT_NE(sub->mFlags & PlaybackController::eParentTime, 0u);
    controller->Play();
    Frame();
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(sub->mSampleTime, controller->mSampleTime);
}

TEST_F(ChoreInstTest, DisabledResourcesMakeNoSubControllerAndAgentResourcesBindOnlyTheirCurves)
{
    SceneWith({"hero"});
    AddAnimation("wave.anm", {Bone("spine", Transform())});
    Chore* chore = AddChore("wave.chore");
    // The resource stays in the chore but is off, so it gets no sub-controller and adds no mixer.
    AddResource(*chore, "hero", "wave.anm").SetEnabled(false);
    // This resource belongs to the agent itself. Its sub-controller is named after the agent with
    // " blocking" added, and its curves are bound as values of the agent.
    ChoreResource& blocking = *chore->GetAgent(0)->GetBlockingResource(true);
    auto* place = new FakeValue<Transform>(Transform());
    place->mName = Symbol("absoluteNode");
    place->SetValueKind(ChoreAgentInst::kKindPlacement);
    blocking.GetControlAnimation().mValues.Add(Ptr<AnimationValueInterfaceBase>(place));
    Ptr<PlaybackController> controller = NewController();
    ChoreInst* inst = chore->CreatePlayback(0, nullptr, controller, false);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(SubController(*controller, "wave.anm"), nullptr);
    ASSERT_NE(SubController(*controller, "hero blocking"), nullptr);
    ChoreAgentInst* agentInst = inst->GetFirstAgentInst();
    ASSERT_NE(agentInst, nullptr);
    // The one value comes from the blocking resource; a second would mean that the disabled
    // animation was bound too.
    ASSERT_EQ(agentInst->mValues.GetSize(), 1);
    EXPECT_EQ(agentInst->mValues[0]->mName, Symbol("absoluteNode"));
    EXPECT_NE(AnimationMixerBase::FromValue(agentInst->mValues[0].get()), nullptr);
}

TEST_F(ChoreInstTest, AnIndexPastTheResourcesIsSkippedWithALine)
{
    SceneWith({"hero"});
    AddAnimation("wave.anm", {Bone("spine", Transform())});
    Chore* chore = AddChore("wave.chore");
    AddResource(*chore, "hero", "wave.anm");
    // The chore has one resource, so index 0 is valid and 7 is not. The bad index costs one line,
    // while the playback and the valid resource go on as usual.
    chore->GetAgent(0)->mResources.Add(7);
    Ptr<PlaybackController> controller = NewController();
    mCapture.Clear();
    ASSERT_NE(chore->CreatePlayback(0, nullptr, controller, false), nullptr);
    EXPECT_NE(SubController(*controller, "wave.anm"), nullptr);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find("resource 7 of 1"), std::string::npos) << Texts()[0];
}

// One way of resolving a chore agent's name. mLabel becomes part of the test's name, so it must be
// unique and made of letters and digits. mLines is the complete expected log in order, and an
// empty list demands silence.
struct NameCase {
    const char* mLabel;
    const char* mChoreAgent;
    const char* mRemapTo; // null: no remap
    bool mQuiet;
    const char* mBoundTo; // null: nothing bound
    std::vector<std::string> mLines;
};

class ChoreInstNameTest : public ChoreInstTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ChoreInstNameTest, ChoreAgentsFindTheirWorldAgents)
{
    const NameCase& c = GetParam();
    SceneWith({"hero", "guard"});
    AddAnimation("wave.anm", {Bone("spine", Transform())});
    Chore* chore = AddChore("names.chore");
    AddResource(*chore, c.mChoreAgent, "wave.anm");
    // Passed even when the case has no remap: an empty map is not the same as null, which would
    // bring in the table set on Chore.
    Map<String, String> remap;
    if (c.mRemapTo)
        remap[String(c.mChoreAgent)] = String(c.mRemapTo);
    Ptr<PlaybackController> controller = NewController();
    mCapture.Clear();
    ChoreInst* inst = chore->CreatePlayback(0, &remap, controller, c.mQuiet);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(Texts(), c.mLines);
    if (!c.mBoundTo) {
        // An agent that finds no partner does not fail the playback; the instance exists without
        // agent instances.
        EXPECT_EQ(inst->GetAgentInstCount(), 0);
        return;
    }
    ASSERT_EQ(inst->GetAgentInstCount(), 1);
    EXPECT_EQ(inst->GetFirstAgentInst()->mpAgent->GetName(), String(c.mBoundTo));
    // Holds for the scene fallback as well: once "A.scene" has stepped in, the instance also maps
    // "Other.scene" to it.
    EXPECT_EQ(inst->RemapAgentName(String(c.mChoreAgent)), String(c.mBoundTo));
    EXPECT_EQ(inst->FindAgentInstByName(String(c.mBoundTo)), inst->GetFirstAgentInst());
}

// The remap comes before the test for "__skip", so "hero" mapped to "__skip" logs the remap and is
// then dropped without a word. The quiet flag silences the line for a missing agent, as the two
// "ghost" cases show.
INSTANTIATE_TEST_SUITE_P(
    Names, ChoreInstNameTest,
    ::testing::Values(
        NameCase{"Plain", "hero", nullptr, false, "hero", {}},
        NameCase{
            "Remapped", "actor", "guard", false, "guard", {"Remapping chore agent \"actor\" to world agent \"guard\""}},
        NameCase{"Skipped", "__skip", nullptr, false, nullptr, {}},
        NameCase{"RemappedToSkip",
                 "hero",
                 "__skip",
                 false,
                 nullptr,
                 {"Remapping chore agent \"hero\" to world agent \"__skip\""}},
        NameCase{"Missing",
                 "ghost",
                 nullptr,
                 false,
                 nullptr,
                 {"names.chore: Chore agent \"ghost\" could not be found in the world."}},
        NameCase{"MissingQuiet", "ghost", nullptr, true, nullptr, {}},
        NameCase{"SceneFallback",
                 "Other.scene",
                 nullptr,
                 false,
                 "A.scene",
                 {"ChoreInst::Build() - Other.scene not found! Replacing with current scene: A.scene"}}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.mLabel); });

TEST_F(ChoreInstTest, TheRemapTableServesPlaybacksGivenNone)
{
    SceneWith({"hero", "guard"});
    AddAnimation("wave.anm", {Bone("spine", Transform())});
    Chore* chore = AddChore("names.chore");
    AddResource(*chore, "actor", "wave.anm");
    Map<String, String> table;
    table[String("actor")] = String("guard");
    // Set on Chore itself, not on this one chore, and before the playback is created. A null remap
    // argument then falls back to it, so "actor" becomes "guard".
    Chore::SetAgentRemapTable(table);
    Ptr<PlaybackController> controller = NewController();
    ChoreInst* inst = chore->CreatePlayback(0, nullptr, controller, true);
    ASSERT_NE(inst, nullptr);
    ASSERT_EQ(inst->GetAgentInstCount(), 1);
    EXPECT_EQ(inst->GetFirstAgentInst()->mpAgent->GetName(), String("guard"));
}

} // namespace
} // namespace chore_playback_test

namespace chore_playback_test {
namespace {

// A float value of the kind with one key (constant) or two.
AnimationValueInterfaceBase* FloatValue(const char* name, int kind, bool constant)
{
    // One key makes the value constant at 1. The second key, 2 at time 1, makes it move, and that
    // difference decides whether a resource without a pose binds it.
    auto* value = new KeyframedValue<float>();
    value->mName = Symbol(name);
    value->SetValueKind(kind);
    chore_test::AddKey(*value, 0.0f, 1.0f);
    if (!constant)
        chore_test::AddKey(*value, 1.0f, 2.0f);
    return value;
}

// The flags are added to those already set, so 0 leaves the defaults alone.
struct RefusalCase {
    const char* mLabel;
    bool mNoPose;
    uint32_t mAgentFlags;
    uint32_t mResourceFlags;
    std::vector<std::string> mBound; // names of the instance's mixers, in order
};

class ChoreInstRefusalTest : public ChoreInstTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ChoreInstRefusalTest, BindingRefusesWhatTheResourceAndTheAgentRuleOut)
{
    const RefusalCase& c = GetParam();
    SceneWith({"hero"});
    // "still" and "moving" differ only in being constant, while "place" and "marker" differ from
    // them in kind. The marker is expected in none of the cases: a blocking reference is not bound
    // as a value of its own.
    AddAnimation("mixed.anm", {FloatValue("still", 6, true), FloatValue("moving", 6, false),
                               FloatValue("place", ChoreAgentInst::kKindPlacement, false),
                               FloatValue("marker", ChoreAgentInst::kKindBlockingReference, false)});
    Chore* chore = AddChore("refuse.chore");
    ChoreResource& r = AddResource(*chore, "hero", "mixed.anm");
    r.mbNoPose = c.mNoPose;
    r.mFlags.mFlags |= c.mResourceFlags;
    chore->GetAgent(0)->mFlags.mFlags |= c.mAgentFlags;
    Ptr<PlaybackController> controller = NewController();
    ChoreInst* inst = chore->CreatePlayback(0, nullptr, controller, false);
    ASSERT_NE(inst, nullptr);
    ASSERT_EQ(inst->GetAgentInstCount(), 1);
    std::vector<std::string> bound;
    // "time" and "contribution" are on the list to catch control curves of the resource that end
    // up among the agent's values, where no case expects them.
    for (const Ptr<AnimationValueInterfaceBase>& value : inst->GetFirstAgentInst()->mValues)
        for (const char* name : {"still", "moving", "place", "marker", "time", "contribution"})
            if (value->mName == Symbol(name))
                bound.emplace_back(name);
    EXPECT_EQ(bound, c.mBound);
    PlaybackController* sub = SubController(*controller, "mixed.anm");
    ASSERT_NE(sub, nullptr);
    // The setting also reaches the sub-controller as a flag.
    EXPECT_EQ((sub->mFlags & PlaybackController::eNoPose) != 0, c.mNoPose);
}

// Without a pose the constant "still" goes and "moving" stays. The agent's flag and the resource's
// flag each rule out "place" on their own and leave the other two.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ChoreInstRefusalTest,
    ::testing::Values(RefusalCase{"Plain", false, 0, 0, {"still", "moving", "place"}},
                      RefusalCase{"NoPoseSkipsConstants", true, 0, 0, {"moving", "place"}},
                      RefusalCase{
                          "AgentFlagSkipsPlacement", false, ChoreAgent::eAgentNoKind4Values, 0, {"still", "moving"}},
                      RefusalCase{"ResourceFlagSkipsPlacement", false, 0, 0x1, {"still", "moving"}}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.mLabel); });

} // namespace
} // namespace chore_playback_test
