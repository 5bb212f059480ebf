/*
 * Checks that calls made through AnimationSeam take effect on real playback controllers and on the
 * shared unit weights. Each test makes controllers, acts on them through the seam, and then reads
 * their times, flags, callbacks or count directly. The controller count and the weight table are
 * shared state, so the tests depend on what is alive and on unreferenced controllers being
 * deleted. Parent links made in a test are undone before it ends.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "animation/tests/controllers/ControllerTestSupport.h"
#include "meta/UnitWeights.h"
#include "scene/Scene.h"
#include "shell/seams/AnimationSeam.h"

namespace animation_test {
namespace {

using testing::ElementsAre;
using PC = PlaybackController;

// What the shell, the scripts and the text module reach through the seam.
using AnimationSeamTest = ControllerTest;

TEST_F(AnimationSeamTest, TheFrameAndShutdownReachTheControllers)
{
    AnimationSeam& seam = AnimationSeam::Get();
    PC* controller = New(1.0f);
    Log(controller->mEndCallbacks, "end");
    controller->Play();
    // Two frames of 0.25 leave the time at 0.25, so only one of them advances the newly started
    // controller.
    seam.UpdateAll(0.25f, 0.25f);
    seam.UpdateAll(0.25f, 0.25f);
    EXPECT_EQ(controller->GetTime(), 0.25f);
    // Nothing holds this controller, so the cleanup deletes it and only the first one is counted.
    PC::Create();
    seam.DeleteUnreferenced();
    EXPECT_EQ(PC::GetCount(), 1);
    seam.EndAll();
    EXPECT_THAT(mLog, ElementsAre("end"));
    EXPECT_TRUE(controller->mFlags & PC::eDone);
}

TEST_F(AnimationSeamTest, FlagsGoToRootsAndToTheControllersOfAScene)
{
    AnimationSeam& seam = AnimationSeam::Get();
    PC* root = New();
    PC* child = New();
    PC* other = New();
    // The parent link makes child a non-root, so the first call must pass it by while root and
    // other get the flag.
    child->SetParent(Ptr<PC>(root));
    seam.SetFlagOnRootControllers(PC::eTimeChanged);
    EXPECT_TRUE(root->mFlags & PC::eTimeChanged);
    EXPECT_FALSE(child->mFlags & PC::eTimeChanged);
    EXPECT_TRUE(other->mFlags & PC::eTimeChanged);

    // The flags are cleared so that the second half sees only what the scene call sets.
    for (PC* c : {root, child, other})
        c->mFlags &= ~PC::eTimeChanged;
    auto* scene = static_cast<Scene*>(GetMetaClassDescription<Scene>()->New());
    ASSERT_NE(scene, nullptr);
    // Only the root is given the scene; the child is expected to be reached through its parent,
    // and other belongs to no scene.
    root->SetScene(scene);
    seam.PlaybackControllerSetFlagsOfScene(*scene, PC::eTimeChanged);
    EXPECT_TRUE(root->mFlags & PC::eTimeChanged);
    EXPECT_TRUE(child->mFlags & PC::eTimeChanged);
    EXPECT_FALSE(other->mFlags & PC::eTimeChanged);
    child->SetParent(nullptr);
    GetMetaClassDescription<Scene>()->Delete(scene);
}

TEST_F(AnimationSeamTest, WaitersCountTheControllerAndOwnTheirEndCallbacks)
{
    AnimationSeam& seam = AnimationSeam::Get();
    EXPECT_EQ(seam.GetPlaybackControllerDescription(), GetMetaClassDescription<PC>());
    PC* controller = PC::Create();
    // This count is all that keeps the controller through the first DeleteUnreferenced; once it is
    // given back, the second call deletes it.
    seam.PlaybackControllerModifyRefCount(controller, 1);
    struct Wake : FunctionBase {
        explicit Wake(int id) : mId(id) {}
        bool IsEqual(const FunctionBase* other) const override
        {
            // Removal compares by id, so a temporary Wake can name a callback that was added as a
            // different object.
            auto* wake = dynamic_cast<const Wake*>(other);
            return wake && wake->mId == mId;
        }
        int mId;
    };
    seam.PlaybackControllerAddEndCallback(controller, new Wake(1));
    seam.PlaybackControllerAddEndCallback(controller, new Wake(2));
    seam.PlaybackControllerRemoveEndCallback(controller, Wake(1));
    // No callback has id 3, so this removal must leave the list as it is, with only Wake 2 in it.
    seam.PlaybackControllerRemoveEndCallback(controller, Wake(3));
    ASSERT_EQ(controller->mEndCallbacks.GetCount(), 1);
    EXPECT_EQ(static_cast<Wake*>(controller->mEndCallbacks.GetHead())->mId, 2);
    PC::DeleteUnreferenced();
    EXPECT_EQ(PC::GetCount(), 1);
    seam.PlaybackControllerModifyRefCount(controller, -1);
    PC::DeleteUnreferenced();
    EXPECT_EQ(PC::GetCount(), 0);
}

TEST_F(AnimationSeamTest, TheTextRevealReadsAndMovesTheRoot)
{
    AnimationSeam& seam = AnimationSeam::Get();
    PC* root = New(4.0f);
    PC* text = New(2.0f);
    text->SetParent(Ptr<PC>(root));
    // Length and time are read from the child itself and not from its root, which has a length of
    // 4.
    text->SetTime(0.5f);
    EXPECT_EQ(seam.PlaybackControllerGetLength(text), 2.0f);
    EXPECT_EQ(seam.PlaybackControllerGetTime(text), 0.5f);
    PC* top = seam.PlaybackControllerGetRoot(text);
    EXPECT_EQ(top, root);
    // A controller without a parent is its own root.
    EXPECT_EQ(seam.PlaybackControllerGetRoot(root), root);
    seam.PlaybackControllerSetTime(top, 3.5f);
    seam.PlaybackControllerSetFlags(top, PC::eAdvancedToEnd);
    EXPECT_EQ(root->GetTime(), 3.5f);
    EXPECT_TRUE(root->mFlags & PC::eAdvancedToEnd);
    text->SetParent(nullptr);
}

TEST_F(AnimationSeamTest, StartUpResetsTheUnitWeights)
{
    // The table is shared, so the test writes through the const pointer to spoil one weight. The
    // reset must bring it back to 1, which also restores it for later users.
    const_cast<float*>(GetUnitWeights())[7] = 0.5f;
    AnimationSeam::Get().ResetUnitWeights();
    EXPECT_EQ(GetUnitWeights()[7], 1.0f);
}

} // namespace
} // namespace animation_test
