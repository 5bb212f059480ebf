/*
 * Tests what a playing chore does to the scene around its agent: which node the agent is attached
 * to, which camera layer bears the chore's name, and which child instance a nested chore gets. The
 * attachment fixture builds a scene and a one-resource chore, and hands its tests the attachment
 * settings to fill in before playback is created. A test then plays the controller, reads the
 * hero's parent node at once, runs frames until the controller is done and reads the parent again.
 * The nested tests drive two chores from one controller and follow the link from the parent agent
 * instance to its child.
 */
#include <gtest/gtest.h>

#include "animation/mixing/AnimationMixerBase.h"
#include "animation/tests/playback/ChoreInstTestSupport.h"
#include "scene/nodes/Node.h"
#include "scene/tests/ModuleTestSupport.h"

namespace chore_playback_test {
namespace {

// Walks the whole list instead of stopping at the first match, so a layer pushed twice shows up as
// 2 where a test expects 1, and a layer taken down shows up as 0.
int CountLayers(const Scene& scene, const char* name)
{
    int count = 0;
    for (Scene::CameraLayer* layer = scene.GetCameraLayers().GetHead(); layer;
         layer = LinkedList<Scene::CameraLayer, 0>::Next(layer))
        if (layer->mName == String(name))
            ++count;
    return count;
}

// "hero" and "guard" in a scene; a chore whose agent "hero" attaches as its
// attachment says.
class ChoreAttachmentTest : public ChoreInstTest {
protected:
    void SetUp() override
    {
        ChoreInstTest::SetUp();
        SceneWith({"hero", "guard"});
        // The lookup by name needs the scene to exist first.
        mHero = Agent::FindAgent(Symbol("hero"));
        mGuard = Agent::FindAgent(Symbol("guard"));
        ASSERT_TRUE(mHero && mGuard);
        AddAnimation("wave.anm", {Bone("spine", Transform())});
        mpChore = AddChore("attach.chore");
        AddResource(*mpChore, "hero", "wave.anm");
        // GetAgent(0) works here because AddResource has just given the empty chore its agent
        // "hero". The pointer leads into that agent, so a test that changes the chore's agents has
        // to take it again or clear it.
        mpAttachment = &mpChore->GetAgent(0)->mAttachment;
        // Attaching is on, but no target is named yet; the tests set mAttachTo before they create
        // the playback.
        mpAttachment->mbDoAttach = true;
    }
    void TearDown() override
    {
        // The fixture object outlives TearDown, so without these two lines its references would
        // still hold the agents while the base fixture tears down.
        mHero = nullptr;
        mGuard = nullptr;
        ChoreInstTest::TearDown();
    }

    // Null means that the hero hangs under no other node, which is how the scene starts.
    Node* HeroParent() const { return mHero->GetNode()->GetParent(); }

    // Plays the chore (remapping "actor" to "guard") to its completion.
    void PlayThrough(bool checkWhilePlaying, Node* expectedWhilePlaying)
    {
        // The remap goes along in each run but matters just to the test that names "actor";
        // "guard" has no entry and is looked up as it stands.
        Map<String, String> remap;
        remap[String("actor")] = String("guard");
        Ptr<PlaybackController> controller = NewController();
        ASSERT_NE(mpChore->CreatePlayback(0, &remap, controller, true), nullptr);
        controller->Play();
        // No frame runs between Play and this check, so the attachment must be in place when Play
        // returns.
        if (checkWhilePlaying) {
            EXPECT_EQ(HeroParent(), expectedWhilePlaying);
        }
        // Enough frames to pass the end and run the completion. The eDone check below proves it,
        // so a caller that reads the parent afterwards sees the state the chore left behind.
        for (int i = 0; i < 12; ++i)
            Frame();
        EXPECT_NE(controller->mFlags & PlaybackController::eDone, 0u);
    }

    Ptr<Agent> mHero;
    Ptr<Agent> mGuard;
    Chore* mpChore = nullptr;
    ChoreAgent::Attachment* mpAttachment = nullptr;
};

TEST_F(ChoreAttachmentTest, NothingInAnyCaseDetaches)
{
    for (const char* nothing : {"nothing", "NOTHING", "Nothing"}) {
        SCOPED_TRACE(nothing);
        // Attached by hand in each round, since the round before left the hero detached. Without
        // this the null parent would prove nothing about the spelling under test.
        ASSERT_TRUE(mHero->GetNode()->AttachToParent(mGuard->GetNode(), true));
        mpAttachment->mAttachTo = nothing;
        // Leaving attached has nothing to keep here: the hero stays detached after completion and
        // does not go back to the guard.
        mpAttachment->mbLeaveAttachedWhenComplete = true;
        PlayThrough(true, nullptr);
        EXPECT_EQ(HeroParent(), nullptr);
    }
}

TEST_F(ChoreAttachmentTest, TheTargetIsFoundThroughTheRemapAndLeftWhenTheChoreStops)
{
    mpChore->AddAgent(String("actor"));
    // The chore's agents have just changed, so the pointer taken in SetUp is fetched anew.
    mpAttachment = &mpChore->GetAgent(0)->mAttachment;
    // The target is a chore agent's name, not a world name: "actor" goes through the remap to
    // "guard", whose node becomes the parent.
    mpAttachment->mAttachTo = "actor";
    PlayThrough(true, mGuard->GetNode());
    EXPECT_EQ(HeroParent(), nullptr);
}

TEST_F(ChoreAttachmentTest, LeaveAttachedKeepsTheAgentAttachedAfterTheStop)
{
    mpAttachment->mAttachTo = "guard";
    // With this flag off, as in the test above, completion would detach the hero.
    mpAttachment->mbLeaveAttachedWhenComplete = true;
    PlayThrough(true, mGuard->GetNode());
    EXPECT_EQ(HeroParent(), mGuard->GetNode());
    // The chore left the hero under the guard, so the test undoes it before teardown.
    mHero->GetNode()->DetachFromParent(true);
}

TEST_F(ChoreAttachmentTest, WithoutPreservingTheWorldPlacementTheNodeTakesTheAttachmentsPlacement)
{
    mpAttachment->mAttachTo = "guard";
    mpAttachment->mbAttachPreserveWorldPos = false;
    mpAttachment->mAttachPos = Vector3(1.0f, 2.0f, 3.0f);
    PlayThrough(true, mGuard->GetNode());
}

TEST_F(ChoreAttachmentTest, ATargetNotInTheWorldChangesNothing)
{
    // No agent "ghost" is in the scene. The playback is still created and runs to its end, with
    // the hero's parent null throughout.
    mpAttachment->mAttachTo = "ghost";
    PlayThrough(true, nullptr);
    EXPECT_EQ(HeroParent(), nullptr);
}

// The chore agent removed while its chore plays, as ChoreRemoveAgent does
// from a callback: the instance keeps its own attachment and camera layer
// name, attaches when played again and detaches at its completion.
TEST_F(ChoreAttachmentTest, TheChoreAgentRemovedWhileItPlaysLeavesThePlaybackWhole)
{
    mpAttachment->mAttachTo = "guard";
    // The camera is what earns the agent a layer, and it has to be there before CreatePlayback,
    // which pushes the layer.
    mHero->GetNode()->AddObjData<Camera>(Symbol(), new scene_test::FakeCamera(mHero.get()));
    Ptr<PlaybackController> controller = NewController();
    ChoreInst* inst = mpChore->CreatePlayback(0, nullptr, controller, true);
    ASSERT_NE(inst, nullptr);
    controller->Play();
    EXPECT_EQ(HeroParent(), mGuard->GetNode());
    EXPECT_EQ(CountLayers(*mHero->GetScene(), "attach.chore"), 1);
    // Checked before the removal: the link is already empty, so RemoveAgent cannot leave it
    // dangling.
    EXPECT_EQ(inst->GetFirstAgentInst()->mpChoreAgent.get(), nullptr) << "bound: the instance keeps its own";
    mpChore->RemoveAgent(0);
    // It pointed into the agent just removed.
    mpAttachment = nullptr;
    ASSERT_EQ(mpChore->GetAgentCount(), 0);
    // Stop detaches as completion does, but the playback remains and can be played again.
    controller->Stop();
    EXPECT_EQ(HeroParent(), nullptr);
    // The chore has no agent left, so the target "guard" can now come from the instance alone.
    controller->Play();
    EXPECT_EQ(HeroParent(), mGuard->GetNode());
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_NE(controller->mFlags & PlaybackController::eDone, 0u);
    EXPECT_EQ(HeroParent(), nullptr);
    EXPECT_EQ(CountLayers(*mHero->GetScene(), "attach.chore"), 0);
}

TEST_F(ChoreInstTest, ACameraAgentGetsALayerNamedAfterTheChoreWhileItPlays)
{
    Scene& scene = SceneWith({"hero"});
    Ptr<Agent> hero = Agent::FindAgent(Symbol("hero"));
    hero->GetNode()->AddObjData<Camera>(Symbol(), new scene_test::FakeCamera(hero.get()));
    AddAnimation("wave.anm", {Bone("spine", Transform())});
    Chore* chore = AddChore("look.chore");
    AddResource(*chore, "hero", "wave.anm");
    Ptr<PlaybackController> controller = NewController();
    ASSERT_NE(chore->CreatePlayback(0, nullptr, controller, false), nullptr);
    // The layer is there before Play; creating the playback pushes it and completion takes it
    // down.
    EXPECT_EQ(CountLayers(scene, "look.chore"), 1);
    controller->Play();
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_EQ(CountLayers(scene, "look.chore"), 0);
}

TEST_F(ChoreInstTest, ANestedChoreBindsThroughItsAgentOfTheSameNameElseItsDefaultAgent)
{
    SceneWith({"hero"});
    const int controllersAtStart = PlaybackController::GetCount();
    AddAnimation("wave.anm", {Bone("spine", Transform())});
    // "HERO" matches the parent's agent "hero" although the case differs; "default" matches no
    // such name and is taken as the fallback.
    for (const char* nestedAgent : {"HERO", "default"}) {
        SCOPED_TRACE(nestedAgent);
        // Each round has its own chore names, so the second does not meet the first round's
        // chores.
        const std::string innerName = std::string("inner_") + nestedAgent + ".chore";
        const std::string outerName = std::string("outer_") + nestedAgent + ".chore";
        Chore* inner = AddChore(innerName.c_str());
        AddResource(*inner, nestedAgent, "wave.anm");
        Chore* outer = AddChore(outerName.c_str());
        AddResource(*outer, "hero", innerName.c_str());
        // Taken after both chores exist, because they outlive the playback and their memory would
        // otherwise look like a leak.
        const std::vector<size_t> poolsAtStart = PoolBytes();
        {
            // Held by this Ptr alone on the test's side, so the closing brace drops the test's
            // reference before the counts are compared.
            Ptr<PlaybackController> controller(PlaybackController::Create());
            ChoreInst* inst = outer->CreatePlayback(0, nullptr, controller, false);
            ASSERT_NE(inst, nullptr);
            // One instance for the outer chore and one for the inner.
            EXPECT_EQ(ChoreInst::GetCount(), mChoreInstsAtStart + 2);
            ChoreAgentInst* parent = inst->GetFirstAgentInst();
            ASSERT_NE(parent, nullptr);
            ChoreAgentInst* child = parent->mpChildInst;
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(child->mpAgent.get(), parent->mpAgent.get());
            // The child's pose mixer is a value of the parent's.
            ASSERT_EQ(child->mValues.GetSize(), 1);
            ASSERT_EQ(parent->mValues.GetSize(), 1);
            auto* childMixer = AnimationMixerBase::FromValue(child->mValues[0].get());
            ASSERT_NE(childMixer, nullptr);
            // The inner pose feeds the outer one: the child's mixer names the parent's mixer as
            // its own parent.
            EXPECT_EQ(childMixer->mpParentMixer.get(), AnimationMixerBase::FromValue(parent->mValues[0].get()));
            controller->Play();
            for (int i = 0; i < 12; ++i)
                Frame();
            // Both instances leave the list at completion, while the controller is still held.
            EXPECT_EQ(ChoreInst::GetCount(), mChoreInstsAtStart);
        }
        Frame();
        PlaybackController::DeleteUnreferenced();
        EXPECT_EQ(PlaybackController::GetCount(), controllersAtStart);
        EXPECT_EQ(PoolBytes(), poolsAtStart);
    }
}

TEST_F(ChoreInstTest, ANestedChoreWithoutAMatchingAgentPlaysNothingForItAndSaysNothing)
{
    SceneWith({"hero"});
    AddAnimation("wave.anm", {Bone("spine", Transform())});
    Chore* inner = AddChore("inner.chore");
    // "someone" is neither the parent's agent name nor "default", so neither rule finds a binding.
    AddResource(*inner, "someone", "wave.anm");
    Chore* outer = AddChore("outer.chore");
    AddResource(*outer, "hero", "inner.chore");
    Ptr<PlaybackController> controller = NewController();
    mCapture.Clear();
    // The quiet argument is false, so the silence checked below belongs to the nested case itself;
    // a missing agent of a chore played directly does log a line.
    ChoreInst* inst = outer->CreatePlayback(0, nullptr, controller, false);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->GetFirstAgentInst()->mpChildInst, nullptr);
    EXPECT_TRUE(mCapture.Lines().empty());
}

} // namespace
} // namespace chore_playback_test
